// UTF-16 <-> UTF-8 codecs shared by the platform's string classes (ucs2string
// here, the base library's wide and ANSI strings).
//
// Both directions follow the Unicode practice for ill-formed input: an
// unpaired surrogate stands for U+FFFD, and so does each maximal ill-formed
// UTF-8 subpart (a caller may instead skip one byte per U+FFFD).
#ifndef TALVOC_UTF_CODEC_H
#define TALVOC_UTF_CODEC_H

#include <cstddef>
#include <string>

namespace zq_utf {

constexpr char32_t kReplacement = 0xFFFD;

// Writes the UTF-8 form of one code point (at most U+10FFFF) to `out`, which
// has room for 4 bytes; returns the bytes written.
std::size_t encodeUtf8(char32_t codePoint, char* out) noexcept;

// Bytes of the UTF-8 form of `n` UTF-16 code units (unpaired surrogates count
// as U+FFFD, three bytes).
std::size_t utf8Length(const char16_t* text, std::size_t n) noexcept;

// Writes exactly utf8Length(text, n) bytes to `out`, no NUL.
void writeUtf8(const char16_t* text, std::size_t n, char* out) noexcept;

// True when the units hold no unpaired surrogate.
bool isWellFormedUtf16(const char16_t* text, std::size_t n) noexcept;

// One step of UTF-8 decoding: a well-formed sequence gives its code point and
// byte count; ill-formed bytes give U+FFFD and the length of the maximal
// ill-formed subpart (at least 1).
struct Utf8Step {
  char32_t codePoint;
  std::size_t length;
  bool wellFormed;
};

// Decodes at bytes[0]; `available` (at least 1) bounds the sequence.
Utf8Step decodeUtf8Step(const unsigned char* bytes, std::size_t available) noexcept;

// Appends one code point (at most U+10FFFF) as one unit or a surrogate pair.
void appendUtf16(char32_t codePoint, std::u16string& out);

// Decodes `n` bytes of UTF-8 into `out` (replacing its content). Returns false
// when the input was ill-formed; `out` then holds the text with U+FFFD for
// each ill-formed subpart.
bool decodeUtf8(const char* bytes, std::size_t n, std::u16string& out);

}  // namespace zq_utf

#endif  // TALVOC_UTF_CODEC_H
