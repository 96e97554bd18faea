// SScrambler: the one place stored secrets are encrypted and decrypted.
//
// Stored form: "enc1:" + base64(nonce || ciphertext || tag), where the cipher
// is AES-256-GCM over the UTF-8 form of the secret, the nonce is 12 random
// bytes per encryption and the tag is 16 bytes; the "enc1:" prefix is
// authenticated with it.
//
// The 256-bit key is never part of the program. It is, in this order:
//  1. the key set with SetKeyHex (hosts that hold the key themselves, tests);
//  2. the environment variable TESSARAN_SECRET_KEY: 64 hexadecimal digits;
//  3. the file named by TESSARAN_SECRET_KEY_FILE, holding those 64 digits
//     (surrounding white space ignored).
// The first of these that is set decides; when it is malformed, or when none
// is set, every operation fails. The key is read afresh on each call, so a
// rotated key file takes effect at once.
//
// Both operations return false and leave `out` untouched on any failure: no
// key, a missing prefix, bad base64, a wrong key or altered text (the tag
// does not verify), or a secret that is not well-formed UTF-16. Key and
// plaintext scratch buffers are wiped before they are freed.
#ifndef QUASTELW_SCRAMBLER_H
#define QUASTELW_SCRAMBLER_H

#include "quastelw/namespace.h"
#include "quastelw/swcharstring.h"

namespace QUASTEL_NS {

class SScrambler {
 public:
  static bool DecryptPasswordDB(const SWCharString& in, SWCharString& out);
  static bool EncryptPasswordDB(const SWCharString& in, SWCharString& out);

  // Sets the process key from 64 hexadecimal digits; null clears it, so the
  // environment settings apply again. False, nothing changed, when malformed.
  static bool SetKeyHex(const char* hex);
};

}  // namespace QUASTEL_NS

#endif  // QUASTELW_SCRAMBLER_H
