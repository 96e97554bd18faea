// Reading a file that a setting names. The file is outside input: it may be a
// FIFO nobody writes to, a device that never ends, or far larger than any
// setting. It is opened without blocking, read only when it is a regular file,
// and never beyond a cap.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "settings/settings.h"

namespace tessaran::settings {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void Fail(const char* name, const std::string& path, const std::string& why) {
  // The path is the setting's value: a file name, never the secret itself.
  throw SettingError(name, MalformedMessage(name, path, why));
}

}  // namespace

void ReadFile(const char* name, const std::string& path, std::size_t maxBytes, std::string& content,
              bool secret) {
  content.clear();
  // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) Fail(name, path, std::string("a readable file (") + std::strerror(errno) + ")");
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) Fail(name, path, "a regular file");
  if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > maxBytes) {
    Fail(name, path, "a file of at most " + std::to_string(maxBytes) + " bytes");
  }
  // One buffer, sized once: a secret is never copied into a second one. One
  // byte more than the cap shows a file that grew after fstat.
  std::string buffer(maxBytes + 1, '\0');
  std::size_t length = 0;
  for (;;) {
    const ssize_t n = ::read(file.get(), &buffer[length], buffer.size() - length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      if (secret) Wipe(buffer);
      Fail(name, path, std::string("a readable file (") + std::strerror(error) + ")");
    }
    if (n == 0) break;
    length += static_cast<std::size_t>(n);
    if (length > maxBytes) {
      if (secret) Wipe(buffer);
      Fail(name, path, "a file of at most " + std::to_string(maxBytes) + " bytes");
    }
  }
  // Shrinking in place keeps the same storage, so nothing is left behind in a
  // freed buffer; the bytes past the end are wiped first.
  if (secret) explicit_bzero(&buffer[length], buffer.size() - length);
  buffer.resize(length);
  content.swap(buffer);
}

}  // namespace tessaran::settings
