// The server's temporary directory as the library uses it, and the private
// directories the library makes in it.
//
// ServerTempDirectory() asks the framework's temporary-files service once per
// process (a failure is retried on the next call) and ends the path in one
// '/'. NewSessionTempDirectory(logonKey) makes a directory of its own for
// each call: logon key, thread id, process id and a process-wide counter, so
// two objects never share one. Both throw std::runtime_error on failure.
#ifndef TESSARAN_UNIVERSE_QUERY_SESSION_TEMP_DIR_H
#define TESSARAN_UNIVERSE_QUERY_SESSION_TEMP_DIR_H

#include "quastelw/swcharstring.h"
#include "talvoc/zq_utf8string.h"

QUASTEL_NS::SWCharString ServerTempDirectory();
// The new directory's path, without a trailing '/'.
QUASTEL_NS::SWCharString NewSessionTempDirectory(const zq_utf8string& logonKey);

// A new directory of its own under `base` (made with every missing level),
// named like the session directories; the path without a trailing '/'.
QUASTEL_NS::SWCharString NewPrivateDirectory(const QUASTEL_NS::SWCharString& base, const zq_utf8string& logonKey);

namespace session_temp_dir_test {
// Forgets the computed server directory, as in a new process (tests).
void Forget();
}  // namespace session_temp_dir_test

#endif  // TESSARAN_UNIVERSE_QUERY_SESSION_TEMP_DIR_H
