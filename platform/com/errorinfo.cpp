// The error object and the thread's slot.
#include "com/errorinfo.h"

#include <mutex>
#include <optional>
#include <string>

#include "com/comptr.h"
#include "com/detail/utf16.h"
#include "com/object.h"

namespace {

// One object serves both interfaces. CreateErrorInfo hands it out as ICreateErrorInfo, and
// IErrorInfo is asked of the same object. Every field is read and written under mutex_.
class ErrorObject final : public com::ComObject<IErrorInfo, ICreateErrorInfo> {
 public:
  HRESULT GetGUID(GUID* guid) override {
    if (guid == nullptr) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    *guid = guid_;
    return S_OK;
  }
  HRESULT GetSource(BSTR* source) override { return Read(source_, source); }
  HRESULT GetDescription(BSTR* description) override { return Read(description_, description); }
  HRESULT GetHelpFile(BSTR* help_file) override { return Read(help_file_, help_file); }
  HRESULT GetHelpContext(DWORD* help_context) override {
    if (help_context == nullptr) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    *help_context = help_context_;
    return S_OK;
  }

  HRESULT SetGUID(REFGUID guid) override {
    std::lock_guard<std::mutex> lock(mutex_);
    guid_ = guid;
    return S_OK;
  }
  HRESULT SetSource(LPCOLESTR source) override { return Write(source_, source); }
  HRESULT SetDescription(LPCOLESTR description) override { return Write(description_, description); }
  HRESULT SetHelpFile(LPCOLESTR help_file) override { return Write(help_file_, help_file); }
  HRESULT SetHelpContext(DWORD help_context) override {
    std::lock_guard<std::mutex> lock(mutex_);
    help_context_ = help_context;
    return S_OK;
  }

 private:
  using Text = std::optional<std::u16string>;

  // A null `out` fails before locking. Unset text gives a null BSTR with S_OK. Set text is copied
  // at its full stored length into a new BSTR on each call.
  HRESULT Read(const Text& text, BSTR* out) {
    if (out == nullptr) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    *out = nullptr;
    if (!text) return S_OK;
    *out = SysAllocStringLen(text->data(), static_cast<UINT>(text->size()));
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
  }
  // Null resets the text to unset, so a later Get returns null rather than an empty BSTR. A
  // non-null value is copied up to its first NUL.
  HRESULT Write(Text& text, LPCOLESTR value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (value == nullptr) {
      text.reset();
    } else {
      text = std::u16string(value);
    }
    return S_OK;
  }

  // An error object may be passed between threads after it was taken.
  std::mutex mutex_;
  GUID guid_ = GUID_NULL;
  Text source_;
  Text description_;
  Text help_file_;
  DWORD help_context_ = 0;
};

// The thread's slot; released when the thread ends.
thread_local CComPtr<IErrorInfo> t_error_info;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** out) {
  if (out == nullptr) return E_INVALIDARG;
  // Detach hands MakeComObject's single reference to the caller, with no extra AddRef.
  CComPtr<ErrorObject> object = com::MakeComObject<ErrorObject>();
  *out = static_cast<ICreateErrorInfo*>(object.Detach());
  return S_OK;
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) {
  if (reserved != 0) return E_INVALIDARG;
  // CComPtr's assignment AddRefs `info` before releasing the old object, so setting the object
  // already held keeps it alive.
  t_error_info = info;
  return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (reserved != 0) return E_INVALIDARG;
  if (t_error_info == nullptr) return S_FALSE;
  *out = t_error_info.Detach();
  return S_OK;
}

namespace com {

HRESULT SetErrorDescription(HRESULT hr, const char16_t* description) {
  CComPtr<ICreateErrorInfo> creator;
  // If creation fails, `hr` is still returned and the slot is left as it was.
  if (FAILED(CreateErrorInfo(&creator))) return hr;
  creator->SetDescription(description);
  // The slot AddRefs `info`. `creator` and `info` drop their references on return, so the slot
  // keeps the only one.
  CComQIPtr<IErrorInfo> info(creator);
  SetErrorInfo(0, info);
  return hr;
}

HRESULT SetErrorDescription(HRESULT hr, const char* description) {
  // A null UTF-8 text is forwarded as null UTF-16, which leaves the description unset instead of
  // empty.
  if (description == nullptr) return SetErrorDescription(hr, static_cast<const char16_t*>(nullptr));
  const std::u16string text = detail::Utf8ToUtf16(description);
  return SetErrorDescription(hr, text.c_str());
}

}  // namespace com
