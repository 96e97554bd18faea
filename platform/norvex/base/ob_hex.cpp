/*
 * Converts octets to and from hex text, two digits per octet, reading either case and writing
 * lowercase.
 */
#include "norvex/base/ob_hex.h"

namespace {

// Maps one hex digit of either case to 0..15; -1 marks any other character, which the decoder
// rejects.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool OBHexDecode(const char* text, size_t length, std::vector<unsigned char>& bytes) {
  if (length % 2 != 0) return false;
  std::vector<unsigned char> decoded(length / 2);
  for (size_t i = 0; i < decoded.size(); ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // Example: "7F" gives 7 * 16 + 15 = 127.
    decoded[i] = static_cast<unsigned char>(high * 16 + low);
  }
  // The result is swapped in only after every pair has decoded, so a failed decode leaves the
  // caller's vector as it was.
  bytes.swap(decoded);
  return true;
}

std::string OBHexEncode(const unsigned char* bytes, size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text(length * 2, '0');
  for (size_t i = 0; i < length; ++i) {
    // High nibble first: the octet 0x3c becomes "3c".
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return text;
}
