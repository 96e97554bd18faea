// Export-list files: written below the server's application folder, in
// "exportlist/<subfolder>/<name>". The bytes go to a temporary file of the
// same folder first; only a complete file is then moved to its name, so a
// failed write never leaves a half-written or emptied export list behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "dashboard_support.h"
#include "lqtools/paths.h"
#include "lqtools/text.h"
#include "tessaran/storage_manager.h"

namespace {

constexpr char kCaption[] = "OVStorageMgr::WriteExportListFile";
constexpr char kExportFolder[] = "exportlist";
constexpr int kMaxNumberedNames = 999;

// Owns a descriptor.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// One plain folder entry: not empty, not "." or "..", no separator of
// either kind and no NUL.
bool IsPlainEntry(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool Refuse(const char* reason) {
  PXLogError(dashboards::kLog, kCaption, "%s", reason);
  return false;
}

// Opens the folder `name` inside `parent`, creating it (one level, default
// permissions) when missing. Symbolic links are not followed.
Fd OpenFolder(int parent, const std::string& name) {
  if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return Fd();
  return Fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Writes the bytes to a new temporary file of the folder; its name on
// success.
bool WriteTemporary(int folder, const unsigned char* bytes, std::size_t length, std::string& name) {
  static std::atomic<unsigned long> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = ".exportlist-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
    Fd file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = lqtools::WriteAll(file.get(), bytes, length) && ::fsync(file.get()) == 0;
    if (file.close() && written) return true;
    ::unlinkat(folder, name.c_str(), 0);
    return false;
  }
  return false;
}

// Takes the first free "exportlist_<n>" by creating it exclusively (the probe
// is closed at once); the name on success, false when all are taken.
bool ReserveNumberedName(int folder, std::string& name) {
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    name = std::string(kExportFolder) + "_" + std::to_string(n);
    Fd probe(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (probe.valid()) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

bool OVStorageMgr::WriteExportListFile(const unsigned char* name, const unsigned char* subFolder,
                                       const OBFixSeq<unsigned char>& data) {
  zq_utf8string folderName(subFolder);
  zq_utf8string fileName(name);
  Clean(folderName);
  Clean(fileName);
  if (!IsPlainEntry(folderName.str())) return Refuse("refused an export-list folder that is not one folder name");
  if (!fileName.empty() && !IsPlainEntry(fileName.str())) {
    return Refuse("refused an export-list name that is not one file name");
  }
  if (data.length() != 0 && data.data() == nullptr) return Refuse("no bytes to write");

  const zq_utf8string apps = GetServerAppsServerFolder();
  if (apps.empty()) return Refuse("the server directory is unknown");
  Fd appsFolder(::open(apps.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!appsFolder.valid()) return Refuse("cannot open the application folder");
  Fd exportFolder = OpenFolder(appsFolder.get(), kExportFolder);
  if (!exportFolder.valid()) return Refuse("cannot open the export-list folder");
  Fd folder = OpenFolder(exportFolder.get(), folderName.str());
  if (!folder.valid()) return Refuse("cannot open the export-list subfolder");

  std::string temporary;
  const unsigned char* bytes = data.length() == 0 ? nullptr : data.data();
  if (!WriteTemporary(folder.get(), bytes, data.length(), temporary)) {
    return Refuse("cannot write the export list");
  }
  std::string target = fileName.str();
  if (target.empty() && !ReserveNumberedName(folder.get(), target)) {
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return Refuse("no free numbered export-list name is left");
  }
  if (::renameat(folder.get(), temporary.c_str(), folder.get(), target.c_str()) != 0) {
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    if (fileName.empty()) ::unlinkat(folder.get(), target.c_str(), 0);
    return Refuse("cannot move the export list to its name");
  }
  return true;
}
