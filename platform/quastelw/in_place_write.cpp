// Whole-file writes in place, for a file that a rename cannot replace
// without parting it from its other links, its owner or its attributes.
#include "quastelw/in_place_write.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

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
  STraceObj(0, __FILE__, __LINE__, 0)(
      "possibly damaged: %1: writing it in place failed (%2) and its old content could not be put back",
      STraceParameter(pathOf(target).c_str()),
      STraceParameter(std::error_code(cause, std::generic_category()).message().c_str()));
  errno = cause;
  return FileReplacement::NotWritten;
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
  const std::size_t overwritten = std::min(length, static_cast<std::size_t>(target.oldSize));
  // The old bytes that the new ones overwrite, to be put back after a
  // failure. A file the process may write but not read is written without
  // them, as writing in place always wrote it.
  std::string kept;
  if (target.readable && !ReadEveryByteAt(fd, kept, overwritten, 0)) return FileReplacement::NotWritten;

  // Puts back the first `changed` old bytes and the old length; the
  // failure's errno stays for the caller.
  const auto failed = [&](std::size_t changed) {
    const int cause = errno;
    const bool putBack =
        (changed == 0 || (target.readable && WriteEveryByteAt(fd, kept.data(), changed, 0))) &&
        ::ftruncate(fd, target.oldSize) == 0 && (changed == 0 || ::fsync(fd) == 0);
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
  if (!WriteEveryByteAt(fd, content + overwritten, length - overwritten, static_cast<off_t>(overwritten))) {
    return failed(0);
  }
  std::size_t changed = 0;
  if (!WriteEveryByteAt(fd, content, overwritten, 0, &changed)) return failed(changed);
  if (::fsync(fd) != 0) return failed(overwritten);
  // Shortened last: the bytes cut off are not kept, so only a flushed new
  // content may lose them.
  if (newSize < target.oldSize) {
    if (::ftruncate(fd, newSize) != 0) return failed(overwritten);
    if (::fsync(fd) != 0) return possiblyDamaged(target);
  }
  // A failing close can mean written data was lost.
  return target.file.close() ? FileReplacement::Replaced : possiblyDamaged(target);
}

}  // namespace detail
}  // namespace QUASTEL_NS
