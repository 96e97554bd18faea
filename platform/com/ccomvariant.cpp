/*
 * Implements CComVariant's constructors, assignment, ownership transfer and equality over the
 * VARIANT fields it inherits. Each constructor starts with VariantInit, then sets vt and the
 * matching member. Constructors that copy text or arrays throw CAtlException through ThrowIfFailed
 * or HoldText. Moves, Attach and Detach copy the raw VARIANT and reinitialize the giving side, so
 * exactly one object owns the payload.
 */
#include "com/ccomvariant.h"

#include <cstring>
#include <utility>

#include "com/atl.h"
#include "com/detail/vartypes.h"

namespace {

void ThrowIfFailed(HRESULT hr) {
  if (FAILED(hr)) AtlThrow(hr);
}

// VT_BSTR holding `copy`, a fresh copy of a text that was `had_text`; a
// missing copy of an existing text means there was no memory. A null text
// stays a null BSTR, which counts as empty.
void HoldText(VARIANT& value, BSTR copy, bool had_text) {
  if (copy == nullptr && had_text) AtlThrow(E_OUTOFMEMORY);
  value.vt = VT_BSTR;
  value.bstrVal = copy;
}

}  // namespace

CComVariant::CComVariant(const VARIANT& other) {
  VariantInit(this);
  // VariantInit first gives VariantCopy an empty destination to write into.
  ThrowIfFailed(VariantCopy(this, &other));
}

CComVariant::CComVariant(const CComVariant& other) : CComVariant(static_cast<const VARIANT&>(other)) {}

CComVariant::CComVariant(CComVariant&& other) noexcept {
  VariantInit(this);
  *static_cast<VARIANT*>(this) = other;
  // Resetting the source leaves its destructor nothing to release, so the payload is freed once.
  VariantInit(&other);
}

CComVariant::CComVariant(bool value) noexcept {
  VariantInit(this);
  vt = VT_BOOL;
  boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

CComVariant::CComVariant(BYTE value) noexcept {
  VariantInit(this);
  vt = VT_UI1;
  bVal = value;
}

CComVariant::CComVariant(SHORT value) noexcept {
  VariantInit(this);
  vt = VT_I2;
  iVal = value;
}

CComVariant::CComVariant(std::int32_t value, VARTYPE type) noexcept {
  VariantInit(this);
  // Only VT_INT and VT_ERROR are kept as alternative tags; any other type, such as VT_I2, falls
  // back to VT_I4.
  vt = (type == VT_INT || type == VT_ERROR) ? type : static_cast<VARTYPE>(VT_I4);
  lVal = value;
}

CComVariant::CComVariant(std::uint32_t value, VARTYPE type) noexcept {
  VariantInit(this);
  vt = type == VT_UINT ? type : static_cast<VARTYPE>(VT_UI4);
  ulVal = value;
}

CComVariant::CComVariant(std::int64_t value) noexcept {
  VariantInit(this);
  vt = VT_I8;
  llVal = value;
}

CComVariant::CComVariant(std::uint64_t value) noexcept {
  VariantInit(this);
  vt = VT_UI8;
  ullVal = value;
}

CComVariant::CComVariant(float value) noexcept {
  VariantInit(this);
  vt = VT_R4;
  fltVal = value;
}

CComVariant::CComVariant(double value, VARTYPE type) noexcept {
  VariantInit(this);
  // Only VT_DATE is kept; any other type gives VT_R8.
  vt = type == VT_DATE ? type : static_cast<VARTYPE>(VT_R8);
  dblVal = value;
}

CComVariant::CComVariant(const OLECHAR* text) {
  VariantInit(this);
  HoldText(*this, SysAllocString(text), text != nullptr);
}

CComVariant::CComVariant(const char* utf8) {
  VariantInit(this);
  // had_text is false because CComBSTR already threw on failed allocation, and a null utf8 yields
  // a null BSTR, which is not an error.
  HoldText(*this, CComBSTR(utf8).Detach(), false);  // CComBSTR throws itself
}

CComVariant::CComVariant(const CComBSTR& text) {
  VariantInit(this);
  // Copy returns null both for an empty source and when out of memory; whether m_str was set tells
  // the two apart.
  HoldText(*this, text.Copy(), text.m_str != nullptr);
}

CComVariant::CComVariant(IDispatch* object) noexcept {
  VariantInit(this);
  vt = VT_DISPATCH;
  pdispVal = object;
  // The variant takes its own reference, so the caller keeps the one it had.
  if (object != nullptr) object->AddRef();
}

CComVariant::CComVariant(IUnknown* object) noexcept {
  VariantInit(this);
  vt = VT_UNKNOWN;
  punkVal = object;
  if (object != nullptr) object->AddRef();
}

CComVariant::CComVariant(const SAFEARRAY* array) {
  VariantInit(this);
  // A null array leaves the variant VT_EMPTY rather than an array type with a null parray.
  if (array == nullptr) return;
  auto* source = const_cast<SAFEARRAY*>(array);
  VARTYPE element = VT_EMPTY;
  ThrowIfFailed(SafeArrayGetVartype(source, &element));
  SAFEARRAY* copy = nullptr;
  ThrowIfFailed(SafeArrayCopy(source, &copy));
  // vt is set only after both calls succeed, so a throw leaves VT_EMPTY; element VT_I4, for
  // example, gives VT_ARRAY | VT_I4.
  vt = static_cast<VARTYPE>(VT_ARRAY | element);
  parray = copy;
}

// The by-value parameter serves both copy and move assignment: the copy or move happens before the
// swap, and the old contents are released when `other` is destroyed.
CComVariant& CComVariant::operator=(CComVariant other) noexcept {
  std::swap(*static_cast<VARIANT*>(this), *static_cast<VARIANT*>(&other));
  return *this;
}

HRESULT CComVariant::Attach(VARIANT* source) {
  if (source == nullptr) return E_INVALIDARG;
  // If Clear fails, both variants are left unchanged.
  const HRESULT hr = Clear();
  if (FAILED(hr)) return hr;
  *static_cast<VARIANT*>(this) = *source;
  // The source is reset without clearing, because its payload now belongs to this object.
  VariantInit(source);
  return S_OK;
}

HRESULT CComVariant::Detach(VARIANT* dest) {
  if (dest == nullptr) return E_POINTER;
  // The destination's old contents are released first; this object then gives up its payload
  // without clearing it.
  const HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  *dest = *this;
  VariantInit(this);
  return S_OK;
}

bool CComVariant::operator==(const VARIANT& other) const noexcept {
  if (vt != other.vt) return false;
  // Arrays and by-reference values are equal only when they point at the same storage, not when
  // their contents match.
  if (vt & (VT_ARRAY | VT_BYREF)) return byref == other.byref;
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    case VT_BSTR:
      return VarBstrCmp(bstrVal, other.bstrVal, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
    case VT_R4:
      return fltVal == other.fltVal;
    case VT_R8:
    case VT_DATE:
      return dblVal == other.dblVal;
    default: {
      const std::size_t size = com::detail::ValueSize(vt);
      // A type for which ValueSize gives 0 is never equal, even to an identical value; other types
      // compare the first `size` bytes of the value union.
      return size != 0 && std::memcmp(&llVal, &other.llVal, size) == 0;
    }
  }
}
