// The key that names a logon in directory names: a digest of the part of the
// logon token after its last '@' (the whole token when it has none), so the
// name identifies the logon without showing any of the token.
#ifndef TESSARAN_UNIVERSE_QUERY_LOGON_KEY_H
#define TESSARAN_UNIVERSE_QUERY_LOGON_KEY_H

#include "talvoc/zq_utf8string.h"

// 16 lower-case hexadecimal digits.
zq_utf8string LogonKey(const char* logonToken);

#endif  // TESSARAN_UNIVERSE_QUERY_LOGON_KEY_H
