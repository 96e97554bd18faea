// Decrypting a password that the host passes in its encrypted form.
//
// The encrypted form and the key are the base library's (SScrambler: the key
// comes from the process's secret-key setting, never from the program). A
// password that the host passes in the clear is not accepted: it is not in
// the encrypted form.
#ifndef LQTOOLS_CRYPT_H
#define LQTOOLS_CRYPT_H

#include "talvoc/zq_utf8string.h"

// On success `text` holds the clear password (UTF-8) and the result is true;
// the caller wipes it when done. On failure (not in the encrypted form, no
// key, a wrong key, altered text) the result is false, `text` is left as it
// was, and an error record says so without the text.
bool decrypt(zq_utf8string& text);

#endif  // LQTOOLS_CRYPT_H
