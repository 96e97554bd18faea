/*
 * Wraps a std::u16string and converts to and from UTF-8 through the zq_utf codec.
 */
#include "quastelw/swcharstring.h"

#include <cstring>

#include "talvoc/utf_codec.h"

namespace QUASTEL_NS {

SWCharString::SWCharString(const char16_t* text) {
  if (text) text_ = text;
}

SWCharString::SWCharString(const char16_t* text, std::size_t length) {
  if (text) text_.assign(text, length);
}

std::size_t SWCharString::getNBytesForUTF8() const noexcept {
  return zq_utf::utf8Length(text_.data(), text_.size());
}

void SWCharString::toUTF8(char* buffer) const noexcept { zq_utf::writeUtf8(text_.data(), text_.size(), buffer); }

zq_utf8string SWCharString::toUTF8String() const {
  // The buffer is sized from getNBytesForUTF8 first, because toUTF8 writes exactly that many bytes
  // and adds no NUL.
  zq_utf8string out(getNBytesForUTF8(), '\0');
  toUTF8(out.data());
  return out;
}

bool SWCharString::fromUTF8(const char* utf8) { return fromUTF8(utf8, utf8 ? std::strlen(utf8) : 0); }

bool SWCharString::fromUTF8(const char* utf8, std::size_t nbytes) {
  // A null pointer empties the string and reports success.
  if (!utf8) {
    text_.clear();
    return true;
  }
  return zq_utf::decodeUtf8(utf8, nbytes, text_);
}

SWCharString SWCharString::fromUTF8String(const zq_utf8string& utf8) {
  SWCharString out;
  // The explicit length keeps embedded NULs. The decode result is dropped, so ill-formed input
  // reports no error here.
  out.fromUTF8(utf8.data(), utf8.length());
  return out;
}

// The system code page is UTF-8 on this platform.
bool SWCharString::copyFrom(const char* narrow) { return fromUTF8(narrow); }

SWCharString SWCharString::substr(std::size_t from, std::size_t count) const {
  // A start at or past the end gives an empty string instead of the std::out_of_range that
  // u16string::substr throws; for example, substr(5) on a 3-unit text.
  if (from >= text_.size()) return SWCharString();
  return SWCharString(text_.substr(from, count));
}

SWCharString SWCharString::after(std::size_t pos) const {
  // Checking npos first stops pos + 1 from wrapping to 0, which would return the whole text after
  // a failed find.
  if (pos == npos) return SWCharString();
  return substr(pos + 1);
}

}  // namespace QUASTEL_NS
