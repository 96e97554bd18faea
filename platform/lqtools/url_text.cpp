/*
 * Percent-encodes text one byte at a time: each byte outside the unreserved set becomes '%'
 * followed by two upper-case hex digits.
 */
#include "lqtools/url_text.h"

#include <string>

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

}  // namespace

zq_utf8string EscapeURL(const zq_utf8string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.length());
  for (const char c : text.str()) {
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte)) {
      escaped += c;
    } else {
      escaped += '%';
      // High nibble first, so byte 0x2F gives "%2F".
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xF];
    }
  }
  return zq_utf8string(std::move(escaped));
}
