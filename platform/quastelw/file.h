// Files and directories, named by wide paths.
//
// Paths are converted to the file system's UTF-8 names; a path holding an
// unpaired surrogate or a NUL names no file, and every operation on it fails.
// Operations report failure by returning false; none throws.
#ifndef QUASTELW_FILE_H
#define QUASTELW_FILE_H

#include <cstdint>
#include <string>

#include "quastelw/namespace.h"
#include "quastelw/swcharstring.h"

namespace QUASTEL_NS {

class SFile {
 public:
  // Mode a new directory asks for; the process umask narrows it, as for mkdir.
  static constexpr uint32_t defaultPermissions = 0777;

  // The whole content of a regular file.
  static bool readAll(const SWCharString& path, std::string& bytes);
  // Creates or truncates the file (mode 0666 narrowed by the umask) and
  // writes every byte.
  static bool writeAll(const SWCharString& path, const std::string& bytes);
};

class SFileSys {
 public:
  // Whether a file or directory exists there (symbolic links followed).
  static bool exists(const SWCharString& path);
  static bool isDirectory(const SWCharString& path);
  // Creates one directory level; true when the directory exists afterwards
  // (made now, or made before, e.g. by another thread since the caller's
  // exists() test).
  static bool makeDirectory(const SWCharString& path, uint32_t permissions = SFile::defaultPermissions);
  // Creates every missing level of the path.
  static bool makeDirectories(const SWCharString& path, uint32_t permissions = SFile::defaultPermissions);
  // Removes a file or an empty directory.
  static bool remove(const SWCharString& path);
  // The directory for temporary files: $TMPDIR when set, else "/tmp"; no
  // trailing separator added.
  static SWCharString tempDirectory();
};

// Appends `slash` unless `dir` already ends in a separator ('/' or '\\'). An
// empty text stays empty, so it never turns into the root directory.
void AppendSlashToDir(SWCharString& dir, char16_t slash);

}  // namespace QUASTEL_NS

#endif  // QUASTELW_FILE_H
