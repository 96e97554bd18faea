/*
 * Moves whole byte ranges at fixed offsets with pread and PositionedWrite, so the descriptor's own
 * offset never moves; each loop retries after EINTR and carries on after short transfers until the
 * range is done, the file ends or a call fails.
 */
#include "quastelw/whole_file_io.h"

#include <unistd.h>

#include <cerrno>

namespace QUASTEL_NS {
namespace detail {

bool WriteEveryByteAt(int fd, const void* bytes, std::size_t length, off_t offset, std::size_t* done) {
  const auto* const start = static_cast<const unsigned char*>(bytes);
  std::size_t written = 0;
  bool whole = true;
  while (written < length) {
    const ssize_t n =
        PositionedWrite(fd, start + written, length - written, offset + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // a write that takes nothing would never end
      whole = false;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  // Set on failure too: writes of 4096 and then 1000 bytes followed by an error give 5096, which
  // tells the caller where the file's content stops being new.
  if (done != nullptr) *done = written;
  return whole;
}

bool ReadBytesAt(int fd, std::string& bytes, std::size_t length, off_t offset) {
  bytes.assign(length, '\0');
  std::size_t read = 0;
  while (read < length) {
    const ssize_t n = ::pread(fd, &bytes[read], length - read, offset + static_cast<off_t>(read));
    if (n < 0 && errno == EINTR) continue;
    // On failure `bytes` keeps its full zero-filled length, not just what was read.
    if (n < 0) return false;
    if (n == 0) break;  // the end of the file
    read += static_cast<std::size_t>(n);
  }
  bytes.resize(read);
  return true;
}

}  // namespace detail
}  // namespace QUASTEL_NS
