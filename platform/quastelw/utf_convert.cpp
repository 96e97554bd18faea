/*
 * Converts between UTF-16 and UTF-8 one code point at a time. nextCodePoint reads one code point
 * and turns an unpaired surrogate into U+FFFD. utf8Length and writeUtf8 both combine it with
 * encodedLength, so the byte count always matches the bytes written. isWellFormedUtf16 applies the
 * same pairing rule but rejects instead of replacing. decodeUtf8 checks each UTF-8 sequence
 * against the ranges set by its lead byte, emits one U+FFFD per ill-formed subpart, and returns
 * whether none occurred.
 */
#include "quastelw/utf_convert.h"

#include <cstdint>

namespace QUASTEL_NS {
namespace utf {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// Reads the code point at text[i], advancing i; an unpaired surrogate reads
// as U+FFFD.
char32_t nextCodePoint(const char16_t* text, std::size_t n, std::size_t& i) noexcept {
  const char16_t c = text[i++];
  if (isHighSurrogate(c)) {
    if (i < n && isLowSurrogate(text[i])) {
      const char16_t low = text[i++];
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
    }
    // A high surrogate at the end, or before a unit that is not a low surrogate, becomes U+FFFD.
    // Only the high surrogate is consumed, so the next unit is read on its own.
    return kReplacement;
  }
  if (isLowSurrogate(c)) return kReplacement;
  return c;
}

std::size_t encodedLength(char32_t cp) noexcept {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  // U+FFFD falls in this range, so each replacement costs three bytes.
  if (cp < 0x10000) return 3;
  return 4;
}

void appendUtf16(char32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    // For 0x1F600, cp becomes 0xF600, giving 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

std::size_t utf8Length(const char16_t* text, std::size_t n) noexcept {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < n;) bytes += encodedLength(nextCodePoint(text, n, i));
  return bytes;
}

// The caller must supply utf8Length(text, n) bytes. No NUL is added and no bound is checked.
void writeUtf8(const char16_t* text, std::size_t n, char* out) noexcept {
  for (std::size_t i = 0; i < n;) {
    const char32_t cp = nextCodePoint(text, n, i);
    switch (encodedLength(cp)) {
      case 1:
        *out++ = static_cast<char>(cp);
        break;
      case 2:
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        break;
      // Example: U+20AC is written as E2 82 AC.
      case 3:
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        break;
      // Example: U+1F600 is written as F0 9F 98 80.
      default:
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        break;
    }
  }
}

bool isWellFormedUtf16(const char16_t* text, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    if (isHighSurrogate(text[i])) {
      // A high surrogate must be followed by a low one, and the pair is then skipped as one unit.
      if (i + 1 >= n || !isLowSurrogate(text[i + 1])) return false;
      ++i;
    } else if (isLowSurrogate(text[i])) {
      return false;
    }
  }
  return true;
}

bool decodeUtf8(const char* bytes, std::size_t n, std::u16string& out) {
  out.clear();
  // Each byte yields at most one UTF-16 unit (a four-byte sequence gives two), so reserving n
  // units avoids reallocation.
  out.reserve(n);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  bool wellFormed = true;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char lead = s[i];
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // The lead byte fixes the sequence length and the range of the second
    // byte; that range is what rules out overlong forms, encoded surrogates
    // and code points above U+10FFFF.
    std::size_t length = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    char32_t cp = 0;
    // C0 and C1 are excluded because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
      // E0 needs a second byte of A0 or above, which rules out overlong forms. ED stops at 9F, so
      // U+D800..U+DFFF cannot be encoded.
      if (lead == 0xE0) secondLow = 0xA0;
      if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
      // F0 needs 90 or above, which rules out overlong four-byte forms. F4 stops at 8F, which caps
      // the result at U+10FFFF.
      if (lead == 0xF0) secondLow = 0x90;
      if (lead == 0xF4) secondHigh = 0x8F;
    }
    std::size_t consumed = 1;
    // Any other lead byte, including a stray continuation byte or F5..FF, leaves length 0. It is
    // replaced at once and consumes one byte.
    bool complete = length != 0;
    for (std::size_t k = 1; complete && k < length; ++k) {
      const unsigned char low = k == 1 ? secondLow : 0x80;
      const unsigned char high = k == 1 ? secondHigh : 0xBF;
      // The loop also stops at the end of the input, so a truncated sequence ends in a single
      // replacement.
      if (i + k >= n || s[i + k] < low || s[i + k] > high) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (s[i + k] & 0x3F);
      ++consumed;
    }
    if (complete) {
      appendUtf16(cp, out);
    } else {
      // One replacement for the lead byte and the continuation bytes that
      // fitted; decoding resumes at the first byte that did not.
      out.push_back(static_cast<char16_t>(kReplacement));
      wellFormed = false;
    }
    // Example: E2 82 41 gives U+FFFD for E2 82, then 41 decodes as 'A'.
    i += consumed;
  }
  return wellFormed;
}

}  // namespace utf
}  // namespace QUASTEL_NS
