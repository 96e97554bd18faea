// Files and directories, named by wide paths.
//
// Paths are converted to the file system's UTF-8 names; a path holding an
// unpaired surrogate or a NUL names no file, and every operation on it fails.
// Operations report failure by returning false; none throws.
#ifndef QUASTELW_FILE_H
#define QUASTELW_FILE_H

#include <cstddef>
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
  // Creates or replaces the file with `bytes`. The bytes go to a temporary
  // file in the same folder, which is flushed and renamed over the old file
  // (ReplaceFileIn), so a write that fails (full disk, size limit) reports
  // failure and leaves the old file whole. A symbolic link is followed: the
  // file it names is replaced. A new file gets mode 0666 narrowed by the
  // umask, a replaced one keeps its permissions. What is not a regular file
  // (a device, a pipe) cannot be replaced and is written as it stands.
  static bool writeAll(const SWCharString& path, const std::string& bytes);
};

// SFile::writeAll for a file system name (UTF-8 or not, as it stands).
bool WriteWholeFile(std::string path, const void* bytes, std::size_t length);

// How ReplaceFileIn ended.
enum class FileReplacement { Replaced, NotCreated, NotWritten };

// Writes `length` bytes to a new temporary file in the open folder `folder`,
// flushes it and renames it over `name` in that folder (made when missing).
// `permissions`, when not negative, are given to the new file first (those
// of the file it replaces). Nothing replaces `name` until every byte is
// written and flushed: on failure what stood there is as it was, and the
// temporary file is removed. `name` is one entry of the folder; the caller
// decides what may stand there.
FileReplacement ReplaceFileIn(int folder, const std::string& name, const void* bytes, std::size_t length,
                              int32_t permissions);

// Writes every byte to the open descriptor, going on after interruptions;
// false on the first failed or empty write.
bool WriteEveryByte(int fd, const void* bytes, std::size_t length);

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
