// Conversions between the library's three text forms: UTF-8 towards the host
// (zq_utf8string), UTF-16 towards the base library (SWCharString) and BSTRs
// towards the enterprise SDK. Every source file of the session core uses them.
#ifndef TESSARAN_SESSION_TEXT_CONVERSION_H
#define TESSARAN_SESSION_TEXT_CONVERSION_H

#include <cstddef>

#include "com/com.h"
#include "quastelw/quastelw.h"
#include "talvoc/zq_utf8string.h"

// Narrow text in the system code page. A text the code page cannot hold gives
// the one-character text "?" (for the whole text, not per character).
QUASTEL_NS::SAnsiString WideToAnsi(const OLECHAR* text);

// Wide text (often a BSTR) as UTF-8, up to its first NUL. Null gives "".
zq_utf8string WideToUtf8(const OLECHAR* text);

// A new BSTR owned by the caller (SysFreeString), or null when it cannot be
// allocated; callers that must have the text raise E_OUTOFMEMORY.
BSTR Utf8ToBstr(zq_utf8string text);

// A base-library wide string as UTF-8, up to its first NUL.
zq_utf8string SWCharToUtf8(QUASTEL_NS::SWCharString text);

// Wide text as a base-library wide string.
QUASTEL_NS::SWCharString WideToSWChar(const OLECHAR* text);

// A new BSTR holding the wide string's text; the caller frees it.
BSTR SWCharToBstr(const QUASTEL_NS::SWCharString& text);

namespace text_conversion_detail {
// Conversions to UTF-8 whose form exceeds this many bytes use a heap scratch
// buffer; shorter ones use the stack and allocate nothing beyond the result.
constexpr std::size_t kStackScratchBytes = 1024;
// How many conversions have used a heap scratch buffer (for tests).
std::size_t HeapScratchCount();
}  // namespace text_conversion_detail

#endif  // TESSARAN_SESSION_TEXT_CONVERSION_H
