/*
 * Decodes UTF-8 bytes into UTF-16, replacing each malformed sequence with U+FFFD instead of
 * failing. A second overload accepts a zero-terminated or null text.
 */
#include "com/detail/utf16.h"

#include <cstring>

namespace com::detail {

std::u16string Utf8ToUtf16(const char* text, std::size_t length) {
  std::u16string out;
  // The output never has more units than the input has bytes: a four-byte sequence yields two
  // units.
  out.reserve(length);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < length) {
    const unsigned char lead = bytes[i];
    char32_t cp = 0;
    std::size_t extra = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F, extra = 1, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F, extra = 2, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07, extra = 3, minimum = 0x10000;
    } else {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    std::size_t used = 1;
    bool valid = true;
    for (; used <= extra; ++used) {
      // On a bad continuation byte, used counts only the lead and the good bytes, so that byte is
      // re-read as a new lead. For example, E2 82 41 gives U+FFFD then 'A'.
      if (i + used >= length || (bytes[i + used] & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (bytes[i + used] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    if (!valid || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(u'\uFFFD');
      i += used;
      continue;
    }
    i += used;
    if (cp >= 0x10000) {
      // For example, U+1F600 minus 0x10000 is 0xF600, which gives the high unit 0xD83D and the low
      // unit 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(const char* text) {
  return text == nullptr ? std::u16string() : Utf8ToUtf16(text, std::strlen(text));
}

}  // namespace com::detail
