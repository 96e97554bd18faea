/*
 * Converts between UTF-16 units and UTF-8 bytes in both directions, putting U+FFFD in place of
 * ill-formed input instead of failing. The UTF-16 side reads every code point through
 * nextCodePoint, so utf8Length and writeUtf8 count and write the same bytes for the same units,
 * and a caller can size a buffer with one and fill it with the other. The UTF-8 side decodes one
 * sequence per decodeUtf8Step; decodeUtf8 appends each result with appendUtf16 and moves on by the
 * step's length. No state is kept between calls.
 */
#include "talvoc/utf_codec.h"

namespace zq_utf {
namespace {

bool isHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// Reads the code point at text[i], advancing i; an unpaired surrogate reads
// as U+FFFD.
char32_t nextCodePoint(const char16_t* text, std::size_t n, std::size_t& i) noexcept {
  const char16_t c = text[i++];
  if (isHighSurrogate(c)) {
    if (i < n && isLowSurrogate(text[i])) {
      const char16_t low = text[i++];
      // Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
    }
    // A high surrogate at the end or before a non-low unit; only the high unit is consumed, so the
    // next unit is read on its own.
    return kReplacement;
  }
  if (isLowSurrogate(c)) return kReplacement;
  return c;
}

std::size_t encodedLength(char32_t cp) noexcept {
  // Chooses the length by code point range alone; everything from 0x10000 up counts as four bytes.
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

}  // namespace

std::size_t utf8Length(const char16_t* text, std::size_t n) noexcept {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < n;) bytes += encodedLength(nextCodePoint(text, n, i));
  return bytes;
}

std::size_t encodeUtf8(char32_t cp, char* out) noexcept {
  switch (encodedLength(cp)) {
    case 1:
      out[0] = static_cast<char>(cp);
      return 1;
    case 2:
      out[0] = static_cast<char>(0xC0 | (cp >> 6));
      out[1] = static_cast<char>(0x80 | (cp & 0x3F));
      return 2;
    case 3:
      out[0] = static_cast<char>(0xE0 | (cp >> 12));
      out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (cp & 0x3F));
      return 3;
    default:
      out[0] = static_cast<char>(0xF0 | (cp >> 18));
      out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[3] = static_cast<char>(0x80 | (cp & 0x3F));
      return 4;
  }
}

void writeUtf8(const char16_t* text, std::size_t n, char* out) noexcept {
  // Reads the units through nextCodePoint just as utf8Length does, so it writes exactly the byte
  // count that call gave.
  for (std::size_t i = 0; i < n;) out += encodeUtf8(nextCodePoint(text, n, i), out);
}

bool isWellFormedUtf16(const char16_t* text, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    if (isHighSurrogate(text[i])) {
      // A high surrogate is well formed only with a low one right after it; the pair is then
      // skipped as one.
      if (i + 1 >= n || !isLowSurrogate(text[i + 1])) return false;
      ++i;
    } else if (isLowSurrogate(text[i])) {
      return false;
    }
  }
  return true;
}

Utf8Step decodeUtf8Step(const unsigned char* bytes, std::size_t available) noexcept {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return {lead, 1, true};
  // The lead byte fixes the sequence length and the range of the second
  // byte; that range is what rules out overlong forms, encoded surrogates
  // and code points above U+10FFFF.
  std::size_t length = 0;
  unsigned char secondLow = 0x80, secondHigh = 0xBF;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    // Example: ED A0 80 would encode U+D800, but A0 is above the 0x9F limit, so it gives U+FFFD
    // with length 1.
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  }
  // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF start no well-formed sequence and are one-byte
  // subparts.
  if (length == 0) return {kReplacement, 1, false};
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char low = k == 1 ? secondLow : 0x80;
    const unsigned char high = k == 1 ? secondHigh : 0xBF;
    // The lead byte and the continuation bytes that fitted make one subpart.
    if (k >= available || bytes[k] < low || bytes[k] > high) return {kReplacement, k, false};
    cp = (cp << 6) | (bytes[k] & 0x3F);
  }
  return {cp, length, true};
}

void appendUtf16(char32_t codePoint, std::u16string& out) {
  if (codePoint < 0x10000) {
    out.push_back(static_cast<char16_t>(codePoint));
  } else {
    codePoint -= 0x10000;
    // Example: U+1F600 less 0x10000 is 0xF600, giving 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 =
    // DE00.
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
  }
}

bool decodeUtf8(const char* bytes, std::size_t n, std::u16string& out) {
  out.clear();
  out.reserve(n);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  bool wellFormed = true;
  for (std::size_t i = 0; i < n;) {
    const Utf8Step step = decodeUtf8Step(s + i, n - i);
    appendUtf16(step.codePoint, out);
    wellFormed = wellFormed && step.wellFormed;
    // Moves past the whole ill-formed subpart, so each subpart yields one U+FFFD.
    i += step.length;
  }
  return wellFormed;
}

}  // namespace zq_utf
