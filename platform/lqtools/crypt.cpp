#include "lqtools/crypt.h"

#include <string.h>

#include "lqtools/log.h"
#include "quastelw/scrambler.h"
#include "quastelw/swcharstring.h"

namespace {

// Overwrites a wide plaintext before its memory is given back. The text is
// not a const object, only reached through a const accessor.
void wipe(const QUASTEL_NS::SWCharString& text) {
  if (text.length() != 0)
    explicit_bzero(const_cast<char16_t*>(text.c_str()), text.length() * sizeof(char16_t));
}

}  // namespace

bool decrypt(zq_utf8string& text) {
  const QUASTEL_NS::SWCharString encrypted = QUASTEL_NS::SWCharString::fromUTF8String(text);
  QUASTEL_NS::SWCharString clear;
  if (!QUASTEL_NS::SScrambler::DecryptPasswordDB(encrypted, clear)) {
    PXLogError(
        lqtools::kLogLevelStandard, "decrypt",
        "the password could not be decrypted: it is not in the encrypted form, no key is set, or the key "
        "does not match");
    return false;
  }
  // The clear form is shorter than the encrypted one, so this reuses the
  // caller's buffer and leaves no copy of the password behind.
  text.resize(clear.getNBytesForUTF8());
  clear.toUTF8(text.data());
  wipe(clear);
  return true;
}
