// Whole-file writes in place, for a file that a rename cannot replace
// without parting it from its other links, its owner or its attributes.
#include "quastelw/in_place_write.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "quastelw/out_of_memory.h"
#include "quastelw/tracer.h"
#include "quastelw/whole_file_io.h"

namespace QUASTEL_NS {
namespace detail {
namespace {

// The file's path as the system names its open folder, for a report.
std::string pathOf(const FileInPlace& target) {
  const std::string folder = "/proc/self/fd/" + std::to_string(target.folder);
  char path[PATH_MAX];
  const ssize_t n = ::readlink(folder.c_str(), path, sizeof path);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) return target.name;
  return std::string(path, static_cast<std::size_t>(n)) + "/" + target.name;
}

// Reports the failure that errno tells, keeping errno for the caller.
// Written whatever the tracing level: a file that may hold neither its old
// content nor its new one must not go unnoticed.
FileReplacement possiblyDamaged(const FileInPlace& target) {
  const int cause = errno;
  AnswerOutOfMemory(false, [&] {
    STraceObj(0, __FILE__, __LINE__, 0)(
        "possibly damaged: %1: writing it in place failed (%2) and its old content could not be put back",
        STraceParameter(pathOf(target).c_str()),
        STraceParameter(std::error_code(cause, std::generic_category()).message().c_str()));
    return true;
  });
  errno = cause;
  return FileReplacement::NotWritten;
}

// The old content that the new bytes overwrite, as far as it is kept.
struct OldContent {
  std::string kept;  // its first bytes, as many as the new ones overwrite (none when it is unreadable)
  off_t length;      // its length
  bool endsEarly;    // it ended before the length its status gave
};

// Reads the old bytes that `length` new ones overwrite. A read that meets the
// end of the file early ends the old content there: the file is one whose
// status gives a length that says nothing of its content (a kernel attribute
// file), or another writer shortened it meanwhile. False, with errno telling
// why, when it cannot be read or kept (ENOMEM).
bool readOldContent(const FileInPlace& target, std::size_t length, OldContent& old) {
  old.length = target.oldSize;
  old.endsEarly = false;
  if (!target.readable) return true;
  const std::size_t wanted = std::min(length, static_cast<std::size_t>(target.oldSize));
  if (!AnswerOutOfMemory(false, [&] { return ReadBytesAt(target.file.get(), old.kept, wanted, 0); })) {
    return false;
  }
  if (old.kept.size() < wanted) {
    old.length = static_cast<off_t>(old.kept.size());
    old.endsEarly = true;
  }
  return true;
}

}  // namespace

FileReplacement WriteInPlace(const FileInPlace& target, const void* bytes, std::size_t length) {
  const int fd = target.file.get();
  const auto* const content = static_cast<const unsigned char*>(bytes);
  const off_t newSize = static_cast<off_t>(length);
  if (newSize < 0) {
    errno = EFBIG;
    return FileReplacement::NotWritten;
  }
  // The old bytes that the new ones overwrite, to be put back after a
  // failure. A file the process may write but not read is written without
  // them, as writing in place always wrote it.
  OldContent old;
  if (!readOldContent(target, length, old)) return FileReplacement::NotWritten;
  const std::size_t overwritten = std::min(length, static_cast<std::size_t>(old.length));

  // Puts back the first `changed` old bytes and the old length; the
  // failure's errno stays for the caller.
  const auto failed = [&](std::size_t changed) {
    const int cause = errno;
    const bool putBack =
        (changed == 0 || (target.readable && WriteEveryByteAt(fd, old.kept.data(), changed, 0))) &&
        ::ftruncate(fd, old.length) == 0 && (changed == 0 || ::fsync(fd) == 0);
    errno = cause;
    return putBack ? FileReplacement::NotWritten : possiblyDamaged(target);
  };

  if (length != 0) {
    int reserved;
    do {
      reserved = ::fallocate(fd, 0, 0, newSize);
    } while (reserved != 0 && errno == EINTR);
    // A file system that cannot reserve (EOPNOTSUPP, e.g. some network
    // mounts) still takes the new space before an old byte changes, below.
    if (reserved != 0 && errno != EOPNOTSUPP && errno != ENOSYS) return failed(0);
  }
  std::size_t written = 0;
  if (old.endsEarly) {
    // One write from the start: a kernel attribute file takes each write as
    // a whole new value, wherever it is written.
    if (!WriteEveryByteAt(fd, content, length, 0, &written)) return failed(std::min(written, overwritten));
  } else {
    if (!WriteEveryByteAt(fd, content + overwritten, length - overwritten, static_cast<off_t>(overwritten))) {
      return failed(0);
    }
    if (!WriteEveryByteAt(fd, content, overwritten, 0, &written)) return failed(written);
  }
  // The file ends where the new content ends. Where that cuts off no old
  // byte (only what another writer appended meanwhile), it is cut before the
  // flush; otherwise only once the new content is flushed, as the bytes cut
  // off are not kept.
  const bool shortens = newSize < old.length;
  if (!shortens && ::ftruncate(fd, newSize) != 0) return failed(overwritten);
  if (::fsync(fd) != 0) return failed(overwritten);
  if (shortens) {
    if (::ftruncate(fd, newSize) != 0) return failed(overwritten);
    if (::fsync(fd) != 0) return possiblyDamaged(target);
  }
  // A failing close can mean written data was lost.
  return target.file.close() ? FileReplacement::Replaced : possiblyDamaged(target);
}

}  // namespace detail
}  // namespace QUASTEL_NS
