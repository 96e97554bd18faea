// Export-list files: written below the server's application folder, in
// "exportlist/<subfolder>/<name>". The bytes go to a temporary file of the
// same folder first; only a complete file then gets its name (moved onto a
// given name, linked to a free numbered one), so a reader never sees a
// half-written export list and a failed write leaves none behind. Where the
// file system keeps no second name for a file (vfat, some network mounts),
// a numbered name is reserved by creating it empty and exclusively, and the
// complete file is moved onto it: a reader may then see that name empty for
// the moment between the two steps.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "dashboard_support.h"
#include "export_list_test_hooks.h"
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

// A temporary file's name in a folder, removed when this goes out of scope
// unless the file was moved to its final name meanwhile.
class TemporaryExportList {
 public:
  explicit TemporaryExportList(int folder) : folder_(folder) {}
  ~TemporaryExportList() {
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
  }
  TemporaryExportList(const TemporaryExportList&) = delete;
  TemporaryExportList& operator=(const TemporaryExportList&) = delete;

  const std::string& name() const { return name_; }
  void adopt(std::string name) { name_ = std::move(name); }
  // The file was moved: its temporary name no longer exists, and one of the
  // same text made later (by another process) is not this one's to remove.
  void moved() { name_.clear(); }

 private:
  int folder_;
  std::string name_;
};

// Writes the bytes to a new temporary file of the folder, which `temporary`
// then owns.
bool WriteTemporary(int folder, const unsigned char* bytes, std::size_t length, TemporaryExportList& temporary) {
  static std::atomic<unsigned long> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name =
        ".exportlist-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
    Fd file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) {
      if (errno == EEXIST) continue;
      return false;
    }
    temporary.adopt(std::move(name));
    const bool written = lqtools::WriteAll(file.get(), bytes, length) && ::fsync(file.get()) == 0;
    return file.close() && written;
  }
  return false;
}

std::atomic<dashboards_test::ExportListLink> g_exportListLink{&::linkat};

// Whether linking failed because the file system keeps no second name for a
// file (or not for this one), rather than for a fault of this write.
bool LinksRefusedBy(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK;
}

enum class Named { Done, Taken, Failed };

// Links the complete file `temporary` to `name`; a link fails on a name that
// exists (of any kind), so a taken name is never replaced, and the file
// appears under it whole. `error` is linkat's when it fails.
Named LinkNumbered(int folder, const std::string& temporary, const std::string& name, int& error) {
  const dashboards_test::ExportListLink link = g_exportListLink.load(std::memory_order_acquire);
  if (link(folder, temporary.c_str(), folder, name.c_str(), 0) == 0) return Named::Done;
  error = errno;
  return error == EEXIST ? Named::Taken : Named::Failed;
}

// Without links: takes `name` by creating it empty and exclusively (it fails
// on a name that exists, of any kind, and follows no link), then moves the
// complete file onto that empty file of its own. When the move fails the
// empty name goes again, if it is still the one made here.
Named MoveOntoReservedName(int folder, TemporaryExportList& temporary, const std::string& name) {
  Fd reserved(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!reserved.valid()) return errno == EEXIST ? Named::Taken : Named::Failed;
  struct stat made {};
  if (::fstat(reserved.get(), &made) != 0) {
    ::unlinkat(folder, name.c_str(), 0);  // made a moment ago, still empty
    return Named::Failed;
  }
  reserved.close();
  if (::renameat(folder, temporary.name().c_str(), folder, name.c_str()) == 0) {
    temporary.moved();
    return Named::Done;
  }
  struct stat now {};
  if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == made.st_dev &&
      now.st_ino == made.st_ino && now.st_size == 0) {
    ::unlinkat(folder, name.c_str(), 0);
  }
  return Named::Failed;
}

enum class Published { Done, AllTaken, Failed };

// Gives the complete file `temporary` the first free "exportlist_<n>",
// linking it while the file system allows links and reserving the name and
// moving the file onto it from the first refusal on. The temporary name goes
// in every case (with `temporary`).
Published PublishNumbered(int folder, TemporaryExportList& temporary) {
  bool linking = true;
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    const std::string name = std::string(kExportFolder) + "_" + std::to_string(n);
    Named named = Named::Failed;
    if (linking) {
      int error = 0;
      named = LinkNumbered(folder, temporary.name(), name, error);
      if (named == Named::Failed && LinksRefusedBy(error)) linking = false;
    }
    if (!linking) named = MoveOntoReservedName(folder, temporary, name);
    switch (named) {
      case Named::Done:
        return Published::Done;
      case Named::Taken:
        continue;
      case Named::Failed:
        return Published::Failed;
    }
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

  TemporaryExportList temporary(folder.get());
  const unsigned char* bytes = data.length() == 0 ? nullptr : data.data();
  if (!WriteTemporary(folder.get(), bytes, data.length(), temporary)) {
    return Refuse("cannot write the export list");
  }
  if (fileName.empty()) {
    switch (PublishNumbered(folder.get(), temporary)) {
      case Published::Done:
        return true;
      case Published::AllTaken:
        return Refuse("no free numbered export-list name is left");
      case Published::Failed:
        break;
    }
    return Refuse("cannot give the export list a numbered name");
  }
  if (::renameat(folder.get(), temporary.name().c_str(), folder.get(), fileName.c_str()) != 0) {
    return Refuse("cannot move the export list to its name");
  }
  temporary.moved();
  return true;
}

namespace dashboards_test {

ExportListLink SetExportListLink(ExportListLink link) {
  return g_exportListLink.exchange(link != nullptr ? link : &::linkat, std::memory_order_acq_rel);
}

}  // namespace dashboards_test
