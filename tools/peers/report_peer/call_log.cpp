#include "call_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace report_peer {

CallLine::CallLine(std::string operation) : operation_(std::move(operation)), text_(operation_) {}

void CallLine::append_hex(const unsigned char* data, std::size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  text_.reserve(text_.size() + 2 * length);
  for (std::size_t i = 0; i < length; ++i) {
    text_.push_back(kDigits[data[i] >> 4]);
    text_.push_back(kDigits[data[i] & 0x0f]);
  }
}

CallLine& CallLine::bytes(const char* name, const unsigned char* data, std::size_t length) {
  text_ += ' ';
  text_ += name;
  text_ += '=';
  append_hex(data, length);
  return *this;
}

CallLine& CallLine::number(const char* name, std::uint64_t value) {
  text_ += ' ';
  text_ += name;
  text_ += '=';
  text_ += std::to_string(value);
  return *this;
}

CallLine& CallLine::flag(const char* name, bool value) {
  text_ += ' ';
  text_ += name;
  text_ += value ? "=true" : "=false";
  return *this;
}

CallLine& CallLine::begin_list(const char* name, std::size_t count) {
  text_ += ' ';
  text_ += name;
  text_ += "=[" + std::to_string(count) + "]";
  list_items_ = 0;
  return *this;
}

CallLine& CallLine::list_item(const unsigned char* data, std::size_t length) {
  if (list_items_++ > 0) text_ += ',';
  append_hex(data, length);
  return *this;
}

namespace {

// Owns a descriptor until it is handed on.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// What a file that is not a regular file is, for the refusal.
const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Refuses a log that is not a regular file of this process's own user, or
// that has another name besides: a hard link shares the file, so truncating
// and narrowing the log would empty and narrow that other file too (as root,
// any file of root's on the same file system).
void RefuseUnlessOwnRegularFile(const std::string& path, const struct stat& status) {
  const std::string refused = "refused the call log " + path + ": it is ";
  if (!S_ISREG(status.st_mode)) {
    throw std::runtime_error(refused + KindOf(status.st_mode) + ", and the log must be a regular file");
  }
  if (status.st_uid != ::geteuid()) {
    throw std::runtime_error(refused + "owned by another user (uid " + std::to_string(status.st_uid) +
                             "), and the log must be the peer's own");
  }
  if (status.st_nlink > 1) {
    throw std::runtime_error(refused + "a file with " + std::to_string(status.st_nlink) +
                             " links, and the log must be a file of its own");
  }
}

// Opens the log for writing, readable by its owner only: it holds every
// call's bytes, logon tokens and passwords included. Only a regular file of
// the peer's own user with a single link is taken: a symbolic link is not
// followed, and a device or FIFO (/dev/null given as the log, say), a file
// another user made first in a shared folder (who could go on reading it
// after the mode changes), or a second hard link of a file, is refused before
// it is truncated or its mode is changed, as the peer often runs as root. A
// file that was there is truncated and narrowed to that mode; the mode is set
// on the file opened, never through its name again. Opening does not wait for
// a FIFO's reader.
std::FILE* OpenPrivate(const std::string& path) {
  Descriptor log(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
  struct stat status {};
  if (log.get() < 0) {
    const int error = errno;
    if (::lstat(path.c_str(), &status) == 0) RefuseUnlessOwnRegularFile(path, status);
    throw std::runtime_error("cannot create the call log " + path + ": " + std::strerror(error));
  }
  if (::fstat(log.get(), &status) != 0) {
    throw std::runtime_error("cannot examine the call log " + path + ": " + std::strerror(errno));
  }
  RefuseUnlessOwnRegularFile(path, status);
  const int flags = ::fcntl(log.get(), F_GETFL);
  if (::ftruncate(log.get(), 0) != 0 || ::fchmod(log.get(), 0600) != 0 || flags < 0 ||
      ::fcntl(log.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    throw std::runtime_error("cannot prepare the call log " + path + ": " + std::strerror(errno));
  }
  std::FILE* file = ::fdopen(log.get(), "w");
  if (file == nullptr) throw std::runtime_error("cannot open the call log " + path + ": " + std::strerror(errno));
  log.release();
  return file;
}

}  // namespace

CallLog::CallLog(const std::string& path) : file_(OpenPrivate(path)) {}

void CallLog::write(const CallLine& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::fwrite(line.text().data(), 1, line.text().size(), file_.get());
  std::fputc('\n', file_.get());
  std::fflush(file_.get());
}

}  // namespace report_peer
