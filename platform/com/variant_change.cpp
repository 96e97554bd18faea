// VariantChangeType: conversions between the types a VARIANT holds.
#include <cmath>
#include <limits>
#include <string>

#include "com/detail/variant_text.h"
#include "com/detail/vartypes.h"
#include "com/variant.h"

namespace {

using com::detail::Number;

// VT_BOOL and VT_DATE count as numeric here; Convert handles those two targets before it asks, so
// for a target this admits only the integer and real types.
bool IsNumericType(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BOOL:
      return true;
    default:
      return false;
  }
}

// Reads a number out of any value that has one.
HRESULT ReadNumber(const VARIANT& value, Number& out) {
  // VT_EMPTY reads as 0 and VT_BOOL as its stored -1 or 0. Signed types give a signed Number,
  // unsigned types an unsigned one, reals and dates a double. Text must be ASCII and is then
  // parsed: "12" gives Unsigned(12), "-1.5" gives Real(-1.5). VT_NULL, VT_ERROR, objects and any
  // other type give DISP_E_TYPEMISMATCH.
  switch (value.vt) {
    case VT_EMPTY:
      out = Number::Signed(0);
      return S_OK;
    case VT_I1:
      out = Number::Signed(static_cast<signed char>(value.cVal));
      return S_OK;
    case VT_I2:
      out = Number::Signed(value.iVal);
      return S_OK;
    case VT_I4:
      out = Number::Signed(value.lVal);
      return S_OK;
    case VT_INT:
      out = Number::Signed(value.intVal);
      return S_OK;
    case VT_I8:
      out = Number::Signed(value.llVal);
      return S_OK;
    case VT_BOOL:
      out = Number::Signed(value.boolVal);
      return S_OK;
    case VT_UI1:
      out = Number::Unsigned(value.bVal);
      return S_OK;
    case VT_UI2:
      out = Number::Unsigned(value.uiVal);
      return S_OK;
    case VT_UI4:
      out = Number::Unsigned(value.ulVal);
      return S_OK;
    case VT_UINT:
      out = Number::Unsigned(value.uintVal);
      return S_OK;
    case VT_UI8:
      out = Number::Unsigned(value.ullVal);
      return S_OK;
    case VT_R4:
      out = Number::Real(value.fltVal);
      return S_OK;
    case VT_R8:
      out = Number::Real(value.dblVal);
      return S_OK;
    case VT_DATE:
      out = Number::Real(value.date);
      return S_OK;
    case VT_BSTR: {
      std::string text;
      if (!com::detail::BstrToAscii(value.bstrVal, text)) return DISP_E_TYPEMISMATCH;
      return com::detail::ParseNumber(text, out);
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

// An integer of type T from a number: rounded half to even, range-checked.
template <class T>
HRESULT ToInteger(const Number& n, T& out) {
  using Limits = std::numeric_limits<T>;
  switch (n.kind) {
    case Number::Kind::kSigned:
      if constexpr (Limits::is_signed) {
        if (n.signed_value < static_cast<std::int64_t>(Limits::min()) ||
            n.signed_value > static_cast<std::int64_t>(Limits::max())) {
          return DISP_E_OVERFLOW;
        }
      } else {
        // An unsigned target rejects any negative value, so Signed(-1) into VT_UI4 is
        // DISP_E_OVERFLOW rather than 4294967295.
        if (n.signed_value < 0 || static_cast<std::uint64_t>(n.signed_value) > Limits::max()) {
          return DISP_E_OVERFLOW;
        }
      }
      out = static_cast<T>(n.signed_value);
      return S_OK;
    case Number::Kind::kUnsigned:
      if (n.unsigned_value > static_cast<std::uint64_t>(Limits::max())) return DISP_E_OVERFLOW;
      out = static_cast<T>(n.unsigned_value);
      return S_OK;
    case Number::Kind::kReal: {
      if (std::isnan(n.real_value)) return DISP_E_OVERFLOW;
      // nearbyint follows the current rounding mode; in the default mode ties go to even, so 2.5
      // gives 2 and 3.5 gives 4.
      const double rounded = std::nearbyint(n.real_value);
      // Limits::digits is the value bits: the exclusive upper end is 2^digits.
      const double upper = std::ldexp(1.0, Limits::digits);
      const double lower = static_cast<double>(Limits::min());
      // 2^digits is exact as a double where max() may not be (2^63 - 1). For a 32-bit signed
      // target, 2147483647.4 rounds to 2147483647 and passes, while 2147483647.5 rounds to
      // 2147483648 and overflows. Infinities fail here too.
      if (!(rounded >= lower && rounded < upper)) return DISP_E_OVERFLOW;
      out = static_cast<T>(rounded);
      return S_OK;
    }
  }
  return DISP_E_TYPEMISMATCH;
}

// A numeric target from a number.
HRESULT StoreNumber(const Number& n, VARTYPE vt, VARIANT& out) {
  out.vt = vt;
  switch (vt) {
    case VT_I1: {
      // Going through signed char keeps the range at -128..127, whatever the signedness of CHAR.
      signed char v = 0;
      const HRESULT hr = ToInteger(n, v);
      out.cVal = static_cast<CHAR>(v);
      return hr;
    }
    case VT_I2:
      return ToInteger(n, out.iVal);
    case VT_I4:
      return ToInteger(n, out.lVal);
    case VT_INT:
      return ToInteger(n, out.intVal);
    case VT_I8:
      return ToInteger(n, out.llVal);
    case VT_UI1:
      return ToInteger(n, out.bVal);
    case VT_UI2:
      return ToInteger(n, out.uiVal);
    case VT_UI4:
      return ToInteger(n, out.ulVal);
    case VT_UINT:
      return ToInteger(n, out.uintVal);
    case VT_UI8:
      return ToInteger(n, out.ullVal);
    case VT_R4: {
      const double v = n.AsDouble();
      // Only finite values beyond the float range overflow; infinities and NaN pass into the float
      // unchanged.
      if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
      out.fltVal = static_cast<float>(v);
      return S_OK;
    }
    case VT_R8:
      out.dblVal = n.AsDouble();
      return S_OK;
    case VT_DATE: {
      const double v = n.AsDouble();
      // The test is negated so that a NaN date fails it too.
      if (!(v >= com::detail::kMinDate && v < com::detail::kMaxDateExclusive)) return DISP_E_OVERFLOW;
      out.date = v;
      return S_OK;
    }
    case VT_BOOL: {
      // Any non-zero value, including a fraction such as 0.25, becomes VARIANT_TRUE.
      const bool is_true = n.kind == Number::Kind::kSigned     ? n.signed_value != 0
                           : n.kind == Number::Kind::kUnsigned ? n.unsigned_value != 0
                                                               : n.real_value != 0.0;
      out.boolVal = is_true ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
    default:
      return DISP_E_BADVARTYPE;
  }
}

// "True"/"False" in any letter case (blanks ignored); false when it is neither.
bool ReadBooleanWord(const std::string& raw, bool& value) {
  std::string text;
  for (char c : raw) {
    // Blanks are dropped anywhere, not only at the ends, and only ASCII capitals are lowered, so "
    // Tr UE" reads as true.
    if (c != ' ' && c != '\t') text.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  if (text == "true") {
    value = true;
    return true;
  }
  if (text == "false") {
    value = false;
    return true;
  }
  return false;
}

HRESULT ToBoolean(const VARIANT& source, VARIANT& out) {
  // The word is tried first. Text that is neither word falls through to the number reading: "0" is
  // false, "2.5" is true, and "yes" gives DISP_E_TYPEMISMATCH.
  if (source.vt == VT_BSTR) {
    std::string text;
    bool value = false;
    if (com::detail::BstrToAscii(source.bstrVal, text) && ReadBooleanWord(text, value)) {
      out.vt = VT_BOOL;
      out.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
  }
  Number n;
  const HRESULT hr = ReadNumber(source, n);
  if (FAILED(hr)) return hr;
  return StoreNumber(n, VT_BOOL, out);
}

HRESULT ToDate(const VARIANT& source, VARIANT& out) {
  // Text is read only as date text, never as a day count: "45000" fails with DISP_E_TYPEMISMATCH,
  // while the number 45000 goes through StoreNumber's date range check.
  if (source.vt == VT_BSTR) {
    std::string text;
    DATE value = 0;
    if (!com::detail::BstrToAscii(source.bstrVal, text)) return DISP_E_TYPEMISMATCH;
    const HRESULT hr = com::detail::ParseDate(text, value);
    if (FAILED(hr)) return hr;
    out.vt = VT_DATE;
    out.date = value;
    return S_OK;
  }
  Number n;
  const HRESULT hr = ReadNumber(source, n);
  if (FAILED(hr)) return hr;
  return StoreNumber(n, VT_DATE, out);
}

HRESULT ToText(const VARIANT& source, WORD flags, VARIANT& out) {
  std::string text;
  switch (source.vt) {
    case VT_EMPTY:
      break;
    case VT_BOOL:
      if (flags & VARIANT_ALPHABOOL) {
        text = source.boolVal != 0 ? "True" : "False";
      } else {
        // Without the flag the stored short itself is printed, so VARIANT_TRUE gives "-1"; with
        // it, any non-zero value gives "True".
        text = std::to_string(source.boolVal);
      }
      break;
    case VT_R4:
      text = com::detail::FormatReal(source.fltVal, 7);
      break;
    case VT_R8:
      text = com::detail::FormatReal(source.dblVal, 15);
      break;
    case VT_DATE:
      if (!com::detail::FormatDate(source.date, text)) return DISP_E_OVERFLOW;
      break;
    default: {
      // Reals, dates and booleans were handled above, so the Number here is never real. VT_BSTR
      // never arrives, because Convert copies same-type values.
      if (!IsNumericType(source.vt)) return DISP_E_TYPEMISMATCH;
      Number n;
      const HRESULT hr = ReadNumber(source, n);
      if (FAILED(hr)) return hr;
      text =
          n.kind == Number::Kind::kSigned ? std::to_string(n.signed_value) : std::to_string(n.unsigned_value);
      break;
    }
  }
  BSTR result = com::detail::AsciiToBstr(text);
  if (result == nullptr) return E_OUTOFMEMORY;
  out.vt = VT_BSTR;
  out.bstrVal = result;
  return S_OK;
}

HRESULT ToInterface(const VARIANT& source, VARTYPE vt, VARIANT& out) {
  if (source.vt != VT_UNKNOWN && source.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
  out.vt = vt;
  out.punkVal = nullptr;
  // A null object converts to a null pointer of the target type, with S_OK.
  if (source.punkVal == nullptr) return S_OK;
  const IID& wanted = vt == VT_DISPATCH ? IDispatch::iid : IUnknown::iid;
  void* found = nullptr;
  // The interface QueryInterface returns carries its own reference, which out then owns.
  const HRESULT hr = source.punkVal->QueryInterface(wanted, &found);
  if (hr == E_NOINTERFACE) return DISP_E_TYPEMISMATCH;
  if (FAILED(hr)) return hr;
  out.punkVal = static_cast<IUnknown*>(found);
  return S_OK;
}

// `source` is a non-owning view (no VT_BYREF); `out` is empty and receives an
// owned value only on success.
HRESULT Convert(const VARIANT& source, WORD flags, VARTYPE vt, VARIANT& out) {
  if (source.vt == vt) return VariantCopy(&out, &source);
  // Equal types were handled above, so any flag bit in the target or an array source ends here. A
  // held but different type gives DISP_E_TYPEMISMATCH; a type not held gives DISP_E_BADVARTYPE.
  if ((vt & ~VT_TYPEMASK) != 0 || (source.vt & VT_ARRAY)) {
    // Arrays convert only to themselves (handled above).
    return com::detail::IsHeldVariantType(vt) ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE;
  }
  switch (vt) {
    case VT_EMPTY:
      // out was initialised empty, so VT_EMPTY needs no work.
      return S_OK;
    case VT_NULL:
    case VT_ERROR:
      return DISP_E_TYPEMISMATCH;
    case VT_BSTR:
      return ToText(source, flags, out);
    case VT_BOOL:
      return ToBoolean(source, out);
    case VT_DATE:
      return ToDate(source, out);
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return ToInterface(source, vt, out);
    default:
      break;
  }
  // Remaining targets that are neither integers nor reals, such as VT_CY, are not held.
  if (!IsNumericType(vt)) return DISP_E_BADVARTYPE;
  Number n;
  const HRESULT hr = ReadNumber(source, n);
  if (FAILED(hr)) return hr;
  return StoreNumber(n, vt, out);
}

}  // namespace

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD flags, VARTYPE vt) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  VARIANT view;
  // The view follows a VT_BYREF once, owns nothing, and rejects source types this run time does
  // not hold.
  HRESULT hr = com::detail::ReadThrough(*src, view);
  if (FAILED(hr)) return hr;
  VARIANT result;
  VariantInit(&result);
  hr = Convert(view, flags, vt, result);
  if (FAILED(hr)) return hr;
  // Only now is the old content of dest (possibly the source itself) freed.
  hr = VariantClear(dest);
  // If dest cannot be cleared (a locked array), the converted value is freed and dest keeps its
  // old content.
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  *dest = result;
  return S_OK;
}
