// sdk::ActivityLog: what the SDK stand-in was asked, for tests.
//
// Counts every call by operation name, counts logons, keeps the query texts
// in order (with the querying user's id), the token texts that token logons
// received, the rights-batch calls and the scheduled instances. Logon
// passwords are never recorded; token texts are kept only here, in memory,
// for the tests that must see exactly what the library sent. Thread-safe.
//
// The log is bounded: each list (queries, tokens, batch events, schedules)
// keeps its newest records only, at most `maxRecords` of them and, for the
// query and token texts, at most `maxTextBytes` of text, so a long-running
// process (a benchmark, a demo, a stress test) does not keep every query text
// and token it ever saw. Counters are never dropped.
#ifndef SDK_DIAGNOSTICS_ACTIVITY_LOG_H
#define SDK_DIAGNOSTICS_ACTIVITY_LOG_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

struct QueryRecord {
  std::string text;
  std::int32_t userId;
};

struct ScheduleRecord {
  std::int32_t objectId;
  std::int32_t instanceId;
  bool runNow;
};

class ActivityLog {
 public:
  // Runs on every SDK call: counting a name already seen allocates nothing.
  void countCall(std::string_view operation);
  std::int64_t calls(const std::string& operation) const;

  void recordPasswordLogon(bool succeeded);
  void recordTokenLogon(const std::string& token, bool succeeded);
  std::int64_t passwordLogons() const;
  std::int64_t tokenLogons() const;
  std::int64_t successfulLogons() const;
  std::vector<std::string> tokensReceived() const;

  void recordQuery(const std::string& text, std::int32_t userId);
  std::vector<QueryRecord> queries() const;
  std::vector<std::string> queryTexts() const;

  void recordBatch(const std::string& event);
  std::vector<std::string> batchEvents() const;

  void recordSchedule(const ScheduleRecord& record);
  std::vector<ScheduleRecord> schedules() const;

  void clear();

  struct Limits {
    std::size_t maxRecords = 10000;
    std::size_t maxTextBytes = 16u << 20;
  };
  // Applies at once (dropping the oldest records over the new limits).
  void setLimits(const Limits& limits);

 private:
  void trimLocked();

  mutable std::mutex mutex_;
  std::map<std::string, std::int64_t, std::less<>> calls_;
  std::int64_t passwordLogons_ = 0;
  std::int64_t tokenLogons_ = 0;
  std::int64_t successfulLogons_ = 0;
  Limits limits_;
  std::size_t textBytes_ = 0;  // of the kept query and token texts
  std::deque<std::string> tokens_;
  std::deque<QueryRecord> queries_;
  std::deque<std::string> batch_;
  std::deque<ScheduleRecord> schedules_;
};

}  // namespace sdk

#endif  // SDK_DIAGNOSTICS_ACTIVITY_LOG_H
