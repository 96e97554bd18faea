// Files and directories, named by wide paths.
//
// Paths are converted to the file system's UTF-8 names; a path holding an
// unpaired surrogate or a NUL names no file, and every operation on it fails.
// Operations report failure by returning false (or a failed status); none
// throws, not even where memory runs out (errno ENOMEM).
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
  // Creates or replaces the file with `bytes` (WriteWholeFile).
  static bool writeAll(const SWCharString& path, const std::string& bytes);
};

// SFile::writeAll for a file system name (UTF-8 or not, as it stands). A
// regular file is written as ReplaceFileIn writes it. A symbolic link is
// written through, as open() writes through it: the file it names is
// replaced, or made when missing, and the link stays. A link is followed only
// where the kernel's link protection would follow it, whatever this machine
// sets: outside a sticky folder that anyone may write, or when it is the
// process's own link or its folder's owner's; another's is refused, and
// nothing is made or changed. What is not a regular file (a device, a pipe)
// cannot be replaced and is written as it stands.
bool WriteWholeFile(std::string path, const void* bytes, std::size_t length);

// How ReplaceFileIn ended. On failure errno tells why.
enum class FileReplacement {
  Replaced,    // the file holds the new content
  Refused,     // the process may not write what stands there (EACCES, EPERM, EROFS,
               // or ETXTBSY where a rename cannot replace it), or it is no regular file
  NotCreated,  // a missing file could not be made
  NotWritten,  // the write failed (a full disk, no descriptor left, the file size limit, ...)
};

// Writes `length` bytes as the whole content of the regular file `name` in
// the open folder `folder`, making it when missing; a symbolic link standing
// at `name` is refused, never followed. The file keeps what writing it in
// place would keep:
// - A file the process may not write (as open() for writing judges it) is
//   refused and left as it was.
// - Content longer than the process's file size limit fails (EFBIG) before
//   a byte is written.
// - The bytes go to a temporary file beside it, made 0600 and given the old
//   file's owner, group, extended attributes (access lists among them) and
//   mode before a byte is written (a new file gets 0666 narrowed by the
//   umask, as open() gives it), flushed and renamed over the old file. Until
//   then the old file is whole; on failure the temporary file is removed.
//   A running program's file, which the kernel lets nobody write in place,
//   is replaced so when it has one link, and refused otherwise.
// - Where a rename cannot keep the file as it was (it has other hard links,
//   its owner, group or an extended attribute cannot be given to a new file,
//   or the folder refuses a new file beside it), the file is written in
//   place: its new length is reserved first, the old bytes that the new ones
//   overwrite are kept and written back when a write fails part way, and it
//   ends where the new content ends (in_place_write.h). A file whose old
//   content could not be put back is reported (through the tracer, whatever
//   its level) as possibly damaged.
FileReplacement ReplaceFileIn(int folder, const std::string& name, const void* bytes, std::size_t length);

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
