// CComVariant: a VARIANT that frees its contents when it goes away.
//
// It is a VARIANT (so &v passes where a VARIANT* is wanted). Constructors
// pick the type from the C++ type: bool -> VT_BOOL (-1 / 0), BYTE -> VT_UI1,
// SHORT -> VT_I2, int32_t -> VT_I4 (or VT_INT / VT_ERROR when asked),
// uint32_t -> VT_UI4, int64_t -> VT_I8, uint64_t -> VT_UI8, float -> VT_R4,
// double -> VT_R8 (or VT_DATE when asked), texts -> VT_BSTR, IDispatch* ->
// VT_DISPATCH, IUnknown* -> VT_UNKNOWN (both AddRef'ed), SAFEARRAY* ->
// VT_ARRAY | element type (a copy). Copies are deep (VariantCopy).
// A copy that cannot be allocated throws CAtlException(E_OUTOFMEMORY).
#ifndef COM_CCOMVARIANT_H
#define COM_CCOMVARIANT_H

#include <cstdint>

#include "com/bstr.h"
#include "com/ccombstr.h"
#include "com/hresult.h"
#include "com/safearray.h"
#include "com/unknown.h"
#include "com/variant.h"

class CComVariant : public VARIANT {
 public:
  CComVariant() noexcept { VariantInit(this); }
  CComVariant(const VARIANT& other);  // NOLINT: implicit deep copy
  CComVariant(const CComVariant& other);
  CComVariant(CComVariant&& other) noexcept;
  ~CComVariant() { Clear(); }

  CComVariant(bool value) noexcept;                                  // NOLINT
  CComVariant(BYTE value) noexcept;                                  // NOLINT
  CComVariant(SHORT value) noexcept;                                 // NOLINT
  CComVariant(std::int32_t value, VARTYPE type = VT_I4) noexcept;    // NOLINT: VT_I4, VT_INT or VT_ERROR
  CComVariant(std::uint32_t value, VARTYPE type = VT_UI4) noexcept;  // NOLINT: VT_UI4 or VT_UINT
  CComVariant(std::int64_t value) noexcept;                          // NOLINT
  CComVariant(std::uint64_t value) noexcept;                         // NOLINT
  CComVariant(float value) noexcept;                                 // NOLINT
  CComVariant(double value, VARTYPE type = VT_R8) noexcept;          // NOLINT: VT_R8 or VT_DATE
  CComVariant(const OLECHAR* text);                                  // NOLINT: up to the first NUL
  CComVariant(const char* utf8);                                     // NOLINT
  CComVariant(const CComBSTR& text);                                 // NOLINT: full length
  CComVariant(IDispatch* object) noexcept;                           // NOLINT
  CComVariant(IUnknown* object) noexcept;                            // NOLINT
  CComVariant(const SAFEARRAY* array);                               // NOLINT

  // Every assignment goes through a converting constructor, then a swap.
  CComVariant& operator=(CComVariant other) noexcept;

  HRESULT Clear() { return VariantClear(this); }
  // Deep copy of `source` into this.
  HRESULT Copy(const VARIANT* source) { return VariantCopy(this, source); }
  // Takes `source`'s contents over (source becomes VT_EMPTY).
  HRESULT Attach(VARIANT* source);
  // Hands the contents to `dest` (cleared first); this becomes VT_EMPTY.
  HRESULT Detach(VARIANT* dest);
  // Converts `source` (this when null) to `type` into this.
  HRESULT ChangeType(VARTYPE type, const VARIANT* source = nullptr) {
    return VariantChangeType(this, source != nullptr ? source : this, 0, type);
  }

  // Same type and value: texts by content, objects and arrays by identity.
  bool operator==(const VARIANT& other) const noexcept;
  bool operator!=(const VARIANT& other) const noexcept { return !(*this == other); }
};

#endif  // COM_CCOMVARIANT_H
