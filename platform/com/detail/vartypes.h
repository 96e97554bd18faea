// Internal to the COM stand-in: which VARTYPEs this run time holds, and how
// wide their values are.
#ifndef COM_DETAIL_VARTYPES_H
#define COM_DETAIL_VARTYPES_H

#include <cstddef>

#include "com/variant.h"

namespace com::detail {

// Bytes of a plain value of `vt` (no flags); 0 when `vt` holds no value of
// its own (VT_EMPTY, VT_NULL) or is not held here.
std::size_t ValueSize(VARTYPE vt) noexcept;

// A type that can be an array element (VT_VARIANT included).
bool IsElementType(VARTYPE vt) noexcept;

// A VARIANT type this run time holds, flags included.
bool IsHeldVariantType(VARTYPE vt) noexcept;

// Reads a value through VT_BYREF (one level, plus a VT_BYREF|VT_VARIANT
// hop): `view` becomes a non-owning copy with the flag removed. A VARIANT
// without VT_BYREF is copied as it is. E_INVALIDARG for a null reference,
// DISP_E_BADVARTYPE for a type not held here.
HRESULT ReadThrough(const VARIANT& value, VARIANT& view) noexcept;

}  // namespace com::detail

#endif  // COM_DETAIL_VARTYPES_H
