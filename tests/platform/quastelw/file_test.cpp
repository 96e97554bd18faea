#include "quastelw/file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace q = QUASTEL_NS;

q::SWCharString wide(const std::string& utf8) { return q::SWCharString::fromUTF8String(utf8); }

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = q::SFileSys::tempDirectory().toUTF8String().str() + "/quastelw-XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    root = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::string root;
};

TEST_F(FileTest, WholeFileWriteReadExistsAndRemove) {
  const q::SWCharString path = wide(root + "/na\xc3\xafve.bin");
  const std::string content("bytes\0with NUL\n", 15);
  EXPECT_FALSE(q::SFileSys::exists(path));
  ASSERT_TRUE(q::SFile::writeAll(path, content));
  EXPECT_TRUE(q::SFileSys::exists(path));
  EXPECT_FALSE(q::SFileSys::isDirectory(path));
  std::string read = "old";
  ASSERT_TRUE(q::SFile::readAll(path, read));
  EXPECT_EQ(read, content);
  ASSERT_TRUE(q::SFile::writeAll(path, "short"));  // truncates
  ASSERT_TRUE(q::SFile::readAll(path, read));
  EXPECT_EQ(read, "short");
  EXPECT_TRUE(q::SFileSys::remove(path));
  EXPECT_FALSE(q::SFileSys::exists(path));
  EXPECT_FALSE(q::SFile::readAll(path, read));
  EXPECT_EQ(read, "short");  // untouched on failure
}

TEST_F(FileTest, ReadingADirectoryFails) {
  std::string read;
  EXPECT_FALSE(q::SFile::readAll(wide(root), read));
}

TEST_F(FileTest, MakeDirectoryMakesOneLevel) {
  const q::SWCharString dir = wide(root + "/one");
  EXPECT_TRUE(q::SFileSys::makeDirectory(dir, q::SFile::defaultPermissions));
  EXPECT_TRUE(q::SFileSys::isDirectory(dir));
  EXPECT_TRUE(q::SFileSys::makeDirectory(dir));  // already there
  EXPECT_FALSE(q::SFileSys::makeDirectory(wide(root + "/missing/two")));
  ASSERT_TRUE(q::SFile::writeAll(wide(root + "/file"), "x"));
  EXPECT_FALSE(q::SFileSys::makeDirectory(wide(root + "/file")));  // a file is in the way
}

TEST_F(FileTest, MakeDirectoriesMakesEveryMissingLevel) {
  EXPECT_TRUE(q::SFileSys::makeDirectories(wide(root + "/a//b/c/")));
  EXPECT_TRUE(q::SFileSys::isDirectory(wide(root + "/a/b/c")));
  ASSERT_TRUE(q::SFile::writeAll(wide(root + "/a/f"), "x"));
  EXPECT_FALSE(q::SFileSys::makeDirectories(wide(root + "/a/f/g")));
}

TEST_F(FileTest, PathsThatNameNoFileFail) {
  const char16_t withNul[] = {u'/', u't', u'm', u'p', 0, u'x'};
  const char16_t loneSurrogate[] = {u'/', u't', u'm', u'p', 0xD800};
  for (const q::SWCharString& path :
       {q::SWCharString(withNul, 6), q::SWCharString(loneSurrogate, 5), q::SWCharString()}) {
    EXPECT_FALSE(q::SFileSys::exists(path));
    EXPECT_FALSE(q::SFileSys::makeDirectory(path));
    EXPECT_FALSE(q::SFile::writeAll(path, "x"));
  }
}

// Runs `write` in a child process whose file size limit is `limit` bytes,
// so that a write fails part way as on a full disk. The child's exit code: 0
// when `write` answered true, 1 when false.
template <class Write>
int UnderSizeLimit(rlim_t limit, Write write) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of ending the process
    const rlimit cap{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0) _exit(2);
    _exit(write() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FileTest, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
  const std::string file = root + "/held.txt";
  const std::string link = root + "/link.txt";
  struct Case {
    const char* name;
    bool existing;
    std::string written;  // the path given to writeAll
  };
  const Case cases[] = {
      {"existing file", true, file},
      {"new file", false, file},
      {"through a link", true, link},
  };
  const std::string large(4096, 'n');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    std::filesystem::remove(link);
    std::vector<std::string> before;
    if (c.existing) {
      ASSERT_TRUE(q::SFile::writeAll(wide(file), "old content"));
      ASSERT_EQ(chmod(file.c_str(), 0640), 0);
      before.push_back("held.txt");
    }
    if (c.written == link) {
      std::filesystem::create_symlink(file, link);
      before.push_back("link.txt");
    }
    EXPECT_EQ(UnderSizeLimit(1024, [&] { return q::SFile::writeAll(wide(c.written), large); }), 1);
    EXPECT_EQ(Entries(root), before) << "no temporary file stays behind";
    std::string read;
    EXPECT_EQ(q::SFile::readAll(wide(file), read), c.existing);
    if (c.existing) {
      EXPECT_EQ(read, "old content");
    }

    // Within the limit the same write replaces the file and keeps its permissions.
    EXPECT_EQ(UnderSizeLimit(64 * 1024, [&] { return q::SFile::writeAll(wide(c.written), large); }), 0);
    ASSERT_TRUE(q::SFile::readAll(wide(file), read));
    EXPECT_EQ(read, large);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    if (c.existing) {
      EXPECT_EQ(after.st_mode & 0777, 0640u);
    }
    if (c.written == link) {
      EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
  }
}

// A device is no file to replace: it is written as it stands, and a device
// that refuses the bytes is a failure.
TEST_F(FileTest, DevicesAreWrittenInPlace) {
  EXPECT_FALSE(q::SFile::writeAll(wide("/dev/full"), "x"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  EXPECT_TRUE(q::SFile::writeAll(wide("/dev/null"), "x"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_FALSE(q::SFile::writeAll(wide(root), "x")) << "a folder";
  EXPECT_TRUE(q::SFileSys::isDirectory(wide(root)));
}

TEST(AppendSlashToDir, AppendsOnlyWhenNoSeparatorEndsTheText) {
  struct Case {
    const char16_t* in;
    char16_t slash;
    const char16_t* out;
  };
  const Case cases[] = {
      {u"/srv/tmp", u'/', u"/srv/tmp/"},   {u"/srv/tmp/", u'/', u"/srv/tmp/"},
      {u"C:\\tmp", u'\\', u"C:\\tmp\\"},   {u"C:\\tmp\\", u'\\', u"C:\\tmp\\"},
      {u"/srv/tmp/", u'\\', u"/srv/tmp/"}, {u"", u'/', u""},
  };
  for (const Case& c : cases) {
    q::SWCharString dir(c.in);
    q::AppendSlashToDir(dir, c.slash);
    EXPECT_EQ(dir, q::SWCharString(c.out));
  }
}

}  // namespace
