/*
 * Converts the UTF-8 text to the platform's wide string, runs the scrambler's database-password
 * routine, and converts the result back to UTF-8.
 */
#include "sdk/repository/secret_text.h"

#include "quastelw/scrambler.h"
#include "quastelw/swcharstring.h"

namespace sdk {

std::optional<std::string> EncryptSecret(const std::string& plain) {
  QUASTEL_NS::SWCharString cipher;
  // A failed scrambler call gives an empty result rather than an exception.
  if (!QUASTEL_NS::SScrambler::EncryptPasswordDB(
          QUASTEL_NS::SWCharString::fromUTF8String(zq_utf8string(plain)), cipher)) {
    return std::nullopt;
  }
  return cipher.toUTF8String().str();
}

std::optional<std::string> DecryptSecret(const std::string& cipher) {
  QUASTEL_NS::SWCharString plain;
  if (!QUASTEL_NS::SScrambler::DecryptPasswordDB(QUASTEL_NS::SWCharString::fromUTF8String(cipher), plain)) {
    return std::nullopt;
  }
  return plain.toUTF8String().str();
}

}  // namespace sdk
