/*
 * Tells which VARTYPEs this run time holds and how many bytes each value takes, and turns a
 * possibly by-reference VARIANT into a view that owns nothing. ValueSize is the one table: a size
 * of 0 means the type is neither an array element nor a reference target. IsHeldVariantType builds
 * on it, and ReadThrough relies on both to validate and copy values.
 */
#include "com/detail/vartypes.h"

#include <cstring>

namespace com::detail {

std::size_t ValueSize(VARTYPE vt) noexcept {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
      return 8;
    case VT_BSTR:
      return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(IUnknown*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

bool IsElementType(VARTYPE vt) noexcept { return ValueSize(vt) != 0; }

bool IsHeldVariantType(VARTYPE vt) noexcept {
  const VARTYPE base = vt & VT_TYPEMASK;
  const VARTYPE flags = vt & ~VT_TYPEMASK;
  if (flags & ~(VT_ARRAY | VT_BYREF)) return false;
  // VT_EMPTY and VT_NULL are held only as plain values; VT_VARIANT is held only with VT_ARRAY or
  // VT_BYREF; VT_CY and VT_DECIMAL are never held.
  if (flags == 0) return base == VT_EMPTY || base == VT_NULL || (base != VT_VARIANT && IsElementType(base));
  return IsElementType(base);  // arrays and references of any element type, VT_VARIANT included
}

HRESULT ReadThrough(const VARIANT& value, VARIANT& view) noexcept {
  if (!IsHeldVariantType(value.vt)) return DISP_E_BADVARTYPE;
  view = value;
  if (!(value.vt & VT_BYREF)) return S_OK;
  if (value.byref == nullptr) return E_INVALIDARG;
  const VARTYPE target = value.vt & ~VT_BYREF;
  if (target == VT_VARIANT) {
    const VARIANT& inner = *value.pvarVal;
    // Only one VARIANT-to-VARIANT reference is followed; the inner value's own type is checked
    // again by the recursive call.
    if (inner.vt == (VT_BYREF | VT_VARIANT)) return E_INVALIDARG;
    return ReadThrough(inner, view);
  }
  view.vt = target;
  view.llVal = 0;
  if (target & VT_ARRAY) {
    view.parray = *value.pparray;
  } else {
    // The union was zeroed first, so copying just ValueSize bytes leaves the rest of llVal at 0.
    std::memcpy(&view.llVal, value.byref, ValueSize(target));
  }
  return S_OK;
}

}  // namespace com::detail
