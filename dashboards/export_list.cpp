// Export-list files: written below the server's application folder, in
// "exportlist/<subfolder>/<name>". The bytes go to a temporary file of the
// same folder first; only a complete file then gets its name (moved onto a
// given name, linked to a free numbered one), so a reader never sees a
// half-written or empty export list and a failed write leaves none behind.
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

enum class Published { Done, AllTaken, Failed };

// Gives the complete file `temporary` the first free "exportlist_<n>": a
// hard link fails on a name that exists (of any kind), so a taken number is
// never replaced, and the file appears under its number whole.
Published PublishNumbered(int folder, const std::string& temporary) {
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    const std::string name = std::string(kExportFolder) + "_" + std::to_string(n);
    if (::linkat(folder, temporary.c_str(), folder, name.c_str(), 0) == 0) return Published::Done;
    if (errno != EEXIST) return Published::Failed;
  }
  return Published::AllTaken;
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
  if (fileName.empty()) {
    const Published published = PublishNumbered(folder.get(), temporary);
    // The file now has its number (or nothing); the temporary name goes.
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    switch (published) {
      case Published::Done:
        return true;
      case Published::AllTaken:
        return Refuse("no free numbered export-list name is left");
      case Published::Failed:
        break;
    }
    return Refuse("cannot give the export list a numbered name");
  }
  if (::renameat(folder.get(), temporary.c_str(), folder.get(), fileName.c_str()) != 0) {
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return Refuse("cannot move the export list to its name");
  }
  return true;
}
