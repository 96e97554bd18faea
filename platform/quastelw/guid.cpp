/*
 * Parses, formats and randomly makes 16-byte identifiers. parse checks the 36-character text
 * position by position into a local array and stores bytes_ and valid_ only once every character
 * passes. formatText writes upper-case hex with a hyphen before bytes 4, 6, 8 and 10, which puts
 * them at text positions 8, 13, 18 and 23, the ones isHyphenPosition expects, so formatted text
 * parses back.
 */
#include "quastelw/guid.h"

#include <openssl/rand.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace QUASTEL_NS {
namespace {

constexpr std::size_t kTextLength = 36;

bool isHyphenPosition(std::size_t i) noexcept { return i == 8 || i == 13 || i == 18 || i == 23; }

template <class Char>
int hexValue(Char c) noexcept {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  // -1 marks a character that is no hex digit; parse rejects the whole text on it.
  return -1;
}

std::string formatText(const SGUID::Bytes& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(kTextLength);
  for (std::size_t b = 0; b < bytes.size(); ++b) {
    if (b == 4 || b == 6 || b == 8 || b == 10) text += '-';
    text += kDigits[bytes[b] >> 4];
    text += kDigits[bytes[b] & 0x0F];
  }
  return text;
}

}  // namespace

template <class Char>
void SGUID::parse(const Char* text, std::size_t length) noexcept {
  // Reset first, so any rejected text leaves isValid() false and the bytes zeroed.
  valid_ = false;
  bytes_.fill(0);
  if (!text || length != kTextLength) return;
  Bytes parsed{};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < kTextLength; ++i) {
    if (isHyphenPosition(i)) {
      if (text[i] != '-') return;
      continue;
    }
    const int value = hexValue(text[i]);
    if (value < 0) return;
    // Even nibbles fill a byte's high half, odd ones its low half: "3F" gives 0x30, then 0x3F.
    parsed[nibble / 2] = static_cast<uint8_t>(parsed[nibble / 2] | (nibble % 2 ? value : value << 4));
    ++nibble;
  }
  bytes_ = parsed;
  valid_ = true;
}

SGUID::SGUID(const SWCharString& text) noexcept { parse(text.c_str(), text.length()); }

// A null pointer gets length 0, which parse rejects as the wrong length.
SGUID::SGUID(const char* text) noexcept { parse(text, text ? std::strlen(text) : 0); }

SGUID SGUID::create() {
  SGUID guid;
  if (RAND_bytes(guid.bytes_.data(), static_cast<int>(guid.bytes_.size())) != 1) {
    throw std::runtime_error("no random bytes for a new GUID");
  }
  // Forces the high nibble of byte 6 to 4 and the top two bits of byte 8 to binary 10.
  guid.bytes_[6] = static_cast<uint8_t>((guid.bytes_[6] & 0x0F) | 0x40);  // version 4
  guid.bytes_[8] = static_cast<uint8_t>((guid.bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return guid;
}

SWCharString SGUID::toString() const {
  const std::string text = formatText(bytes_);
  // Widening each char to char16_t is exact, as formatText emits only hex digits and hyphens.
  return SWCharString(std::u16string(text.begin(), text.end()));
}

zq_utf8string SGUID::toUTF8String() const { return zq_utf8string(formatText(bytes_)); }

}  // namespace QUASTEL_NS
