// BSTR: the COM string. A BSTR points at UTF-16 text that is preceded by a
// 4-byte byte length and followed by a NUL; the text may itself hold NULs,
// so its length is SysStringLen, never the distance to the first NUL.
//
// Every BSTR is made by a SysAlloc* call and freed with SysFreeString.
// Allocation can fail (then the result is null); tests provoke that with
// com_test::FailAllocationsAfter.
#ifndef COM_BSTR_H
#define COM_BSTR_H

#include "com/types.h"

// The platform's wide character is UTF-16 on every system.
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;

// Copy of `text` up to its first NUL; null for a null `text` or no memory.
BSTR SysAllocString(const OLECHAR* text);
// `length` characters of `text`, NULs included; with a null `text` the
// characters are zero. Null when there is no memory.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// `length` bytes of `bytes` (any content), followed by a NUL. Null `bytes`
// gives zeroed bytes. SysStringLen of the result is length / 2.
BSTR SysAllocStringByteLen(const char* bytes, UINT length);
// Replace *target with a fresh copy (the old one is freed only on success).
// `text` may point into *target; a null `text` gives an empty string.
// Returns 1 on success, 0 on failure.
INT SysReAllocString(BSTR* target, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
// Null-safe.
void SysFreeString(BSTR text);
// Characters (0 for null).
UINT SysStringLen(BSTR text);
// Bytes (0 for null).
UINT SysStringByteLen(BSTR text);

#endif  // COM_BSTR_H
