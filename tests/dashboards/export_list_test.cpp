// Export-list files on the server's disk: names, numbered names, bytes kept
// whole (also as a watching reader sees them), hostile names and subfolders
// refused, concurrent writers, and file systems that keep no second name for
// a file.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dashboards/export_list_test_hooks.h"
#include "server_folder.h"
#include "tessaran/storage_manager.h"

namespace {

using dashboard_testing::ServerFolder;
namespace fs = std::filesystem;

OBFixSeq<unsigned char> Bytes(const std::string& text) {
  OBFixSeq<unsigned char> seq(static_cast<CORBA_ULong>(text.size()));
  seq.length(static_cast<CORBA_ULong>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) seq[static_cast<CORBA_ULong>(i)] = static_cast<unsigned char>(text[i]);
  return seq;
}

bool Write(const std::string& name, const std::string& sub, const std::string& bytes) {
  return OVStorageMgr::WriteExportListFile(reinterpret_cast<const unsigned char*>(name.c_str()),
                                           reinterpret_cast<const unsigned char*>(sub.c_str()), Bytes(bytes));
}

// Every regular file below `dir`, relative to it.
std::set<std::string> FilesBelow(const std::string& dir) {
  std::set<std::string> files;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(dir, ignored); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file()) files.insert(fs::relative(it->path(), dir).string());
  }
  return files;
}

// What happens to the names of one folder, as the kernel reports it to a
// watcher: every creation, move onto, write to and close after writing, per
// name, in order.
class FolderEvents {
 public:
  explicit FolderEvents(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 &&
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FolderEvents() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderEvents(const FolderEvents&) = delete;
  FolderEvents& operator=(const FolderEvents&) = delete;

  bool watching() const { return fd_ >= 0; }

  // The events queued so far (each is queued by the call that caused it).
  std::map<std::string, std::vector<std::string>> drain() {
    std::map<std::string, std::vector<std::string>> seen;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) seen[event->name].push_back(Kind(event->mask));
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return seen;
  }

 private:
  static std::string Kind(uint32_t mask) {
    if (mask & IN_CREATE) return "created";
    if (mask & IN_MOVED_TO) return "moved onto";
    if (mask & IN_MODIFY) return "written";
    return "closed after writing";
  }
  int fd_;
};

TEST(ExportList, AWatchingReaderSeesEachFileWholeFromTheMomentItsNameAppears) {
  ServerFolder server;
  const std::string folder = server.exportFolder("watched");
  ServerFolder::write(folder + "/list.txt", "old");
  FolderEvents events(folder);
  ASSERT_TRUE(events.watching());

  ASSERT_TRUE(Write("", "watched", "first"));
  ASSERT_TRUE(Write("", "watched", "second"));
  ASSERT_TRUE(Write("list.txt", "watched", "replaced"));

  // One event per published name: the moment it appears with its whole
  // content. Nothing is written to or moved onto it afterwards.
  std::map<std::string, std::vector<std::string>> seen = events.drain();
  for (const std::string name : {"exportlist_1", "exportlist_2", "list.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(seen[name].size(), 1u) << ::testing::PrintToString(seen[name]);
  }
  EXPECT_EQ(ServerFolder::read(folder + "/exportlist_1"), "first");
  EXPECT_EQ(ServerFolder::read(folder + "/exportlist_2"), "second");
  EXPECT_EQ(ServerFolder::read(folder + "/list.txt"), "replaced");
  EXPECT_EQ(FilesBelow(folder), (std::set<std::string>{"list.txt", "exportlist_1", "exportlist_2"}));
}

TEST(ExportList, NamedAndNumberedFilesHoldEveryByte) {
  ServerFolder server;
  const std::string withNul("a\0b\r\n\xC3\xA9\0", 8);
  ASSERT_TRUE(Write("  list.txt \n", " client1 ", withNul));
  EXPECT_EQ(ServerFolder::read(server.exportFolder("client1") + "/list.txt"), withNul);

  // A second write of the same name replaces the file whole.
  ASSERT_TRUE(Write("list.txt", "client1", "short"));
  EXPECT_EQ(ServerFolder::read(server.exportFolder("client1") + "/list.txt"), "short");

  ServerFolder::write(server.exportFolder("client1") + "/exportlist_1", "older");
  ASSERT_TRUE(Write("", "client1", "new"));
  EXPECT_EQ(ServerFolder::read(server.exportFolder("client1") + "/exportlist_1"), "older");
  EXPECT_EQ(ServerFolder::read(server.exportFolder("client1") + "/exportlist_2"), "new");
  ASSERT_TRUE(Write("   ", "client1", ""));
  EXPECT_TRUE(fs::exists(server.exportFolder("client1") + "/exportlist_3"));
  EXPECT_EQ(ServerFolder::read(server.exportFolder("client1") + "/exportlist_3"), "");
  // No temporary file is left behind.
  EXPECT_EQ(FilesBelow(server.exportFolder("client1")),
            (std::set<std::string>{"list.txt", "exportlist_1", "exportlist_2", "exportlist_3"}));
}

TEST(ExportList, ANameThatCouldLeaveTheFolderIsRefusedAndNothingIsWritten) {
  struct Case {
    std::string name, sub;
  };
  const std::vector<Case> cases = {
      {"../../escape", "client1"}, {"..", "client1"},       {".", "client1"},
      {"/tmp/escape", "client1"},  {"a/b", "client1"},      {"a\\b", "client1"},
      {"list", ".."},              {"list", "."},           {"list", ""},
      {"list", "   "},             {"list", "/tmp"},        {"list", "a/b"},
      {"list", "..\\.."},          {"list", "../client1"},
  };
  ServerFolder server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " in " + c.sub);
    EXPECT_FALSE(Write(c.name, c.sub, "data"));
  }
  EXPECT_TRUE(FilesBelow(server.root()).empty());
  EXPECT_FALSE(fs::exists("/tmp/escape"));
}

TEST(ExportList, AllNumberedNamesTakenFailsWithoutOverwriting) {
  ServerFolder server;
  for (int n = 1; n <= 999; ++n) {
    ServerFolder::write(server.exportFolder("full") + "/exportlist_" + std::to_string(n), "kept");
  }
  EXPECT_FALSE(Write("", "full", "lost?"));
  EXPECT_EQ(ServerFolder::read(server.exportFolder("full") + "/exportlist_999"), "kept");
  EXPECT_FALSE(fs::exists(server.exportFolder("full") + "/exportlist"));
  EXPECT_EQ(FilesBelow(server.exportFolder("full")).size(), 999u);
}

TEST(ExportList, AFailedMoveKeepsTheOldFileAndLeavesNoTemporary) {
  ServerFolder server;
  // A folder where the file should go: the final move cannot replace it.
  fs::create_directories(server.exportFolder("c") + "/taken/inside");
  EXPECT_FALSE(Write("taken", "c", "data"));
  EXPECT_TRUE(fs::is_directory(server.exportFolder("c") + "/taken/inside"));
  EXPECT_TRUE(FilesBelow(server.exportFolder("c")).empty());
}

// Plays a file system without hard links: every link is refused with
// `refusal`, whatever the name (a taken one included), for as long as it
// lives. With `temporaryVanishes` the temporary file is also removed first,
// as a cleaner of stray files might, so that the move after the refusal fails.
class LinksRefused {
 public:
  explicit LinksRefused(int refusal, bool temporaryVanishes = false) {
    refusal_ = refusal;
    temporaryVanishes_ = temporaryVanishes;
    previous_ = dashboards_test::SetExportListLink(&Refuse);
  }
  ~LinksRefused() { dashboards_test::SetExportListLink(previous_); }
  LinksRefused(const LinksRefused&) = delete;
  LinksRefused& operator=(const LinksRefused&) = delete;

 private:
  static int Refuse(int fromFolder, const char* from, int, const char*, int) {
    if (temporaryVanishes_) ::unlinkat(fromFolder, from, 0);
    errno = refusal_;
    return -1;
  }
  static inline std::atomic<int> refusal_{0};
  static inline std::atomic<bool> temporaryVanishes_{false};
  dashboards_test::ExportListLink previous_;
};

TEST(ExportList, WithoutHardLinksANumberedListIsMovedOntoAFreeNameItTookExclusively) {
  // ENOTSUP and EOPNOTSUPP are one value on Linux, two on other systems.
  for (const int refusal : {EPERM, ENOTSUP, EOPNOTSUPP, EMLINK}) {
    SCOPED_TRACE(std::strerror(refusal));
    ServerFolder server;
    const std::string folder = server.exportFolder("nolinks");
    ServerFolder::write(folder + "/exportlist_1", "older");
    // A dangling link on the next number: taken, and never written through.
    fs::create_symlink(folder + "/outside", folder + "/exportlist_2");
    LinksRefused refused(refusal);

    ASSERT_TRUE(Write("", "nolinks", "third"));
    ASSERT_TRUE(Write("", "nolinks", "fourth"));
    EXPECT_EQ(ServerFolder::read(folder + "/exportlist_1"), "older");
    EXPECT_TRUE(fs::is_symlink(folder + "/exportlist_2"));
    EXPECT_FALSE(fs::exists(folder + "/outside"));
    EXPECT_EQ(ServerFolder::read(folder + "/exportlist_3"), "third");
    EXPECT_EQ(ServerFolder::read(folder + "/exportlist_4"), "fourth");
    // No temporary and no empty reserved name is left behind.
    EXPECT_EQ(FilesBelow(folder), (std::set<std::string>{"exportlist_1", "exportlist_3", "exportlist_4"}));
  }
}

TEST(ExportList, ALinkFailureOfAnotherKindStillFailsTheWrite) {
  ServerFolder server;
  const std::string folder = server.exportFolder("c");
  ServerFolder::write(folder + "/exportlist_1", "older");
  LinksRefused refused(EIO);
  EXPECT_FALSE(Write("", "c", "lost"));
  EXPECT_EQ(FilesBelow(folder), (std::set<std::string>{"exportlist_1"}));
}

TEST(ExportList, WithoutHardLinksAFailedMoveGivesBackTheReservedName) {
  ServerFolder server;
  const std::string folder = server.exportFolder("c");
  ServerFolder::write(folder + "/exportlist_1", "older");
  LinksRefused refused(EPERM, /*temporaryVanishes=*/true);
  EXPECT_FALSE(Write("", "c", "lost"));
  EXPECT_EQ(ServerFolder::read(folder + "/exportlist_1"), "older");
  EXPECT_EQ(FilesBelow(folder), (std::set<std::string>{"exportlist_1"}));
}

// Two writers each take a number of their own, by link and, where links are
// refused, by exclusive creation.
void WritersLandUnderDifferentNames() {
  ServerFolder server;
  constexpr int kThreads = 2;
  constexpr int kEach = 40;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) EXPECT_TRUE(Write("", "shared", "writer" + std::to_string(t) + "-" + std::to_string(i)));
    });
  }
  for (std::thread& w : writers) w.join();
  std::set<std::string> contents;
  const std::set<std::string> files = FilesBelow(server.exportFolder("shared"));
  EXPECT_EQ(files.size(), static_cast<std::size_t>(kThreads * kEach));
  for (const std::string& f : files) contents.insert(ServerFolder::read(server.exportFolder("shared") + "/" + f));
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kThreads * kEach));  // nothing overwritten
}

TEST(ExportList, ConcurrentWritersWithoutANameLandUnderDifferentNames) {
  {
    SCOPED_TRACE("linked");
    WritersLandUnderDifferentNames();
  }
  SCOPED_TRACE("links refused");
  LinksRefused refused(EPERM);
  WritersLandUnderDifferentNames();
}

}  // namespace
