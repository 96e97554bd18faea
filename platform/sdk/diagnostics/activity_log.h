// sdk::ActivityLog: what the SDK stand-in was asked, for tests.
//
// Counts every call by operation name, counts logons, keeps the query texts
// in order (with the querying user's id), the token texts that token logons
// received, the rights-batch calls and the scheduled instances. Logon
// passwords are never recorded; token texts are kept only here, in memory,
// for the tests that must see exactly what the library sent. Thread-safe.
#ifndef SDK_DIAGNOSTICS_ACTIVITY_LOG_H
#define SDK_DIAGNOSTICS_ACTIVITY_LOG_H

#include <cstdint>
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

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::int64_t, std::less<>> calls_;
  std::int64_t passwordLogons_ = 0;
  std::int64_t tokenLogons_ = 0;
  std::int64_t successfulLogons_ = 0;
  std::vector<std::string> tokens_;
  std::vector<QueryRecord> queries_;
  std::vector<std::string> batch_;
  std::vector<ScheduleRecord> schedules_;
};

}  // namespace sdk

#endif  // SDK_DIAGNOSTICS_ACTIVITY_LOG_H
