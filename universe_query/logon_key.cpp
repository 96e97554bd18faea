/*
 * Hashes the part of a logon token after its last '@' with SHA-256 and writes the first 8 digest
 * bytes as 16 lower-case hexadecimal digits.
 */
#include "universe_query/logon_key.h"

#include <openssl/sha.h>

#include <cstring>
#include <string>

zq_utf8string LogonKey(const char* logonToken) {
  const std::string token = logonToken ? logonToken : "";
  const std::size_t at = token.rfind('@');
  const std::string part = at == std::string::npos ? token : token.substr(at + 1);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(part.data()), part.size(), digest);
  static const char kHex[] = "0123456789abcdef";
  std::string key;
  // Each byte gives two digits, high nibble first, so 0x3a gives "3a".
  for (int i = 0; i < 8; ++i) {
    key += kHex[digest[i] >> 4];
    key += kHex[digest[i] & 0x0F];
  }
  return key;
}
