/*
 * Turns wide paths into native file system names through nativePath and runs POSIX calls on them:
 * whole-file reads through an owned descriptor, writes handed to WriteWholeFile, stat tests,
 * directory creation and removal. Each public member runs inside AnswerOutOfMemory, so a failed
 * allocation returns false with errno ENOMEM instead of throwing. makeDirectory and
 * makeDirectories share makeOneLevel, which also counts a directory that already exists as
 * success.
 */
#include "quastelw/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "quastelw/ansistring.h"
#include "quastelw/file_descriptor.h"
#include "quastelw/out_of_memory.h"

namespace QUASTEL_NS {
namespace {

using detail::FileDescriptor;

// The file system name of a wide path; false when it names no file.
bool nativePath(const SWCharString& path, std::string& native) {
  // An empty path or one holding a NUL is rejected before conversion, because c_str() would cut
  // the native name short at the NUL.
  if (path.isEmpty() || path.find(u'\0') != SWCharString::npos) return false;
  SAnsiString narrow;
  // copyFrom fails on an unpaired surrogate, so such a path names no file.
  if (!narrow.copyFrom(path)) return false;
  native = narrow.str();
  return true;
}

bool isDirectoryPath(const std::string& native) {
  struct stat info {};
  return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makeOneLevel(const std::string& native, uint32_t permissions) {
  if (::mkdir(native.c_str(), static_cast<mode_t>(permissions)) == 0) return true;
  // EEXIST counts as success only when a directory stands there; a regular file of that name
  // fails.
  return errno == EEXIST && isDirectoryPath(native);
}

}  // namespace

bool SFile::readAll(const SWCharString& path, std::string& bytes) {
  return detail::AnswerOutOfMemory(false, [&] {
    std::string native;
    if (!nativePath(path, native)) return false;
    // FileDescriptor closes the descriptor on every return; O_CLOEXEC keeps it out of programs
    // started by exec.
    FileDescriptor file(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return false;
    struct stat info {};
    // Only regular files are read; a directory, device or pipe fails.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::string content;
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
      if (n < 0) {
        // A read interrupted by a signal is retried rather than failing.
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) break;
      content.append(chunk, static_cast<std::size_t>(n));
    }
    // The caller's string changes only on success and keeps its old content on any failure.
    bytes = std::move(content);
    return true;
  });
}

bool SFile::writeAll(const SWCharString& path, const std::string& bytes) {
  return detail::AnswerOutOfMemory(false, [&] {
    std::string native;
    return nativePath(path, native) && WriteWholeFile(native, bytes.data(), bytes.size());
  });
}

bool SFileSys::exists(const SWCharString& path) {
  return detail::AnswerOutOfMemory(false, [&] {
    std::string native;
    struct stat info {};
    return nativePath(path, native) && ::stat(native.c_str(), &info) == 0;
  });
}

bool SFileSys::isDirectory(const SWCharString& path) {
  return detail::AnswerOutOfMemory(false, [&] {
    std::string native;
    return nativePath(path, native) && isDirectoryPath(native);
  });
}

bool SFileSys::makeDirectory(const SWCharString& path, uint32_t permissions) {
  return detail::AnswerOutOfMemory(false, [&] {
    std::string native;
    return nativePath(path, native) && makeOneLevel(native, permissions);
  });
}

bool SFileSys::makeDirectories(const SWCharString& path, uint32_t permissions) {
  return detail::AnswerOutOfMemory(false, [&] {
    std::string native;
    if (!nativePath(path, native)) return false;
    // Each prefix that ends before a '/' is one level; the root needs no making.
    for (std::size_t slash = native.find('/', 1); slash != std::string::npos;
         slash = native.find('/', slash + 1)) {
      // Searching from index 1 skips a leading '/', so the root is never made: "/a/b/c" makes "/a"
      // and "/a/b" here, then "/a/b/c" below.
      const std::string level = native.substr(0, slash);
      if (level.back() == '/') continue;  // "a//b": the empty level is the same directory
      if (!makeOneLevel(level, permissions)) return false;
    }
    // A trailing slash makes the full path a level already made: "a/b/" makes "a/b" in the loop,
    // then mkdir("a/b/") meets EEXIST on a directory.
    return makeOneLevel(native, permissions);
  });
}

bool SFileSys::remove(const SWCharString& path) {
  return detail::AnswerOutOfMemory(false, [&] {
    std::string native;
    return nativePath(path, native) && std::remove(native.c_str()) == 0;
  });
}

SWCharString SFileSys::tempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  SWCharString out;
  // An unset or empty TMPDIR, or one that is not well-formed UTF-8, falls back to "/tmp".
  if (!dir || !*dir || !out.copyFrom(dir)) out = SWCharString(u"/tmp");
  return out;
}

void AppendSlashToDir(SWCharString& dir, char16_t slash) {
  if (dir.isEmpty()) return;
  // The last code unit is read only after the empty check, as length() - 1 would wrap for an empty
  // text.
  const char16_t last = dir[dir.length() - 1];
  if (last != u'/' && last != u'\\') dir += slash;
}

}  // namespace QUASTEL_NS
