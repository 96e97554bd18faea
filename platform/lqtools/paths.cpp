#include "lqtools/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "lqtools/log.h"
#include "lqtools/process_lifetime.h"
#include "lqtools/unique_fd.h"
#include "quastelw/file.h"
#include "quastelw/out_of_memory.h"
#include "settings/settings.h"

namespace {

struct ServerDirOverride {
  std::mutex mutex;
  std::string dir;
};

ServerDirOverride& serverDirOverride() {
  static lqtools::detail::ProcessLifetime<ServerDirOverride> instance;
  return instance.get();
}

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

void stripTrailingSlashes(std::string& path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
}

// The server directory without a trailing '/'; false when it is unknown.
bool serverDir(std::string& dir) {
  {
    ServerDirOverride& o = serverDirOverride();
    std::lock_guard<std::mutex> hold(o.mutex);
    dir = o.dir;
  }
  if (dir.empty()) {
    namespace settings = tessaran::settings;
    std::optional<std::string> setting;
    try {
      setting = settings::AbsolutePath(settings::kServerDir);
    } catch (const settings::SettingError& e) {
      // A relative server directory would depend on the host's working
      // directory: it is refused, and nothing falls back to the defaults.
      PXLogError(lqtools::kLogLevelStandard, "ServerDir", "%s", e.what());
      return false;
    }
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (setting) {
      // Something that is there but is not a folder is no server directory:
      // refused naming the setting, rather than failing later at each file.
      struct stat st {};
      if (::stat(setting->c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        PXLogError(lqtools::kLogLevelStandard, "ServerDir", "%s",
                   settings::MalformedMessage(settings::kServerDir, *setting,
                                              "an absolute path of a folder (it names something else)")
                       .c_str());
        return false;
      }
      dir = *setting;
    } else if (dataHome != nullptr && isAbsolute(dataHome)) {
      dir = std::string(dataHome) + "/tessaran/server";
    } else if (home != nullptr && isAbsolute(home)) {
      dir = std::string(home) + "/.local/share/tessaran/server";
    }
  }
  if (!isAbsolute(dir)) return false;
  stripTrailingSlashes(dir);
  return !dir.empty();  // the file system's root is never the server directory
}

// Splits a relative path at '/', dropping empty components. False when a
// component is "." or "..", or the text holds a NUL byte.
bool safeComponents(const std::string& path, std::vector<std::string>& components) {
  components.clear();
  if (path.find('\0') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(start, end - start);
    if (component == "." || component == "..") return false;
    if (!component.empty()) components.push_back(component);
    start = end + 1;
  }
  return true;
}

bool refuse(const char* caption, const char* reason, const std::string& path) {
  PXLogError(lqtools::kLogLevelStandard, caption, "%s: %s", reason, path.c_str());
  return false;
}

// As refuse, naming the cause that errno `cause` gives.
bool fail(const char* caption, const char* reason, const std::string& path, int cause) {
  PXLogError(lqtools::kLogLevelStandard, caption, "%s: %s: %s", reason, path.c_str(),
             std::error_code(cause, std::generic_category()).message().c_str());
  return false;
}

}  // namespace

bool GetBinDir(zq_utf8string& dir) {
  std::string server;
  if (!serverDir(server)) return false;
  dir = server + "/bin";
  return true;
}

zq_utf8string GetServerAppsServerFolder() {
  std::string server;
  if (!serverDir(server)) return zq_utf8string();
  const std::string folder = server + "/apps/";
  std::error_code ignored;  // a folder that cannot be made shows when it is used
  std::filesystem::create_directories(folder, ignored);
  return zq_utf8string(folder);
}

bool GetServerConfPath(const zq_utf8string& name, zq_utf8string& path) {
  path.clear();
  std::string server;
  std::vector<std::string> components;
  if (!serverDir(server) || !safeComponents(name.str(), components) || components.empty()) return false;
  std::string result = server + "/conf";
  for (const std::string& component : components) result += "/" + component;
  path = zq_utf8string(std::move(result));
  return true;
}

namespace {

constexpr char kWriteFileCaption[] = "WriteFile";

bool writeFile(const zq_utf8string& path, const void* bytes, std::size_t length) {
  const std::string& target = path.str();
  if (bytes == nullptr && length != 0) return refuse(kWriteFileCaption, "no bytes to write", target);
  std::string server;
  if (!serverDir(server)) return refuse(kWriteFileCaption, "the server directory is unknown", target);
  const std::string prefix = server + "/";
  std::vector<std::string> components;
  if (target.compare(0, prefix.size(), prefix) != 0 ||
      !safeComponents(target.substr(prefix.size()), components) || components.empty()) {
    return refuse(kWriteFileCaption, "refused a path outside the server directory", target);
  }

  // Walk down from the server directory one component at a time, following
  // no symbolic link, so what is opened is what the path names.
  lqtools::detail::UniqueFd dir(::open(server.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (std::size_t i = 0; dir.valid() && i + 1 < components.size(); ++i) {
    dir = lqtools::detail::UniqueFd(
        ::openat(dir.get(), components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  if (!dir.valid()) return refuse(kWriteFileCaption, "cannot open the folder of", target);
  const std::string& name = components.back();
  // What stands at the path is replaced only when it is a regular file: a
  // link, a folder or a device is refused as before.
  struct stat old {};
  const bool exists = ::fstatat(dir.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return refuse(kWriteFileCaption, "cannot examine", target);
  if (exists && !S_ISREG(old.st_mode)) return refuse(kWriteFileCaption, "not a regular file", target);

  // ReplaceFileIn writes the new content beside the old file and renames it
  // over it only once it is written whole and flushed: a full disk or a size
  // limit leaves the old content as it was. The file keeps its mode, owner,
  // group and other links, and one the process may not write is refused.
  const QUASTEL_NS::FileReplacement written = QUASTEL_NS::ReplaceFileIn(dir.get(), name, bytes, length);
  const int cause = errno;
  switch (written) {
    case QUASTEL_NS::FileReplacement::Replaced:
      return true;
    case QUASTEL_NS::FileReplacement::Refused:
      return refuse(kWriteFileCaption, "may not write", target);
    case QUASTEL_NS::FileReplacement::NotCreated:
      return fail(kWriteFileCaption, "cannot create", target, cause);
    case QUASTEL_NS::FileReplacement::NotWritten:
      break;
  }
  return fail(kWriteFileCaption, "cannot write", target, cause);
}

}  // namespace

bool WriteFile(const zq_utf8string& path, const void* bytes, std::size_t length) {
  bool outOfMemory = true;
  const bool written = QUASTEL_NS::detail::AnswerOutOfMemory(false, [&] {
    const bool done = writeFile(path, bytes, length);
    outOfMemory = false;
    return done;
  });
  if (outOfMemory) {
    // A failed write like any other, named in a record where one can still
    // be made.
    QUASTEL_NS::detail::AnswerOutOfMemory(
        false, [&] { return fail(kWriteFileCaption, "cannot write", path.str(), ENOMEM); });
    errno = ENOMEM;
  }
  return written;
}

bool lqtools::WriteAll(int fd, const unsigned char* bytes, std::size_t length) {
  return QUASTEL_NS::WriteEveryByte(fd, bytes, length);
}

namespace PX_FILE_HELPER {

bool RemoveDir(const zq_utf8string& dir, zq_utf8string& err) {
  err.clear();
  std::string target = dir.str();
  std::vector<std::string> components;
  if (!isAbsolute(target) || !safeComponents(target, components) || components.empty()) {
    err = "refused to remove the directory '" + target + "'";
    return false;
  }
  std::error_code failure;
  std::filesystem::remove_all(target, failure);
  if (failure) {
    err = "cannot remove the directory '" + target + "': " + failure.message();
    return false;
  }
  return true;
}

}  // namespace PX_FILE_HELPER

namespace lqtools {
namespace test {

std::string SetServerDir(std::string dir) {
  ServerDirOverride& o = serverDirOverride();
  std::lock_guard<std::mutex> hold(o.mutex);
  return std::exchange(o.dir, std::move(dir));
}

}  // namespace test
}  // namespace lqtools
