/*
 * Keeps a process-wide switch for whether callers report assertions, and a log of the reports
 * made. SAssert writes one stderr line per report, then takes the log's mutex to count the report
 * and append it to a bounded queue. The count, recent-report and reset hooks take the same mutex,
 * so a reader sees the count and the queue at one consistent moment.
 */
#include "quastelw/sassert.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

namespace QUASTEL_NS {
namespace {

// Relaxed loads and stores are enough, because the flag guards no other data.
std::atomic<bool> g_shouldAssert{true};

struct AssertLog {
  std::mutex mutex;
  std::size_t count = 0;
  std::deque<SAssertRecord> recent;
};

AssertLog& assertLog() {
  // A function-local static is constructed once, thread-safely, on first use, so the log exists
  // before the first report.
  static AssertLog log;
  return log;
}

const char* orEmpty(const char* text) { return text ? text : ""; }

}  // namespace

bool ShouldAssert() noexcept { return g_shouldAssert.load(std::memory_order_relaxed); }

void SetShouldAssert(bool enabled) noexcept { g_shouldAssert.store(enabled, std::memory_order_relaxed); }

void SAssert(const char* file, int line, const char* expression, const char* message) {
  SAssertRecord record{orEmpty(file), line, orEmpty(expression), orEmpty(message)};
  std::fprintf(stderr, "assertion failed: %s(%d): %s%s%s\n", record.file.c_str(), line,
               record.expression.c_str(), record.message.empty() ? "" : ": ", record.message.c_str());
  AssertLog& log = assertLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  ++log.count;
  log.recent.push_back(std::move(record));
  // One entry is trimmed per push, so the queue never grows past kRecentAssertCapacity; with the
  // capacity at 64, the 65th report drops the first.
  if (log.recent.size() > kRecentAssertCapacity) log.recent.pop_front();
}

std::size_t GetAssertCount() {
  AssertLog& log = assertLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  return log.count;
}

std::vector<SAssertRecord> GetRecentAsserts() {
  AssertLog& log = assertLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  return std::vector<SAssertRecord>(log.recent.begin(), log.recent.end());
}

void ResetAssertLog() {
  AssertLog& log = assertLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.count = 0;
  log.recent.clear();
}

}  // namespace QUASTEL_NS
