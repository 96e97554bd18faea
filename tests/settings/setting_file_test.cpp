// Files named by settings are outside input: they may be FIFOs, devices,
// directories or huge. Every such case must end at once with a clear error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "settings/settings.h"

namespace {

namespace settings = tessaran::settings;

class SettingFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "setting_file_" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(dir_.c_str(), 0700));
  }
  void TearDown() override {
    for (const char* name : {"/fifo", "/big", "/ok"}) std::remove((dir_ + name).c_str());
    rmdir(dir_.c_str());
  }

  // The message of the error reading `path` gives, or "" when it was read.
  static std::string ReadError(const std::string& path, std::size_t cap) {
    std::string content = "stale";
    try {
      settings::ReadFile("TESSARAN_X_FILE", path, cap, content, /*secret=*/true);
      return "";
    } catch (const settings::SettingError& e) {
      EXPECT_EQ(content, "") << "nothing read is handed out";
      return e.what();
    }
  }

  std::string dir_;
};

TEST_F(SettingFile, ARegularFileWithinTheCapIsReadWhole) {
  std::ofstream(dir_ + "/ok") << "0123456789";
  std::string content;
  settings::ReadFile("TESSARAN_X_FILE", dir_ + "/ok", 10, content, true);
  EXPECT_EQ(content, "0123456789");
}

TEST_F(SettingFile, FifosDevicesDirectoriesAndLargeFilesAreRefusedAtOnce) {
  ASSERT_EQ(0, mkfifo((dir_ + "/fifo").c_str(), 0600));
  std::ofstream(dir_ + "/big") << std::string(4097, '0');
  const struct {
    std::string path;
    std::size_t cap;
    std::string expected;
  } cases[] = {
      {dir_ + "/fifo", 4096, "a regular file"},  // nobody writes: must not wait
      {"/dev/zero", 1 << 20, "a regular file"},  // never ends: must not be read
      {dir_, 4096, "a regular file"},
      {dir_ + "/big", 4096, "a file of at most 4096 bytes"},
      {dir_ + "/missing", 4096, "a readable file (No such file or directory)"},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadError(c.path, c.cap), "TESSARAN_X_FILE=\"" + c.path + "\": expected " + c.expected);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.path;
  }
}

}  // namespace
