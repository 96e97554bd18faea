// VARIANT: a typed value of the automation world.
//
// `vt` says which union member is live. Owned contents: a VT_BSTR owns its
// BSTR, VT_UNKNOWN/VT_DISPATCH own one reference, VT_ARRAY|x owns its
// SAFEARRAY. VT_BYREF|x points at a value somebody else owns and frees nothing.
//
// Conversions (VariantChangeType) are locale-neutral whatever the LCID:
//  - numbers to text: integers in decimal; doubles with up to 15 significant
//    digits, floats with up to 7 ("12.5", "0.1", "1E+20"); "." as decimal point;
//  - booleans to text: "-1" / "0", or "True" / "False" with VARIANT_ALPHABOOL;
//  - dates to text: "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD" when there is no
//    time of day, "HH:MM:SS" for a time on day 0 (1899-12-30);
//  - text to numbers: optional blanks, sign, digits, fraction and exponent;
//    rounded half to even for integer types;
//  - text to booleans: "True"/"False" in any letter case, or a number (0 is false);
//  - text to dates: the date text forms above ("T" may separate date and time);
//  - numbers to booleans: non-zero is VARIANT_TRUE; booleans to numbers: -1 / 0;
//  - dates to and from numbers: the day count itself;
//  - VT_EMPTY gives 0, "", false or day 0; VT_NULL converts to nothing else;
//  - VT_UNKNOWN <-> VT_DISPATCH through QueryInterface (an object without
//    IDispatch: DISP_E_TYPEMISMATCH); objects convert to nothing else;
//  - arrays convert only to their own type (a deep copy).
// Failures: DISP_E_TYPEMISMATCH (no conversion, unreadable text),
// DISP_E_OVERFLOW (out of the target's range), DISP_E_BADVARTYPE (a type
// this run time does not hold), E_OUTOFMEMORY.
#ifndef COM_VARIANT_H
#define COM_VARIANT_H

#include "com/bstr.h"
#include "com/hresult.h"
#include "com/lcid.h"
#include "com/types.h"
#include "com/unknown.h"

struct SAFEARRAY;

using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
// Days since 1899-12-30 00:00; the fraction is the time of day.
using DATE = double;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,  // not held by this run time
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,  // only as an array element type or with VT_BYREF
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,  // not held by this run time
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    LONGLONG* pllVal;
    float* pfltVal;
    double* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    void* byref;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    CHAR* pcVal;
    USHORT* puiVal;
    ULONG* pulVal;
    ULONGLONG* pullVal;
    INT* pintVal;
    UINT* puintVal;
  };
};
using VARIANTARG = VARIANT;

// VariantChangeType flag: booleans become "True"/"False" instead of "-1"/"0".
inline constexpr WORD VARIANT_ALPHABOOL = 0x2;

// VT_EMPTY, no contents. Anything the VARIANT held is not freed.
void VariantInit(VARIANT* value);
// Frees the contents and leaves VT_EMPTY. DISP_E_ARRAYISLOCKED (value kept)
// for a locked array; DISP_E_BADVARTYPE for an unknown type.
HRESULT VariantClear(VARIANT* value);
// dest := deep copy of src (BSTRs and arrays copied, interfaces AddRef'ed,
// VT_BYREF copied as the pointer). dest is cleared first; on failure it is
// left VT_EMPTY. dest == src does nothing.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// As VariantCopy, but a VT_BYREF source is copied as the value it points at.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
// dest := src converted to `vt` (see the rules above); dest may be src (in
// place). A VT_BYREF source is read through its pointer. On failure dest is
// unchanged. `flags`: 0 or VARIANT_ALPHABOOL.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD flags, VARTYPE vt);

// VarBstrCmp results (they are returned as HRESULTs). VARCMP_NULL belongs to
// comparisons of VT_NULL values; VarBstrCmp never returns it.
inline constexpr HRESULT VARCMP_LT = 0;
inline constexpr HRESULT VARCMP_EQ = 1;
inline constexpr HRESULT VARCMP_GT = 2;
inline constexpr HRESULT VARCMP_NULL = 3;

// Compares two texts over their full lengths, by code point. A null BSTR is
// the same as an empty one. flags 0: letter case counts; NORM_IGNORECASE:
// letters of the Latin, Greek and Cyrillic alphabets compare without case.
// The LCID is accepted and does not change the order.
HRESULT VarBstrCmp(BSTR left, BSTR right, LCID lcid, ULONG flags);

#endif  // COM_VARIANT_H
