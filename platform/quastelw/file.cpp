#include "quastelw/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "quastelw/ansistring.h"

namespace QUASTEL_NS {
namespace {

// The file system name of a wide path; false when it names no file.
bool nativePath(const SWCharString& path, std::string& native) {
  if (path.isEmpty() || path.find(u'\0') != SWCharString::npos) return false;
  SAnsiString narrow;
  if (!narrow.copyFrom(path)) return false;
  native = narrow.str();
  return true;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }
  // Closes now so that a failing close (e.g. a delayed write error) is seen.
  bool close() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool isDirectoryPath(const std::string& native) {
  struct stat info {};
  return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makeOneLevel(const std::string& native, uint32_t permissions) {
  if (::mkdir(native.c_str(), static_cast<mode_t>(permissions)) == 0) return true;
  return errno == EEXIST && isDirectoryPath(native);
}

}  // namespace

bool SFile::readAll(const SWCharString& path, std::string& bytes) {
  std::string native;
  if (!nativePath(path, native)) return false;
  FileDescriptor file(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return false;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::string content;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    content.append(chunk, static_cast<std::size_t>(n));
  }
  bytes = std::move(content);
  return true;
}

bool SFile::writeAll(const SWCharString& path, const std::string& bytes) {
  std::string native;
  return nativePath(path, native) && WriteWholeFile(native, bytes.data(), bytes.size());
}

bool WriteWholeFile(std::string native, const void* bytes, std::size_t length) {
  if (native.empty() || native.find('\0') != std::string::npos) return false;
  struct stat old {};
  const bool exists = ::stat(native.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists && !S_ISREG(old.st_mode)) {
    // A device or a pipe is no file to replace; a folder fails to open.
    FileDescriptor file(::open(native.c_str(), O_WRONLY | O_CLOEXEC));
    return file.get() >= 0 && WriteEveryByte(file.get(), bytes, length) && file.close();
  }
  if (exists) {
    // Through a symbolic link the file it names is the one replaced.
    std::unique_ptr<char, void (*)(void*)> real(::realpath(native.c_str(), nullptr), std::free);
    if (!real) return false;
    native = real.get();
  }
  const std::size_t slash = native.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : native.substr(0, slash);
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  if (name.empty()) return false;
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return false;
  return ReplaceFileIn(dir.get(), name, bytes, length,
                       exists ? static_cast<int32_t>(old.st_mode & 07777) : -1) == FileReplacement::Replaced;
}

FileReplacement ReplaceFileIn(int folder, const std::string& name, const void* bytes, std::size_t length,
                              int32_t permissions) {
  // Unique in the process and unlikely to meet another process's; never
  // derived from `name`, so a long name cannot make it too long.
  static std::atomic<unsigned long> counter{0};
  std::string temporary;
  FileDescriptor file(-1);
  for (int attempt = 0; attempt < 16 && file.get() < 0; ++attempt) {
    temporary = ".tessaran-write-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
    file = FileDescriptor(
        ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.get() < 0 && errno != EEXIST) break;
  }
  if (file.get() < 0) return FileReplacement::NotCreated;
  bool written = WriteEveryByte(file.get(), bytes, length);
  if (written && permissions >= 0) written = ::fchmod(file.get(), static_cast<mode_t>(permissions)) == 0;
  written = written && ::fsync(file.get()) == 0;
  written = file.close() && written;
  if (!written || ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return FileReplacement::NotWritten;
  }
  // The rename itself lasts once the folder is flushed.
  ::fsync(folder);
  return FileReplacement::Replaced;
}

bool WriteEveryByte(int fd, const void* bytes, std::size_t length) {
  const unsigned char* const start = static_cast<const unsigned char*>(bytes);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd, start + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool SFileSys::exists(const SWCharString& path) {
  std::string native;
  struct stat info {};
  return nativePath(path, native) && ::stat(native.c_str(), &info) == 0;
}

bool SFileSys::isDirectory(const SWCharString& path) {
  std::string native;
  return nativePath(path, native) && isDirectoryPath(native);
}

bool SFileSys::makeDirectory(const SWCharString& path, uint32_t permissions) {
  std::string native;
  return nativePath(path, native) && makeOneLevel(native, permissions);
}

bool SFileSys::makeDirectories(const SWCharString& path, uint32_t permissions) {
  std::string native;
  if (!nativePath(path, native)) return false;
  // Each prefix that ends before a '/' is one level; the root needs no making.
  for (std::size_t slash = native.find('/', 1); slash != std::string::npos;
       slash = native.find('/', slash + 1)) {
    const std::string level = native.substr(0, slash);
    if (level.back() == '/') continue;  // "a//b": the empty level is the same directory
    if (!makeOneLevel(level, permissions)) return false;
  }
  return makeOneLevel(native, permissions);
}

bool SFileSys::remove(const SWCharString& path) {
  std::string native;
  return nativePath(path, native) && std::remove(native.c_str()) == 0;
}

SWCharString SFileSys::tempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  SWCharString out;
  if (!dir || !*dir || !out.copyFrom(dir)) out = SWCharString(u"/tmp");
  return out;
}

void AppendSlashToDir(SWCharString& dir, char16_t slash) {
  if (dir.isEmpty()) return;
  const char16_t last = dir[dir.length() - 1];
  if (last != u'/' && last != u'\\') dir += slash;
}

}  // namespace QUASTEL_NS
