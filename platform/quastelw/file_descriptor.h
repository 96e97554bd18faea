// FileDescriptor: owns a file descriptor and closes it. Internal to the base
// library's file code.
#ifndef QUASTELW_FILE_DESCRIPTOR_H
#define QUASTELW_FILE_DESCRIPTOR_H

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "quastelw/namespace.h"

namespace QUASTEL_NS {
namespace detail {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) noexcept : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~FileDescriptor() { reset(); }
  int get() const noexcept { return fd_; }
  // Closes now so that a failing close (e.g. a delayed write error) is seen.
  bool close() noexcept {
    const int fd = std::exchange(fd_, -1);
    return fd >= 0 && ::close(fd) == 0;
  }

 private:
  // Keeps errno: it still tells the caller why the work on the file failed.
  void reset() noexcept {
    if (fd_ >= 0) {
      const int cause = errno;
      ::close(fd_);
      errno = cause;
    }
    fd_ = -1;
  }
  int fd_;
};

}  // namespace detail
}  // namespace QUASTEL_NS

#endif  // QUASTELW_FILE_DESCRIPTOR_H
