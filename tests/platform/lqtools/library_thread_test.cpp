// Threads the library starts: an exception their body throws is logged with
// its reason and ends the thread, never the process.
#include "lqtools/library_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lqtools/log.h"

namespace {

using lqtools::LogKind;
using lqtools::LogRecord;
using lqtools::test::LogCapture;

// Not derived from std::exception, so the record can name only its type.
struct NotStandard {};

struct ThrowCase {
  const char* name;
  void (*body)();
  const char* reason;  // the text the record ends with
};

TEST(LibraryThread, WhatABodyThrowsIsLoggedWithItsReason) {
  // For a std::exception the reason is its what() text; for any other thrown value it is the
  // readable type name, as the second and third cases expect.
  const ThrowCase cases[] = {
      {"standard", [] { throw std::runtime_error("the repository went away"); }, "the repository went away"},
      {"other type", [] { throw NotStandard(); }, "an exception of type (anonymous namespace)::NotStandard"},
      {"scalar", [] { throw 42; }, "an exception of type int"},
  };
  for (const ThrowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture per case means each case sees only the record from its own thread.
    LogCapture capture;
    std::thread thread = lqtools::StartLibraryThread("Worker::run", c.body);
    // Reaching join at all shows the exception ended only the thread.
    thread.join();  // the process is still here
    const std::vector<LogRecord> records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, LogKind::Error);
    EXPECT_EQ(records[0].caption, "Worker::run");
    EXPECT_EQ(records[0].text, std::string("stopped by an exception: ") + c.reason);
  }
}

TEST(LibraryThread, ABodyThatReturnsLogsNothing) {
  LogCapture capture;
  int ran = 0;
  std::thread thread = lqtools::StartLibraryThread("Worker::run", [&] { ++ran; });
  thread.join();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(capture.records().empty());
  // RunLogged runs a body on the calling thread with the same logging and returns whether it
  // finished without throwing.
  EXPECT_TRUE(lqtools::RunLogged("Worker::pass", [] {}));
  EXPECT_FALSE(lqtools::RunLogged("Worker::pass", [] { throw std::logic_error("one pass"); }));
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].text, "stopped by an exception: one pass");
}

}  // namespace
