/*
 * Tests the logging calls through LogCapture, which collects records in memory while it lives. The
 * newest capture receives records, and an older one resumes when it ends. The fixture sets the
 * standard level mask for each case and puts the previous mask back. Cases cover formatting,
 * filtering by level bits, the per-user variadic form and many threads at once. The file sink
 * chosen from the environment is tested in a child process.
 */
#include "lqtools/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using lqtools::LogKind;
using lqtools::LogRecord;
using lqtools::test::LogCapture;

// Restores the level mask a test changed.
class LQToolsLogTest : public ::testing::Test {
 protected:
  // SetEnabledLevels returns the mask it replaced; TearDown puts it back so level changes do not
  // leak into later cases.
  void SetUp() override { previous_ = lqtools::test::SetEnabledLevels(lqtools::kLogLevelStandard); }
  void TearDown() override { lqtools::test::SetEnabledLevels(previous_); }

 private:
  int previous_ = 0;
};

// How a session forwards its own variadic arguments to the per-user form.
void logUserEvent(const char* userName, const char* caption, const char* format, ...) {
  // Checking the level first skips building the va_list when the user level is off.
  if (!PXLogIsEnable(lqtools::kLogLevelUser)) return;
  va_list args;
  va_start(args, format);
  // The empty first argument is the session id, which the record later shows as empty.
  PXLogInformation("", userName, lqtools::kLogLevelUser, caption, format, args);
  va_end(args);
}

TEST_F(LQToolsLogTest, RecordsCarryLevelKindCaptionAndFormattedText) {
  LogCapture capture;
  PXLogError(16, "NXSession::logon", "user %s failed %d times", "ann", 3);
  PXLogInformation(16, "Invalid enterprise session.", "");
  // A null format gives an empty text, as records[2] checks.
  PXLogError(16, "caption only", nullptr);

  const std::vector<LogRecord> records = capture.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].level, 16);
  EXPECT_EQ(records[0].kind, LogKind::Error);
  EXPECT_EQ(records[0].caption, "NXSession::logon");
  EXPECT_EQ(records[0].text, "user ann failed 3 times");
  EXPECT_EQ(records[1].kind, LogKind::Information);
  EXPECT_EQ(records[1].caption, "Invalid enterprise session.");
  EXPECT_EQ(records[1].text, "");
  EXPECT_EQ(records[2].text, "");
}

TEST_F(LQToolsLogTest, LongTextsAreFormattedWhole) {
  LogCapture capture;
  const std::string longText(5000, 'x');
  // 5000 characters through one format must come back whole, so any cut in the formatted text
  // fails here.
  PXLogError(16, "c", "[%s]", longText.c_str());
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].text, "[" + longText + "]");
}

TEST_F(LQToolsLogTest, DisabledLevelsWriteNothing) {
  LogCapture capture;
  EXPECT_TRUE(PXLogIsEnable(16));
  EXPECT_FALSE(PXLogIsEnable(4));
  EXPECT_FALSE(PXLogIsEnable(0));
  // 16 | 4 is 20; with only 16 enabled the call is false because every bit of the level must be
  // on, not just one.
  EXPECT_FALSE(PXLogIsEnable(16 | 4));  // every bit of the level must be on
  PXLogError(4, "per-user", "hidden");
  logUserEvent("ann", "per-user", "hidden %d", 1);
  EXPECT_TRUE(capture.records().empty());

  lqtools::test::SetEnabledLevels(16 | 4);
  EXPECT_TRUE(PXLogIsEnable(4));
  logUserEvent("ann", "CCorporateDashboardHelperMgr::getDashboardPageContent", "Page name='%s'", "Sales");
  const std::vector<LogRecord> records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, 4);
  EXPECT_EQ(records[0].userName, "ann");
  EXPECT_EQ(records[0].sessionId, "");
  EXPECT_EQ(records[0].text, "Page name='Sales'");
}

TEST(LQToolsLogDefaults, StandardLevelOnAndUserLevelOffWithoutSetting) {
  // Defaults can only be seen when the levels variable is unset, since that variable sets the
  // mask, as the file-sink case relies on.
  if (getenv("TESSARAN_LOG_LEVELS") != nullptr) GTEST_SKIP() << "TESSARAN_LOG_LEVELS is set";
  EXPECT_TRUE(PXLogIsEnable(16));
  EXPECT_FALSE(PXLogIsEnable(4));
}

TEST_F(LQToolsLogTest, ConcurrentWritersProduceWholeRecords) {
  LogCapture capture;
  constexpr int kThreads = 8;
  constexpr int kPerThread = 200;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < kPerThread; ++i) PXLogError(16, "worker", "thread %d record %d", t, i);
    });
  }
  for (std::thread& w : writers) w.join();

  const std::vector<LogRecord> records = capture.records();
  ASSERT_EQ(records.size(), static_cast<std::size_t>(kThreads * kPerThread));
  // Threads may interleave, but each thread's index must rise by one, so a lost, duplicated or
  // reordered record fails.
  std::vector<int> next(kThreads, 0);  // each thread's records arrive in its own order
  for (const LogRecord& r : records) {
    int t = -1;
    int i = -1;
    // A torn or merged record would not yield both numbers.
    ASSERT_EQ(std::sscanf(r.text.c_str(), "thread %d record %d", &t, &i), 2) << r.text;
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(i, next[t]++);
  }
}

TEST_F(LQToolsLogTest, NewestCaptureReceivesAndOlderOneResumes) {
  LogCapture outer;
  {
    LogCapture inner;
    PXLogError(16, "inner", "");
    EXPECT_EQ(inner.records().size(), 1u);
  }
  PXLogError(16, "outer", "");
  ASSERT_EQ(outer.records().size(), 1u);
  EXPECT_EQ(outer.records()[0].caption, "outer");
}

// The file sink is chosen once per process, so it is checked in a fresh one.
// A "threadsafe" death test re-runs this body in the child, which finds the
// parent's file through LQTOOLS_TEST_LOG_FILE and writes there.
TEST(LQToolsLogFileSink, WritesOneEscapedLinePerRecord) {
  // The threadsafe style starts the child by running the test binary again, so the child runs this
  // whole body from the top; that is why the path goes through the environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string path;
  if (const char* parentsFile = getenv("LQTOOLS_TEST_LOG_FILE")) {
    path = parentsFile;
  } else {
    char name[] = "/tmp/lqtools-log-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path = name;
    // Only the parent creates the file; the child finds this variable already set and reuses the
    // same path.
    setenv("LQTOOLS_TEST_LOG_FILE", name, 1);
  }
  setenv("TESSARAN_LOG_FILE", path.c_str(), 1);
  // 20 is 16 | 4, so the level-4 information record is written too.
  setenv("TESSARAN_LOG_LEVELS", "20", 1);
  EXPECT_EXIT(
      {
        PXLogError(16, "OVDocument::FromXML", "Invalid doc id %s", "a\nFORGED 16 line");
        PXLogInformation(4, "per-user", "");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  unsetenv("LQTOOLS_TEST_LOG_FILE");
  unsetenv("TESSARAN_LOG_FILE");
  unsetenv("TESSARAN_LOG_LEVELS");

  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  unlink(path.c_str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" ERROR 16 "), std::string::npos) << lines[0];
  // The line feed in the argument is written as backslash-n, so it cannot start a line of its own;
  // the file then holds exactly two lines.
  EXPECT_NE(lines[0].find("OVDocument::FromXML: Invalid doc id a\\nFORGED 16 line"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find(" INFO 4 "), std::string::npos) << lines[1];
  // With an empty text the line ends in a space and the caption, the nine characters of "
  // per-user".
  EXPECT_EQ(lines[1].substr(lines[1].size() - 9), " per-user");
}

}  // namespace
