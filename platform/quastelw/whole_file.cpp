// Whole-file writes (WriteWholeFile, ReplaceFileIn): the new content replaces
// the old only once it is written whole, and the file keeps what writing it in
// place kept: its mode, owner, group, extended attributes and other links,
// the refusal of a file the process may not write, and a symbolic link
// written through where the kernel would follow it.
#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <utility>

#include "quastelw/extended_attributes.h"
#include "quastelw/file.h"
#include "quastelw/file_descriptor.h"
#include "quastelw/in_place_write.h"
#include "quastelw/out_of_memory.h"
#include "quastelw/whole_file_io.h"

namespace QUASTEL_NS {
namespace {

// As many links as the kernel follows in one path before it answers ELOOP.
constexpr int kMaxLinksFollowed = 40;

// The folder part of a path ("." for a bare name, "/" at the root).
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".")
         : slash == 0               ? std::string("/")
                                    : path.substr(0, slash);
}

// Whether the process may follow the symbolic link `link` (as lstat
// describes it) that stands in `folder`, by the rule of the kernel's link
// protection, applied whatever this machine sets: a link in a sticky folder
// that anyone may write (a shared temporary folder) is followed only when it
// is the process's own or its folder's owner's, so that another user cannot
// plant a link there that sends the write elsewhere. The rule is applied
// here because the link is read and followed by this code, never by open().
bool mayFollowLinkIn(const std::string& folder, const struct stat& link) {
  if (link.st_uid == ::geteuid()) return true;
  struct stat in {};
  if (::stat(folder.c_str(), &in) != 0) return false;
  if ((in.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  if (link.st_uid == in.st_uid) return true;
  errno = EACCES;
  return false;
}

// Follows the symbolic links that end `path` as open() does, leaving in
// `path` what finally stands there or the missing name that a dangling link
// names, and in `found` what lstat says of it (all zero when it is missing).
// False when a link may not be followed (mayFollowLinkIn), cannot be read,
// or the links loop.
bool followFinalLinks(std::string& path, struct stat& found) {
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    if (::lstat(path.c_str(), &found) != 0) {
      found = {};
      return errno == ENOENT;
    }
    if (!S_ISLNK(found.st_mode)) return true;
    if (!mayFollowLinkIn(folderOf(path), found)) return false;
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

// A refusal of a folder to take a new file or a rename.
bool isWriteRefusal(int error) { return error == EACCES || error == EPERM; }

// How a failure to reach or open the file ends: a refusal when the system
// says the process may not (EACCES, EPERM, EROFS), otherwise a failed write
// (no descriptor left, no memory, an I/O error), with errno kept so that the
// caller can name the cause.
FileReplacement failureOf(int error) {
  errno = error;
  return isWriteRefusal(error) || error == EROFS ? FileReplacement::Refused : FileReplacement::NotWritten;
}

// Whether `length` bytes pass the process's file size limit (errno EFBIG):
// such a write fails before a byte is written, not part way with SIGXFSZ.
bool passesFileSizeLimit(std::size_t length) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || length <= limit.rlim_cur) {
    return false;
  }
  errno = EFBIG;
  return true;
}

// A new file beside the target, removed again unless it was renamed over it.
class TemporaryFile {
 public:
  explicit TemporaryFile(int folder) noexcept : folder_(folder) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    // errno still tells the caller why the write failed.
    const int cause = errno;
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
    errno = cause;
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
    const bool written = detail::WriteEveryByteAt(file_.get(), bytes, length, 0) && ::fsync(file_.get()) == 0;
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
  switch (detail::CopyExtendedAttributes(file, temporary.fd())) {
    case detail::AttributeCopy::Copied:
      break;
    case detail::AttributeCopy::NotCopied:
      return RenameOutcome::CannotKeepTheFile;
    case detail::AttributeCopy::KeptChanging:
      // Attributes that never hold still cannot be kept either way.
      return RenameOutcome::Failed;
  }
  if (::fchmod(temporary.fd(), old.st_mode & 07777) != 0) return RenameOutcome::CannotKeepTheFile;
  if (!temporary.fill(bytes, length)) return RenameOutcome::Failed;
  if (temporary.renameOver(name)) return RenameOutcome::Renamed;
  // A sticky folder refuses to let another user's file be replaced.
  return isWriteRefusal(errno) ? RenameOutcome::CannotKeepTheFile : RenameOutcome::Failed;
}

// How a rename that was tried and could keep the file ended.
FileReplacement replacementBy(RenameOutcome renamed) {
  return renamed == RenameOutcome::Renamed ? FileReplacement::Replaced : FileReplacement::NotWritten;
}

// A new file: its temporary asks for 0666 as open(O_CREAT) does, so the umask
// or the folder's default access list gives it its final mode when it is
// made, before a byte is written.
FileReplacement createWithContent(int folder, const std::string& name, const void* bytes,
                                  std::size_t length) {
  if (passesFileSizeLimit(length)) return FileReplacement::NotWritten;
  TemporaryFile temporary(folder);
  if (!temporary.create(0666)) return FileReplacement::NotCreated;
  if (!temporary.fill(bytes, length) || !temporary.renameOver(name)) return FileReplacement::NotWritten;
  return FileReplacement::Replaced;
}

// The file to replace, open for writing, and for reading too when the
// process may read it.
struct OpenTarget {
  detail::FileDescriptor file;
  bool readable = false;
};

OpenTarget openTarget(int folder, const std::string& name) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  OpenTarget target;
  target.file = detail::FileDescriptor(::openat(folder, name.c_str(), O_RDWR | kFlags));
  target.readable = target.file.get() >= 0;
  if (!target.readable && isWriteRefusal(errno)) {
    // Perhaps only reading is refused: opening for writing alone judges.
    target.file = detail::FileDescriptor(::openat(folder, name.c_str(), O_WRONLY | kFlags));
  }
  return target;
}

FileReplacement replaceFileIn(int folder, const std::string& name, const void* bytes, std::size_t length) {
  struct stat old {};
  if (::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? createWithContent(folder, name, bytes, length) : failureOf(errno);
  }
  if (!S_ISREG(old.st_mode)) return FileReplacement::Refused;
  // The file is written only when the process may write it, judged as
  // open() judges it (mode bits, access lists, a read-only mount, the
  // privileges of root): opened for writing, without truncating it, and
  // for reading too where the process may read it, so that a write in place
  // can keep the bytes it overwrites. O_NONBLOCK keeps a pipe put there
  // meanwhile from holding the open.
  OpenTarget target = openTarget(folder, name);
  // A running program's file, which the kernel lets nobody write in place
  // (ETXTBSY) once it has found that the process may write it. With one link
  // it is replaced by the rename below, which leaves the running program its
  // old file; otherwise it is refused. A descriptor open for reading gives
  // its status and extended attributes.
  bool runningProgram = false;
  if (target.file.get() < 0) {
    const int error = errno;
    if (error != ETXTBSY) {
      // A link, pipe or folder put there meanwhile (ELOOP, ENXIO, EISDIR) is
      // no regular file.
      if (::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(old.st_mode)) {
        return FileReplacement::Refused;
      }
      return failureOf(error);
    }
    runningProgram = true;
    target.file = detail::FileDescriptor(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (target.file.get() < 0) return failureOf(errno);
  }
  if (::fstat(target.file.get(), &old) != 0) return FileReplacement::NotWritten;
  if (!S_ISREG(old.st_mode)) return FileReplacement::Refused;
  const int flags = ::fcntl(target.file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(target.file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return FileReplacement::NotWritten;
  }
  if (passesFileSizeLimit(length)) return FileReplacement::NotWritten;
  // A rename would part the file from its other links, and it replaces the
  // file only when it can keep the owner, group and extended attributes;
  // otherwise the file is written where it is.
  if (old.st_nlink == 1) {
    const RenameOutcome renamed = renameNewContentOver(folder, name, target.file.get(), old, bytes, length);
    if (renamed != RenameOutcome::CannotKeepTheFile) return replacementBy(renamed);
  }
  if (runningProgram) {
    errno = ETXTBSY;
    return FileReplacement::Refused;
  }
  return detail::WriteInPlace({target.file, target.readable, old.st_size, folder, name}, bytes, length);
}

bool writeWholeFile(std::string native, const void* bytes, std::size_t length) {
  if (native.empty() || native.find('\0') != std::string::npos) return false;
  // Written through a symbolic link as open() writes through it, where the
  // kernel's link protection would let it: the file it names is replaced,
  // or made when missing, and the link stays.
  struct stat old {};
  if (!followFinalLinks(native, old)) return false;
  if (old.st_mode != 0 && !S_ISREG(old.st_mode)) {
    // A device or a pipe is no file to replace; a folder fails to open.
    detail::FileDescriptor file(::open(native.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    return file.get() >= 0 && WriteEveryByte(file.get(), bytes, length) && file.close();
  }
  const std::size_t slash = native.rfind('/');
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return false;
  detail::FileDescriptor dir(::open(folderOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.get() >= 0 && replaceFileIn(dir.get(), name, bytes, length) == FileReplacement::Replaced;
}

}  // namespace

bool WriteWholeFile(std::string native, const void* bytes, std::size_t length) {
  return detail::AnswerOutOfMemory(false, [&] { return writeWholeFile(std::move(native), bytes, length); });
}

FileReplacement ReplaceFileIn(int folder, const std::string& name, const void* bytes, std::size_t length) {
  return detail::AnswerOutOfMemory(FileReplacement::NotWritten,
                                   [&] { return replaceFileIn(folder, name, bytes, length); });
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
