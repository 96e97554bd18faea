// Internal to the COM stand-in: UTF-8 to UTF-16 for the conveniences that
// take UTF-8 (CComBSTR(const char*), SetErrorDescription). The library has
// its own conversion helpers and does not use this one.
#ifndef COM_DETAIL_UTF16_H
#define COM_DETAIL_UTF16_H

#include <cstddef>
#include <string>

namespace com::detail {

// Malformed sequences become U+FFFD; NULs inside the length are kept.
std::u16string Utf8ToUtf16(const char* text, std::size_t length);
std::u16string Utf8ToUtf16(const char* text);  // up to the first NUL

}  // namespace com::detail

#endif  // COM_DETAIL_UTF16_H
