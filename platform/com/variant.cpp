// VARIANT life cycle: init, clear, copy.
#include "com/variant.h"

#include <cstring>

#include "com/detail/vartypes.h"
#include "com/safearray.h"

namespace {

// The 8-byte payload and the reserved words are zeroed, so an empty variant has no leftover bits.
void MakeEmpty(VARIANT& value) {
  value.vt = VT_EMPTY;
  value.wReserved1 = value.wReserved2 = value.wReserved3 = 0;
  value.llVal = 0;
}

BSTR CopyBstr(BSTR text) {
  return SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
}

}  // namespace

void VariantInit(VARIANT* value) {
  if (value != nullptr) MakeEmpty(*value);
}

HRESULT VariantClear(VARIANT* value) {
  if (value == nullptr) return E_INVALIDARG;
  // A variant of a type outside the held set is refused and left untouched.
  if (!com::detail::IsHeldVariantType(value->vt)) return DISP_E_BADVARTYPE;
  // A by-reference variant points at storage it does not own, so only its tag is reset.
  if (!(value->vt & VT_BYREF)) {
    if (value->vt & VT_ARRAY) {
      const HRESULT hr = SafeArrayDestroy(value->parray);
      // A locked array stops the clear; the variant keeps its array.
      if (FAILED(hr)) return hr;
    } else if (value->vt == VT_BSTR) {
      SysFreeString(value->bstrVal);
    } else if (value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH) {
      if (value->punkVal != nullptr) value->punkVal->Release();
    }
  }
  MakeEmpty(*value);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if (!com::detail::IsHeldVariantType(src->vt)) return DISP_E_BADVARTYPE;
  if (dest == src) return S_OK;
  // Copy first: dest may own what src refers to (e.g. src is dest's element).
  VARIANT copy = *src;
  if (!(src->vt & VT_BYREF)) {
    if (src->vt & VT_ARRAY) {
      copy.parray = nullptr;
      if (src->parray != nullptr) {
        const HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
        if (FAILED(hr)) {
          // After a failed deep copy, dest is cleared rather than left with its old value.
          VariantClear(dest);
          return hr;
        }
      }
    } else if (src->vt == VT_BSTR && src->bstrVal != nullptr) {
      copy.bstrVal = CopyBstr(src->bstrVal);
      if (copy.bstrVal == nullptr) {
        VariantClear(dest);
        return E_OUTOFMEMORY;
      }
    } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal != nullptr) {
      src->punkVal->AddRef();
    }
  }
  // dest is cleared only once the copy exists. If that clear fails, the copy is discarded and dest
  // is left as it was.
  const HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  VARIANT view;
  // What ReadThrough yields is deep-copied into a separate variant before dest is cleared, so src
  // may refer into dest.
  HRESULT hr = com::detail::ReadThrough(*src, view);
  if (FAILED(hr)) return hr;
  VARIANT copy;
  MakeEmpty(copy);
  hr = VariantCopy(&copy, &view);
  if (FAILED(hr)) return hr;
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}
