// The COM run time, as the library and the enterprise SDK stand-in use it.
//
// What the platform provides, type by type (details in each header):
//
//  types.h          BYTE, SHORT, USHORT, WORD, INT, UINT, LONG (int32_t),
//                   ULONG, DWORD, LONGLONG, ULONGLONG: fixed widths, since
//                   `long` is 64 bits on Linux.
//  hresult.h        HRESULT (int32_t, negative = failure), SUCCEEDED/FAILED,
//                   S_OK, S_FALSE, E_*, DISP_E_*, CLASS_E_*, REGDB_E_CLASSNOTREG.
//  guid.h           GUID/IID/CLSID with ==, < and hashing; com::MakeGuid("{...}")
//                   at compile time, com::ParseGuid at run time,
//                   CLSIDFromString/IIDFromString/StringFromGUID2.
//  bstr.h           OLECHAR (char16_t), BSTR: length-prefixed UTF-16 that may
//                   hold NULs. SysAllocString[Len|ByteLen], SysReAllocString[Len],
//                   SysFreeString (null-safe), SysStringLen, SysStringByteLen.
//  lcid.h           LCID, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE.
//  unknown.h        IUnknown (QueryInterface/AddRef/Release), IDispatch (a
//                   marker: no late binding). Interfaces carry `static constexpr IID iid`.
//  object.h         com::ComObject<Interfaces...>: atomic count, QueryInterface
//                   over the listed interfaces; com::MakeComObject<T>(...).
//  comptr.h         CComPtr<T> (counted pointer), CComQIPtr<T> (asks for T).
//  variant.h        VARIANT, VARTYPE/VT_*, VARIANT_BOOL (VARIANT_TRUE = -1),
//                   DATE (days from 1899-12-30), VariantInit/Clear/Copy/CopyInd,
//                   VariantChangeType (locale-neutral conversions), VarBstrCmp
//                   with VARCMP_LT/EQ/GT (0/1/2).
//  safearray.h      SAFEARRAY (one dimension): Create/CreateVector/Destroy/Copy,
//                   Lock/Unlock, AccessData/UnaccessData, Get/PutElement,
//                   GetLBound/UBound/Dim/Elemsize/Vartype.
//  errorinfo.h      IErrorInfo, ICreateErrorInfo, CreateErrorInfo, and the
//                   per-thread slot: SetErrorInfo, GetErrorInfo (hands the
//                   object over and empties the slot); com::SetErrorDescription
//                   for stand-ins that fail a call.
//  apartment.h      CoInitializeEx/CoUninitialize, counted per thread.
//  class_registry.h CoCreateInstance over a process-wide registry of class
//                   factories (com::RegisterClassFactory, com::ClassRegistration).
//  atl.h            CAtlException (carries an HRESULT), AtlThrow.
//  ccombstr.h       CComBSTR: owns a BSTR; throws CAtlException(E_OUTOFMEMORY).
//  ccomvariant.h    CComVariant: a VARIANT that clears itself.
//  test_hooks.h     com_test::FailAllocationsAfter / ResetAllocationFailures,
//                   live BSTR/array/object counts, apartment depth. For tests
//                   only, so not included here: tests include it themselves.
//                   It exists only in a build with the tests and is not
//                   installed.
#ifndef COM_COM_H
#define COM_COM_H

#include "com/apartment.h"
#include "com/atl.h"
#include "com/bstr.h"
#include "com/ccombstr.h"
#include "com/ccomvariant.h"
#include "com/class_registry.h"
#include "com/comptr.h"
#include "com/errorinfo.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/lcid.h"
#include "com/object.h"
#include "com/safearray.h"
#include "com/types.h"
#include "com/unknown.h"
#include "com/variant.h"

#endif  // COM_COM_H
