// The per-thread error object.
//
// A failing call may leave a description of its failure with the calling
// thread (SetErrorInfo); the caller takes it with GetErrorInfo, which hands
// the object over and empties the thread's slot, so a second GetErrorInfo
// finds nothing. Each thread has its own slot; threads never see each
// other's error objects. The slot is emptied when the thread leaves the
// apartment for the last time, and when the thread ends.
#ifndef COM_ERRORINFO_H
#define COM_ERRORINFO_H

#include "com/bstr.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/types.h"
#include "com/unknown.h"

class IErrorInfo : public IUnknown {
 public:
  static constexpr IID iid = com::MakeGuid("{1CF2B120-547D-101B-8E65-08002B2BD119}");

  // Interface that raised the error (GUID_NULL when not set).
  virtual HRESULT GetGUID(GUID* guid) = 0;
  // The texts come back as new BSTRs the caller frees; null when not set.
  virtual HRESULT GetSource(BSTR* source) = 0;
  virtual HRESULT GetDescription(BSTR* description) = 0;
  virtual HRESULT GetHelpFile(BSTR* help_file) = 0;
  virtual HRESULT GetHelpContext(DWORD* help_context) = 0;

 protected:
  ~IErrorInfo() = default;
};

class ICreateErrorInfo : public IUnknown {
 public:
  static constexpr IID iid = com::MakeGuid("{22F03340-547D-101B-8E65-08002B2BD119}");

  virtual HRESULT SetGUID(REFGUID guid) = 0;
  // The texts are copied up to their first NUL; null clears.
  virtual HRESULT SetSource(LPCOLESTR source) = 0;
  virtual HRESULT SetDescription(LPCOLESTR description) = 0;
  virtual HRESULT SetHelpFile(LPCOLESTR help_file) = 0;
  virtual HRESULT SetHelpContext(DWORD help_context) = 0;

 protected:
  ~ICreateErrorInfo() = default;
};

// A new, empty error object (it answers IErrorInfo and ICreateErrorInfo).
HRESULT CreateErrorInfo(ICreateErrorInfo** out);
// Replaces the thread's error object with `info` (AddRef'ed; null clears).
// `reserved` must be 0.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// S_OK: *out is the thread's error object (the thread's reference is handed
// over) and the slot is empty. S_FALSE and null when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out);

namespace com {
// For stand-ins that fail a call: makes an error object with `description`
// (UTF-16, or UTF-8 in the second form), sets it as the thread's error
// object and returns `hr`, so a failing member can end with
//   return com::SetErrorDescription(E_FAIL, "no such object");
HRESULT SetErrorDescription(HRESULT hr, const char16_t* description);
HRESULT SetErrorDescription(HRESULT hr, const char* description);
}  // namespace com

#endif  // COM_ERRORINFO_H
