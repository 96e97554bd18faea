// SAFEARRAY: a counted, bounds-checked array of automation values.
//
// One dimension, with any lower bound. Element types: VT_I1, VT_UI1, VT_I2,
// VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT, VT_I8, VT_UI8, VT_R4, VT_R8,
// VT_BOOL, VT_DATE, VT_ERROR, VT_BSTR, VT_VARIANT, VT_UNKNOWN, VT_DISPATCH.
// Elements start zeroed (null BSTRs and interfaces, VT_EMPTY variants); the
// array owns what its elements hold.
//
// Locks: SafeArrayLock/AccessData pin the data; a locked array is not
// destroyed (DISP_E_ARRAYISLOCKED) and every lock must be undone.
#ifndef COM_SAFEARRAY_H
#define COM_SAFEARRAY_H

#include "com/hresult.h"
#include "com/types.h"
#include "com/variant.h"

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};

// fFeatures bits.
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;

// Null when `vt` is not an element type, `dims` is not 1, the size overflows
// or there is no memory.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lower_bound, ULONG count);
// Frees the elements' contents and the array. Null: S_OK. Locked:
// DISP_E_ARRAYISLOCKED and nothing is freed.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// Deep copy (BSTRs and variants copied, interfaces AddRef'ed).
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out);

HRESULT SafeArrayLock(SAFEARRAY* array);
// E_UNEXPECTED when the array is not locked.
HRESULT SafeArrayUnlock(SAFEARRAY* array);
// Locks and gives the element storage.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);

// `indices` holds one index per dimension. Outside the bounds: DISP_E_BADINDEX.
// GetElement writes a copy of the element into `out` (a BSTR*, a VARIANT*
// (which it overwrites without clearing), an IUnknown** with a new reference,
// or the plain value). PutElement stores a copy of `value`: for VT_BSTR the
// BSTR itself, for VT_VARIANT a VARIANT*, for interfaces the interface
// pointer, else a pointer to the plain value; the old element is freed.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* out);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value);

// Dimensions are numbered from 1. A bad dimension: DISP_E_BADINDEX.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* lower_bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upper_bound);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);

#endif  // COM_SAFEARRAY_H
