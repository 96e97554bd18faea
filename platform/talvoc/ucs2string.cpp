#include "talvoc/ucs2string.h"

#include "talvoc/utf_codec.h"

ucs2string ucs2string::fromUtf8(const zq_utf8string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.length();
  std::u16string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n;) {
    const zq_utf::Utf8Step step = zq_utf::decodeUtf8Step(bytes + i, n - i);
    zq_utf::appendUtf16(step.codePoint, out);
    // A malformed sequence yields one U+FFFD per byte, so every byte of the
    // input is accounted for.
    i += step.wellFormed ? step.length : 1;
  }
  return ucs2string(std::move(out));
}

zq_utf8string ucs2string::toUtf8() const {
  std::string out(zq_utf::utf8Length(s_.data(), s_.size()), '\0');
  zq_utf::writeUtf8(s_.data(), s_.size(), &out[0]);
  return zq_utf8string(std::move(out));
}
