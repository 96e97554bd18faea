#include "session/ssafe_array.h"

#include <cstdint>

namespace {

// The first dimension's bounds as an element count; 0 when the upper bound is
// below the lower one.
LONG ElementCount(LONG lower, LONG upper) {
  const std::int64_t n = static_cast<std::int64_t>(upper) - lower + 1;
  return n > 0 ? static_cast<LONG>(n) : 0;
}

// The text of a copied element, converted in place; empty when the element
// has no text form (an object, VT_NULL), so that nothing but a BSTR is ever
// read as one.
QUASTEL_NS::SWCharString TextOf(CComVariant& copy) {
  if (copy.vt != VT_BSTR && FAILED(copy.ChangeType(VT_BSTR))) return QUASTEL_NS::SWCharString();
  if (copy.bstrVal == nullptr) return QUASTEL_NS::SWCharString();
  return QUASTEL_NS::SWCharString(copy.bstrVal, SysStringLen(copy.bstrVal));
}

// copy := a deep copy of `element`; a copy that cannot be made is raised as
// the library's COM-error exception.
void CopyElement(CComVariant& copy, const VARIANT& element) {
  const HRESULT hr = copy.Copy(&element);
  if (FAILED(hr)) AtlThrow(hr);
}

// Gives the array's data back however the element loop ends.
class DataAccess {
 public:
  explicit DataAccess(SAFEARRAY* array) : array_(array) {}
  ~DataAccess() {
    if (data_ != nullptr) SafeArrayUnaccessData(array_);
  }
  DataAccess(const DataAccess&) = delete;
  DataAccess& operator=(const DataAccess&) = delete;

  const VARIANT* elements() {
    void* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(array_, &data))) data_ = data;
    return static_cast<const VARIANT*>(data_);
  }

 private:
  SAFEARRAY* array_;
  void* data_ = nullptr;
};

}  // namespace

SSafeArrayBase::~SSafeArrayBase() {
  if (array == nullptr) return;
  SafeArrayUnlock(array);
  if (owned) SafeArrayDestroy(array);
}

void SSafeArrayBase::lockArray() {
  if (array == nullptr) return;
  LONG lower = 0;
  LONG upper = -1;
  if (SUCCEEDED(SafeArrayGetLBound(array, 1, &lower)) && SUCCEEDED(SafeArrayGetUBound(array, 1, &upper))) {
    lowerBound = lower;
    count = ElementCount(lower, upper);
  }
  SafeArrayLock(array);
}

SSafeArray<unsigned char>::SSafeArray(SAFEARRAY* bytes) {
  array = bytes;
  lockArray();
}

SSafeArray<QUASTEL_NS::SWCharString>::SSafeArray(const VARIANT& value) {
  // Shallow copies: nothing here is freed through them.
  VARIANT held = value;
  if (held.vt == (VT_BYREF | VT_VARIANT) && held.pvarVal != nullptr) held = *held.pvarVal;

  if ((held.vt & VT_ARRAY) != 0) {
    if ((held.vt & VT_BYREF) != 0) {
      array = held.pparray != nullptr ? *held.pparray : nullptr;
    } else {
      array = held.parray;
    }
  } else {
    SAFEARRAYBOUND bound{1, 0};
    SAFEARRAY* single = SafeArrayCreate(VT_VARIANT, 1, &bound);
    if (single == nullptr) return;
    array = single;
    owned = true;  // from here on the destructor frees it, also when the copy below throws
    CComVariant element;
    CopyElement(element, held);
    const LONG index = 0;
    const HRESULT stored = SafeArrayPutElement(array, &index, static_cast<const VARIANT*>(&element));
    if (FAILED(stored)) AtlThrow(stored);
  }
  lockArray();
}

SSafeArray<QUASTEL_NS::SWCharString>::operator QUASTEL_NS::SIArray<QUASTEL_NS::SWCharString>() const {
  QUASTEL_NS::SIArray<QUASTEL_NS::SWCharString> texts;
  if (array == nullptr) return texts;
  texts.resize(static_cast<std::size_t>(count));
  VARTYPE type = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(array, &type))) return texts;

  if (type == VT_VARIANT) {
    DataAccess access(array);
    const VARIANT* elements = access.elements();
    if (elements == nullptr) return texts;
    for (LONG i = 0; i < count; ++i) {
      CComVariant copy;
      CopyElement(copy, elements[i]);
      texts[static_cast<std::size_t>(i)] = TextOf(copy);
    }
    return texts;
  }

  LONG upper = -1;
  if (FAILED(SafeArrayGetUBound(array, 1, &upper))) return texts;
  for (std::int64_t index = lowerBound; index <= upper; ++index) {
    const LONG at = static_cast<LONG>(index);
    // The element lands in the VARIANT's value storage; its type is set only
    // once the fetch has written a value of that type there.
    CComVariant element;
    if (FAILED(SafeArrayGetElement(array, &at, &element.llVal))) continue;
    element.vt = type;
    CComVariant copy;
    CopyElement(copy, element);
    texts[static_cast<std::size_t>(index - lowerBound)] = TextOf(copy);
  }
  return texts;
}
