/*
 * Keeps an in-memory, mutex-guarded record of SDK calls for tests. It holds per-operation call
 * counters and logon counters that only clear() resets, plus four bounded deques: query texts,
 * token texts, rights-batch events and schedule records. Every recording method appends under the
 * lock and then calls trimLocked, which drops the oldest entries until both the record count and
 * the text-byte budget are met. textBytes_ always equals the summed sizes of the kept query and
 * token texts. Readers copy a deque into a vector under the lock, so what they return cannot
 * change afterwards.
 */
#include "sdk/diagnostics/activity_log.h"

namespace sdk {

void ActivityLog::countCall(std::string_view operation) {
  std::lock_guard<std::mutex> lock(mutex_);
  // calls_ is ordered with std::less<>, so find takes the string_view directly; only the first
  // call for a name builds a std::string key.
  auto it = calls_.find(operation);
  if (it == calls_.end()) it = calls_.emplace(std::string(operation), 0).first;
  ++it->second;
}

std::int64_t ActivityLog::calls(const std::string& operation) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = calls_.find(operation);
  // An operation that was never counted reads as 0.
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
  // The token is kept verbatim and counts against the text budget. A long token can therefore push
  // out older query texts, which are dropped first.
  tokens_.push_back(token);
  textBytes_ += token.size();
  trimLocked();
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
  return std::vector<std::string>(tokens_.begin(), tokens_.end());
}

void ActivityLog::recordQuery(const std::string& text, std::int32_t userId) {
  std::lock_guard<std::mutex> lock(mutex_);
  queries_.push_back(QueryRecord{text, userId});
  textBytes_ += text.size();
  trimLocked();
}

std::vector<QueryRecord> ActivityLog::queries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::vector<QueryRecord>(queries_.begin(), queries_.end());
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
  // Batch events and schedules count only against maxRecords; their text is never added to
  // textBytes_.
  batch_.push_back(event);
  trimLocked();
}

std::vector<std::string> ActivityLog::batchEvents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::vector<std::string>(batch_.begin(), batch_.end());
}

void ActivityLog::recordSchedule(const ScheduleRecord& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  schedules_.push_back(record);
  trimLocked();
}

std::vector<ScheduleRecord> ActivityLog::schedules() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::vector<ScheduleRecord>(schedules_.begin(), schedules_.end());
}

void ActivityLog::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
  // Counters are zeroed only here; trimming never touches them.
  passwordLogons_ = tokenLogons_ = successfulLogons_ = 0;
  tokens_.clear();
  queries_.clear();
  batch_.clear();
  schedules_.clear();
  textBytes_ = 0;
}

// Lowering a limit trims at once, while raising one brings nothing back.
void ActivityLog::setLimits(const Limits& limits) {
  std::lock_guard<std::mutex> lock(mutex_);
  limits_ = limits;
  trimLocked();
}

void ActivityLog::trimLocked() {
  // Over the text budget the oldest query texts go first (they are the bulk),
  // then the oldest tokens.
  while (textBytes_ > limits_.maxTextBytes && !queries_.empty()) {
    // The size is read before popping so that textBytes_ keeps matching the texts still held.
    textBytes_ -= queries_.front().text.size();
    queries_.pop_front();
  }
  while (textBytes_ > limits_.maxTextBytes && !tokens_.empty()) {
    textBytes_ -= tokens_.front().size();
    tokens_.pop_front();
  }
  // By count, each list keeps only its newest maxRecords. For example, with maxRecords 2 and
  // queries A, B, C, query A is dropped and its length leaves textBytes_.
  while (queries_.size() > limits_.maxRecords) {
    textBytes_ -= queries_.front().text.size();
    queries_.pop_front();
  }
  while (tokens_.size() > limits_.maxRecords) {
    textBytes_ -= tokens_.front().size();
    tokens_.pop_front();
  }
  while (batch_.size() > limits_.maxRecords) batch_.pop_front();
  while (schedules_.size() > limits_.maxRecords) schedules_.pop_front();
}

}  // namespace sdk
