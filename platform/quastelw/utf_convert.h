// UTF-16 <-> UTF-8 codecs shared by the string classes of this library.
//
// Internal to the base library: callers use SWCharString and SAnsiString.
// Both directions follow the Unicode practice for ill-formed input: each
// unpaired surrogate, and each maximal ill-formed UTF-8 subpart, stands for
// one U+FFFD.
#ifndef QUASTELW_UTF_CONVERT_H
#define QUASTELW_UTF_CONVERT_H

#include <cstddef>
#include <string>

#include "quastelw/namespace.h"

namespace QUASTEL_NS {
namespace utf {

// Bytes of the UTF-8 form of `n` UTF-16 code units (unpaired surrogates count
// as U+FFFD, three bytes).
std::size_t utf8Length(const char16_t* text, std::size_t n) noexcept;

// Writes exactly utf8Length(text, n) bytes to `out`, no NUL.
void writeUtf8(const char16_t* text, std::size_t n, char* out) noexcept;

// True when the units hold no unpaired surrogate.
bool isWellFormedUtf16(const char16_t* text, std::size_t n) noexcept;

// Decodes `n` bytes of UTF-8 into `out` (replacing its content). Returns false
// when the input was ill-formed; `out` then holds the text with U+FFFD for
// each ill-formed subpart.
bool decodeUtf8(const char* bytes, std::size_t n, std::u16string& out);

}  // namespace utf
}  // namespace QUASTEL_NS

#endif  // QUASTELW_UTF_CONVERT_H
