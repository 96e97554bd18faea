#include "quastelw/file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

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
