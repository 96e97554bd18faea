// IUnknown and IDispatch: the root interfaces.
//
// Every interface is an abstract class deriving (directly or not) from
// IUnknown and carries its identifier as `static constexpr IID iid`. An
// object is reached only through interface pointers and lives as long as it
// is counted: AddRef adds a reference, Release drops one and destroys the
// object at zero. QueryInterface hands out another interface of the same
// object with one reference for the caller, or E_NOINTERFACE and null.
// Interfaces have protected destructors: nobody deletes through them.
#ifndef COM_UNKNOWN_H
#define COM_UNKNOWN_H

#include "com/guid.h"
#include "com/hresult.h"
#include "com/types.h"

class IUnknown {
 public:
  static constexpr IID iid = com::MakeGuid("{00000000-0000-0000-C000-000000000046}");

  virtual HRESULT QueryInterface(REFIID riid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  IUnknown() = default;
  IUnknown(const IUnknown&) = default;
  IUnknown& operator=(const IUnknown&) = default;
  ~IUnknown() = default;
};

// Automation objects. Late binding (type information, names, Invoke) is not
// part of this run time: the library and the SDK stand-in call their
// interfaces directly, so IDispatch only marks an object as an automation
// object (VT_DISPATCH values, IID_IDispatch queries).
class IDispatch : public IUnknown {
 public:
  static constexpr IID iid = com::MakeGuid("{00020400-0000-0000-C000-000000000046}");

 protected:
  ~IDispatch() = default;
};

#endif  // COM_UNKNOWN_H
