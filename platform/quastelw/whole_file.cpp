// Whole-file writes (WriteWholeFile, ReplaceFileIn): the new content replaces
// the old only once it is written whole, and the file keeps what writing it in
// place kept: its mode, owner, group, extended attributes and other links,
// the refusal of a file the process may not write, and a symbolic link
// written through.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "quastelw/file.h"
#include "quastelw/file_descriptor.h"

namespace QUASTEL_NS {
namespace {

// As many links as the kernel follows in one path before it answers ELOOP.
constexpr int kMaxLinksFollowed = 40;

// Follows the symbolic links that end `path` as open() does, leaving in
// `path` what finally stands there or the missing name that a dangling link
// names. False when a link cannot be read or the links loop.
bool followFinalLinks(std::string& path) {
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISLNK(info.st_mode)) return true;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return false;
    const std::string named(target, static_cast<std::size_t>(n));
    // A relative target is read from the link's own folder. The folder part
    // stays as the kernel resolves it ("a/link/.." is the link target's parent).
    const std::size_t slash = path.rfind('/');
    path = named[0] == '/' || slash == std::string::npos ? named : path.substr(0, slash + 1) + named;
  }
  errno = ELOOP;
  return false;
}

bool isWriteRefusal(int error) { return error == EACCES || error == EPERM; }

// Writes every byte at `offset` onwards, going on after interruptions.
bool writeEveryByteAt(int fd, const unsigned char* bytes, std::size_t length, off_t offset) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pwrite(fd, bytes + done, length - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The names (each ending in NUL) or the value of one extended attribute of
// an open file: `read` is flistxattr or fgetxattr with its first arguments
// bound. A file system without extended attributes has none. False when they
// cannot be read.
template <class Read>
bool readAttributeBytes(Read read, std::string& bytes) {
  for (;;) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) {
      bytes.clear();
      return errno == ENOTSUP;
    }
    bytes.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t n = read(&bytes[0], bytes.size());
    if (n >= 0) {
      bytes.resize(static_cast<std::size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
  }
}

std::vector<std::string> attributeNames(const std::string& list) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = list.find('\0', start);
    names.push_back(list.substr(start, end - start));
    start = end == std::string::npos ? list.size() : end + 1;
  }
  return names;
}

// Gives the file `to` the extended attributes of `from` (access lists,
// security labels, users' own) and no others; false when one of them cannot
// be read or given.
bool copyExtendedAttributes(int from, int to) {
  std::string fromList, toList;
  if (!readAttributeBytes([from](char* out, std::size_t size) { return ::flistxattr(from, out, size); },
                          fromList) ||
      !readAttributeBytes([to](char* out, std::size_t size) { return ::flistxattr(to, out, size); },
                          toList)) {
    return false;
  }
  const std::vector<std::string> kept = attributeNames(fromList);
  for (const std::string& name : attributeNames(toList)) {
    if (std::find(kept.begin(), kept.end(), name) == kept.end() && ::fremovexattr(to, name.c_str()) != 0) {
      return false;
    }
  }
  for (const std::string& name : kept) {
    std::string value;
    const auto read = [from, &name](char* out, std::size_t size) {
      return ::fgetxattr(from, name.c_str(), out, size);
    };
    if (!readAttributeBytes(read, value) ||
        ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
      return false;
    }
  }
  return true;
}

// A new file beside the target, removed again unless it was renamed over it.
class TemporaryFile {
 public:
  explicit TemporaryFile(int folder) noexcept : folder_(folder) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
  }

  // Creates it exclusively with `mode` (which the umask narrows); errno tells
  // why when it fails.
  bool create(mode_t mode) {
    // Unique in the process and unlikely to meet another process's; never
    // derived from the target's name, so a long name cannot make it too long.
    static std::atomic<unsigned long> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string name =
          ".tessaran-write-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
      file_ = detail::FileDescriptor(
          ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
      if (file_.get() >= 0) {
        name_ = std::move(name);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }
  int fd() const noexcept { return file_.get(); }

  // Writes the content, flushes and closes it (a failing close can mean
  // written data was lost).
  bool fill(const void* bytes, std::size_t length) {
    const bool written = WriteEveryByte(file_.get(), bytes, length) && ::fsync(file_.get()) == 0;
    return file_.close() && written;
  }

  // Renames it over `target`; errno tells why when it fails.
  bool renameOver(const std::string& target) {
    if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0) return false;
    name_.clear();
    // The rename itself lasts once the folder is flushed.
    ::fsync(folder_);
    return true;
  }

 private:
  int folder_;
  std::string name_;
  detail::FileDescriptor file_;
};

// How a rename over an existing file ended.
enum class RenameOutcome { Renamed, Failed, CannotKeepTheFile };

// Replaces the regular file `name`, open as `file` and described by `old`,
// with a new file that gets the old one's owner, group, extended attributes
// and mode before a byte is written (until then it is 0600, so the new
// content is never readable by more users than the old). CannotKeepTheFile,
// with the folder as it was, when the folder refuses the new file or one of
// those cannot be given to it.
RenameOutcome renameNewContentOver(int folder, const std::string& name, int file, const struct stat& old,
                                   const void* bytes, std::size_t length) {
  TemporaryFile temporary(folder);
  if (!temporary.create(0600)) {
    return isWriteRefusal(errno) ? RenameOutcome::CannotKeepTheFile : RenameOutcome::Failed;
  }
  struct stat made {};
  if (::fstat(temporary.fd(), &made) != 0) return RenameOutcome::Failed;
  // The owner before the mode: a change of owner clears set-user-id bits.
  if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
    const uid_t owner = made.st_uid != old.st_uid ? old.st_uid : static_cast<uid_t>(-1);
    const gid_t group = made.st_gid != old.st_gid ? old.st_gid : static_cast<gid_t>(-1);
    if (::fchown(temporary.fd(), owner, group) != 0) return RenameOutcome::CannotKeepTheFile;
  }
  // Access lists before the mode, which then sets their mask as it was.
  if (!copyExtendedAttributes(file, temporary.fd()) || ::fchmod(temporary.fd(), old.st_mode & 07777) != 0) {
    return RenameOutcome::CannotKeepTheFile;
  }
  if (!temporary.fill(bytes, length)) return RenameOutcome::Failed;
  if (temporary.renameOver(name)) return RenameOutcome::Renamed;
  // A sticky folder refuses to let another user's file be replaced.
  return isWriteRefusal(errno) ? RenameOutcome::CannotKeepTheFile : RenameOutcome::Failed;
}

// Writes the open regular file in place. The new length is reserved before
// an old byte is overwritten, so that a full disk fails while the old content
// is whole; the file is shortened at the end. Where the file system cannot
// reserve (fallocate answers EOPNOTSUPP, e.g. on some network mounts) the
// bytes beyond the old end are written first, which takes the new space
// before an old byte changes; only a hole in a sparse old file can then still
// meet a full disk part way. Refusing the write there instead would refuse
// files that writing in place always wrote.
FileReplacement writeInPlace(detail::FileDescriptor& file, off_t oldSize, const void* bytes,
                             std::size_t length) {
  const auto* const content = static_cast<const unsigned char*>(bytes);
  const off_t newSize = static_cast<off_t>(length);
  if (newSize < 0) return FileReplacement::NotWritten;
  const auto giveBackTheNewSpace = [&] { return ::ftruncate(file.get(), oldSize); };
  if (length != 0) {
    int reserved;
    do {
      reserved = ::fallocate(file.get(), 0, 0, newSize);
    } while (reserved != 0 && errno == EINTR);
    if (reserved != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
      giveBackTheNewSpace();  // a failed reservation may have grown the file part way
      return FileReplacement::NotWritten;
    }
  }
  const std::size_t overwritten = std::min(length, static_cast<std::size_t>(oldSize));
  if (!writeEveryByteAt(file.get(), content + overwritten, length - overwritten,
                        static_cast<off_t>(overwritten))) {
    giveBackTheNewSpace();
    return FileReplacement::NotWritten;
  }
  const bool written = writeEveryByteAt(file.get(), content, overwritten, 0) &&
                       ::ftruncate(file.get(), newSize) == 0 && ::fsync(file.get()) == 0;
  return file.close() && written ? FileReplacement::Replaced : FileReplacement::NotWritten;
}

// A new file: its temporary asks for 0666 as open(O_CREAT) does, so the umask
// or the folder's default access list gives it its final mode when it is
// made, before a byte is written.
FileReplacement createWithContent(int folder, const std::string& name, const void* bytes,
                                  std::size_t length) {
  TemporaryFile temporary(folder);
  if (!temporary.create(0666)) return FileReplacement::NotCreated;
  if (!temporary.fill(bytes, length) || !temporary.renameOver(name)) return FileReplacement::NotWritten;
  return FileReplacement::Replaced;
}

}  // namespace

bool WriteWholeFile(std::string native, const void* bytes, std::size_t length) {
  if (native.empty() || native.find('\0') != std::string::npos) return false;
  struct stat old {};
  if (::stat(native.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
    // A device or a pipe is no file to replace; a folder fails to open.
    detail::FileDescriptor file(::open(native.c_str(), O_WRONLY | O_CLOEXEC));
    return file.get() >= 0 && WriteEveryByte(file.get(), bytes, length) && file.close();
  }
  // Written through a symbolic link as open() writes through it: the file it
  // names is replaced, or made when missing, and the link stays.
  if (!followFinalLinks(native)) return false;
  const std::size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : native.substr(0, slash);
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return false;
  detail::FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.get() >= 0 && ReplaceFileIn(dir.get(), name, bytes, length) == FileReplacement::Replaced;
}

FileReplacement ReplaceFileIn(int folder, const std::string& name, const void* bytes, std::size_t length) {
  struct stat old {};
  if (::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? createWithContent(folder, name, bytes, length) : FileReplacement::Refused;
  }
  if (!S_ISREG(old.st_mode)) return FileReplacement::Refused;
  // The file is written only when the process may write it, judged as
  // open() judges it (mode bits, access lists, a read-only mount, the
  // privileges of root): opened for writing, without truncating it.
  // O_NONBLOCK keeps a pipe put there meanwhile from holding the open.
  detail::FileDescriptor target(
      ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (target.get() < 0 || ::fstat(target.get(), &old) != 0 || !S_ISREG(old.st_mode)) {
    return FileReplacement::Refused;
  }
  const int flags = ::fcntl(target.get(), F_GETFL);
  if (flags < 0 || ::fcntl(target.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return FileReplacement::NotWritten;
  }
  // A rename would part the file from its other links, and it replaces the
  // file only when it can keep the owner, group and extended attributes;
  // otherwise the file is written where it is.
  if (old.st_nlink == 1) {
    switch (renameNewContentOver(folder, name, target.get(), old, bytes, length)) {
      case RenameOutcome::Renamed:
        return FileReplacement::Replaced;
      case RenameOutcome::Failed:
        return FileReplacement::NotWritten;
      case RenameOutcome::CannotKeepTheFile:
        break;
    }
  }
  return writeInPlace(target, old.st_size, bytes, length);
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

}  // namespace QUASTEL_NS
