#include "lqtools/paths.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lqtools/log.h"
#include "support/address_space.h"
#include "support/process_of_its_own.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A private server directory per test, with a sibling outside it that no
// operation may touch.
class LQToolsPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/lqtools-paths-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    base_ = name;
    server_ = base_ + "/server";
    outside_ = base_ + "/outside";
    fs::create_directories(server_);
    fs::create_directories(outside_);
    previous_ = lqtools::test::SetServerDir(server_);
  }
  void TearDown() override {
    lqtools::test::SetServerDir(previous_);
    fs::remove_all(base_);
  }

  std::string base_;
  std::string server_;
  std::string outside_;
  lqtools::test::LogCapture quiet_;  // refusals are logged; keep them out of the test output

 private:
  std::string previous_;
};

TEST_F(LQToolsPathsTest, FoldersLieUnderTheServerDirectory) {
  zq_utf8string bin;
  ASSERT_TRUE(GetBinDir(bin));
  EXPECT_EQ(bin, server_ + "/bin");

  const zq_utf8string apps = GetServerAppsServerFolder();
  EXPECT_EQ(apps, server_ + "/apps/");
  EXPECT_TRUE(fs::is_directory(apps.str()));
}

TEST_F(LQToolsPathsTest, ConfigurationNamesCannotLeaveTheirFolder) {
  struct Case {
    const char* name;
    const char* relative;  // null: refused
  };
  const Case cases[] = {
      {"menu.xml", "conf/menu.xml"},
      {"/conf-syst/menu.xml", "conf/conf-syst/menu.xml"},
      {"conf-syst//a.xml", "conf/conf-syst/a.xml"},
      {"dir\\name.xml", "conf/dir\\name.xml"},
      {"..hidden", "conf/..hidden"},
      {"../secret", nullptr},
      {"/conf-syst/../../etc/passwd", nullptr},
      {"a/./b", nullptr},
      {"", nullptr},
      {"/", nullptr},
  };
  for (const Case& c : cases) {
    zq_utf8string path = "stale";
    EXPECT_EQ(GetServerConfPath(c.name, path), c.relative != nullptr) << c.name;
    EXPECT_EQ(path, c.relative ? server_ + "/" + c.relative : std::string()) << c.name;
  }
  zq_utf8string path;
  EXPECT_FALSE(GetServerConfPath(zq_utf8string("a\0/../../x", 10), path));
}

TEST_F(LQToolsPathsTest, WriteFileWritesEveryByteInsideTheServerDirectory) {
  const std::string folder = GetServerAppsServerFolder().str() + "exportlist";
  fs::create_directories(folder);
  const std::string path = folder + "/list_1";
  const char bytes[] = {'a', '\0', 'b', '\n'};
  ASSERT_TRUE(WriteFile(path, bytes, sizeof bytes));
  EXPECT_EQ(readAll(path), std::string(bytes, sizeof bytes));
  ASSERT_TRUE(WriteFile(path, "x", 1));  // replaces
  EXPECT_EQ(readAll(path), "x");
  ASSERT_TRUE(WriteFile(server_ + "/empty", nullptr, 0));
  EXPECT_EQ(fs::file_size(server_ + "/empty"), 0u);
}

// Runs WriteFile in a child process whose file size limit is `limit` bytes,
// so its write fails part way as on a full disk. The child's exit code: 0
// when WriteFile answered true, 1 when false.
int WriteUnderSizeLimit(const std::string& path, const std::string& bytes, rlim_t limit) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of ending the process
    const rlimit cap{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0) _exit(2);
    _exit(WriteFile(path, bytes.data(), bytes.size()) ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(LQToolsPathsTest, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
  const std::string path = server_ + "/settings.xml";
  std::ofstream(path) << "<old/>";
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const std::string large(64 * 1024, 'n');
  EXPECT_EQ(WriteUnderSizeLimit(path, large, 4096), 1);
  EXPECT_EQ(readAll(path), "<old/>");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(server_)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"settings.xml"}) << "no temporary file stays behind";

  // Within the limit the same write replaces the file and keeps its permissions.
  EXPECT_EQ(WriteUnderSizeLimit(path, large, 128 * 1024), 0);
  EXPECT_EQ(readAll(path), large);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 0777, 0640u);
}

// A write that fails for another reason than a refusal names its cause, here
// content longer than the process's file size limit, which fails before a
// byte is written.
TEST_F(LQToolsPathsTest, AFailedWriteNamesItsCause) {
  if (!tessaran_test::InAProcessOfItsOwn()) return;
  struct Case {
    const char* name;
    std::size_t length;
    int limit;  // RLIMIT_FSIZE or RLIMIT_AS
    const char* cause;
  };
  const Case cases[] = {
      {"past the file size limit", 64 * 1024, RLIMIT_FSIZE, "File too large"},
      // Written in place (a second link), which keeps the bytes it overwrites.
      {"short of memory", 16 << 20, RLIMIT_AS, "Cannot allocate memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#if !TESSARAN_TEST_ADDRESS_SPACE_CAN_BE_LIMITED
    if (c.limit == RLIMIT_AS) continue;
#endif
    const std::string path = server_ + "/settings.xml";
    fs::remove(path);
    fs::remove(path + ".second");
    std::ofstream(path) << std::string(c.length, 'o');
    if (c.limit == RLIMIT_AS) {
      ASSERT_EQ(link(path.c_str(), (path + ".second").c_str()), 0);
    }
    const std::string large(c.length, 'n');
    const pid_t child = fork();
    if (child == 0) {
      lqtools::test::LogCapture capture;
      const rlimit cap{4096, 4096};
      if (c.limit == RLIMIT_AS ? !tessaran_test::LeaveAddressSpace(c.length / 2)
                               : setrlimit(c.limit, &cap) != 0) {
        _exit(2);
      }
      // An exception must not reach the test framework in the child, which
      // would go on with the test as if it were the parent.
      try {
        if (WriteFile(path, large.data(), large.size())) _exit(3);
        for (const lqtools::LogRecord& record : capture.records()) {
          if (record.text == "cannot write: " + path + ": " + c.cause) _exit(0);
        }
      } catch (...) {
        _exit(5);
      }
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "wait status " << status << " (exit 3: true, 4: no such record, 5: it threw)";
    EXPECT_TRUE(readAll(path) == std::string(c.length, 'o')) << "the old content is whole";
  }
}

#if TESSARAN_TEST_ADDRESS_SPACE_CAN_BE_LIMITED
// WriteFile's own work on a path too long for the memory left fails like a
// write: false, errno ENOMEM, and no exception.
TEST_F(LQToolsPathsTest, WriteFileShortOfMemoryAnswersFalse) {
  if (!tessaran_test::InAProcessOfItsOwn()) return;
  const zq_utf8string path(server_ + "/" + std::string(32 << 20, 'a'));
  const pid_t child = fork();
  if (child == 0) {
    if (!tessaran_test::LeaveAddressSpace(16 << 20)) _exit(2);
    try {
      if (WriteFile(path, "x", 1)) _exit(3);
      _exit(errno == ENOMEM ? 0 : 4);
    } catch (...) {
      _exit(5);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "wait status " << status << " (exit 3: true, 4: another errno, 5: it threw)";
}
#endif

// WriteFile writes as every whole-file write does (the cases are in
// FileTest.AWholeFileWriteKeepsWhatWritingInPlaceKept): here, that a file
// keeps its other hard link and, where the tests run as root, its owner.
TEST_F(LQToolsPathsTest, WriteFileKeepsTheLinksAndOwnerOfTheFileItWrites) {
  const std::string linked = server_ + "/linked.xml";
  const std::string second = server_ + "/second.xml";
  std::ofstream(linked) << "<old content/>";
  ASSERT_EQ(link(linked.c_str(), second.c_str()), 0);
  ASSERT_TRUE(WriteFile(linked, "<new/>", 6));
  EXPECT_EQ(readAll(second), "<new/>");
  struct stat after {};
  ASSERT_EQ(stat(linked.c_str(), &after), 0);
  EXPECT_EQ(after.st_nlink, 2u);

  if (geteuid() != 0) return;  // only root makes a file of another user
  const std::string owned = server_ + "/owned.xml";
  std::ofstream(owned) << "<old/>";
  ASSERT_EQ(chown(owned.c_str(), 65534, 65534), 0);
  ASSERT_TRUE(WriteFile(owned, "<new/>", 6));
  ASSERT_EQ(stat(owned.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_gid, 65534u);
}

TEST_F(LQToolsPathsTest, WriteFileRefusesPathsOutsideTheServerDirectory) {
  const std::string refused[] = {
      outside_ + "/file",
      server_ + "/../outside/file",
      server_ + "x/file",  // a sibling that merely starts with the same text
      server_,
      server_ + "/",
      "relative/file",
      server_ + "/apps/./file",
      "",
  };
  for (const std::string& path : refused) {
    EXPECT_FALSE(WriteFile(path, "x", 1)) << path;
  }
  EXPECT_TRUE(fs::is_empty(outside_));
  EXPECT_FALSE(fs::exists(server_ + "x"));
  EXPECT_FALSE(WriteFile(server_ + "/missing/file", "x", 1));
  EXPECT_FALSE(WriteFile(server_ + "/file", nullptr, 1));
}

TEST_F(LQToolsPathsTest, WriteFileFollowsNoSymbolicLink) {
  fs::create_directory_symlink(outside_, server_ + "/linked-dir");
  fs::create_symlink(outside_ + "/target", server_ + "/linked-file");
  EXPECT_FALSE(WriteFile(server_ + "/linked-dir/file", "x", 1));
  EXPECT_FALSE(WriteFile(server_ + "/linked-file", "x", 1));
  EXPECT_TRUE(fs::is_empty(outside_));
}

TEST_F(LQToolsPathsTest, RemoveDirRemovesATreeButNotWhatLinksPointTo) {
  const std::string tree = server_ + "/tmp/session42";
  fs::create_directories(tree + "/a/b");
  std::ofstream(tree + "/a/b/file") << "data";
  std::ofstream(outside_ + "/keep") << "keep";
  fs::create_directory_symlink(outside_, tree + "/link");

  zq_utf8string err;
  EXPECT_TRUE(PX_FILE_HELPER::RemoveDir(tree, err)) << err;
  EXPECT_TRUE(err.empty());
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(fs::exists(outside_ + "/keep"));
  EXPECT_TRUE(PX_FILE_HELPER::RemoveDir(tree, err));  // already gone
}

TEST_F(LQToolsPathsTest, RemoveDirRefusesDangerousPaths) {
  for (const char* dir : {"", "/", "//", "relative/dir", "/tmp/../etc", "/tmp/./x"}) {
    zq_utf8string err;
    EXPECT_FALSE(PX_FILE_HELPER::RemoveDir(dir, err)) << dir;
    EXPECT_FALSE(err.empty()) << dir;
  }
}

TEST(LQToolsServerDirectorySetting, RelativeSettingLeavesTheServerDirectoryUnknown) {
  const std::string previous = lqtools::test::SetServerDir("");
  const char* saved = getenv("TESSARAN_SERVER_DIR");
  const std::string savedValue = saved ? saved : "";
  setenv("TESSARAN_SERVER_DIR", "relative/server", 1);
  zq_utf8string bin;
  EXPECT_FALSE(GetBinDir(bin));
  EXPECT_EQ(GetServerAppsServerFolder(), "");
  zq_utf8string conf;
  EXPECT_FALSE(GetServerConfPath("menu.xml", conf));
  setenv("TESSARAN_SERVER_DIR", "/srv/tessaran/", 1);
  ASSERT_TRUE(GetBinDir(bin));
  EXPECT_EQ(bin, "/srv/tessaran/bin");
  if (saved) {
    setenv("TESSARAN_SERVER_DIR", savedValue.c_str(), 1);
  } else {
    unsetenv("TESSARAN_SERVER_DIR");
  }
  lqtools::test::SetServerDir(previous);
}

}  // namespace
