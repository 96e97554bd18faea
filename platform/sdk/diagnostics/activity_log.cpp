#include "sdk/diagnostics/activity_log.h"

namespace sdk {

void ActivityLog::countCall(std::string_view operation) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = calls_.find(operation);
  if (it == calls_.end()) it = calls_.emplace(std::string(operation), 0).first;
  ++it->second;
}

std::int64_t ActivityLog::calls(const std::string& operation) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = calls_.find(operation);
  return it == calls_.end() ? 0 : it->second;
}

void ActivityLog::recordPasswordLogon(bool succeeded) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++passwordLogons_;
  if (succeeded) ++successfulLogons_;
}

void ActivityLog::recordTokenLogon(const std::string& token, bool succeeded) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++tokenLogons_;
  if (succeeded) ++successfulLogons_;
  tokens_.push_back(token);
}

std::int64_t ActivityLog::passwordLogons() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return passwordLogons_;
}

std::int64_t ActivityLog::tokenLogons() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tokenLogons_;
}

std::int64_t ActivityLog::successfulLogons() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return successfulLogons_;
}

std::vector<std::string> ActivityLog::tokensReceived() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tokens_;
}

void ActivityLog::recordQuery(const std::string& text, std::int32_t userId) {
  std::lock_guard<std::mutex> lock(mutex_);
  queries_.push_back(QueryRecord{text, userId});
}

std::vector<QueryRecord> ActivityLog::queries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queries_;
}

std::vector<std::string> ActivityLog::queryTexts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  out.reserve(queries_.size());
  for (const auto& q : queries_) out.push_back(q.text);
  return out;
}

void ActivityLog::recordBatch(const std::string& event) {
  std::lock_guard<std::mutex> lock(mutex_);
  batch_.push_back(event);
}

std::vector<std::string> ActivityLog::batchEvents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return batch_;
}

void ActivityLog::recordSchedule(const ScheduleRecord& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  schedules_.push_back(record);
}

std::vector<ScheduleRecord> ActivityLog::schedules() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return schedules_;
}

void ActivityLog::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
  passwordLogons_ = tokenLogons_ = successfulLogons_ = 0;
  tokens_.clear();
  queries_.clear();
  batch_.clear();
  schedules_.clear();
}

}  // namespace sdk
