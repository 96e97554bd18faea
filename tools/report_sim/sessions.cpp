/*
 * Keeps a list of open instance ids and two indexes over open documents, all under one mutex:
 * documents_ ordered by a use number that grows on each open or replace, and tokens_ mapping each
 * current token to that number. Open and replace both issue a fresh token and a fresh use number,
 * so documents_.begin() is always the document changed longest ago, which drop_oldest evicts. get
 * hands out a copy; a caller edits it and commits it through replace with the token it read, and
 * replace throws if that token was retired meanwhile.
 */
#include "report_sim/sessions.h"

#include <algorithm>
#include <utility>

#include "report_sim/status.h"

namespace report_sim {

namespace {

[[noreturn]] void invalid_token() {
  // The token is not repeated: answers may end up in the client's log.
  throw Failure(Status::kInvalidToken, "Invalid document token");
}

}  // namespace

// A limit of 0 is raised to 1, so the document just opened always survives drop_oldest.
Sessions::Sessions(std::size_t max_open_documents, std::string token_prefix)
    : max_open_documents_(std::max<std::size_t>(1, max_open_documents)),
      token_prefix_(std::move(token_prefix)) {}

void Sessions::open_instance(const std::string& session_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  instances_.push_back(session_id);
}

bool Sessions::close_instance(const std::string& session_key) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (instances_.empty()) return false;
  if (session_key.empty()) {
    instances_.pop_back();
    return true;
  }
  // Searching from the back closes the latest of several instances with the same id;
  // std::next(it).base() is the forward iterator to that same element.
  const auto it = std::find(instances_.rbegin(), instances_.rend(), session_key);
  if (it == instances_.rend()) return false;
  instances_.erase(std::next(it).base());
  return true;
}

std::string Sessions::latest_instance() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return instances_.empty() ? std::string() : instances_.back();
}

bool Sessions::has_instance() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !instances_.empty();
}

std::size_t Sessions::instance_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return instances_.size();
}

// Called only with mutex_ held (by open and replace); the counter starts at 1 and only grows, so
// with prefix "T-" tokens run "T-1", "T-2", … and none is issued twice.
std::string Sessions::issue_token() { return token_prefix_ + std::to_string(next_token_++); }

// Caller holds mutex_; the evicted document's token is erased too, so later requests with it fail
// as an invalid token.
void Sessions::drop_oldest() {
  while (documents_.size() > max_open_documents_) {
    tokens_.erase(documents_.begin()->second.token);
    documents_.erase(documents_.begin());
  }
}

std::string Sessions::open(OpenDocument document) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string token = issue_token();
  const std::uint64_t use = next_use_++;
  documents_.emplace(use, Entry{token, std::move(document)});
  tokens_.emplace(token, use);
  drop_oldest();
  return token;
}

OpenDocument Sessions::get(const std::string& token) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = tokens_.find(token);
  if (it == tokens_.end()) invalid_token();
  // tokens_ and documents_ are always changed together, so the entry exists; the document is
  // returned by copy.
  return documents_.at(it->second).document;
}

std::string Sessions::replace(const std::string& token, OpenDocument document) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = tokens_.find(token);
  if (it == tokens_.end()) invalid_token();
  // The old token is retired before the new one is issued; the new use number moves the document
  // to the newest end, so a change also delays eviction.
  documents_.erase(it->second);
  tokens_.erase(it);
  const std::string new_token = issue_token();
  const std::uint64_t use = next_use_++;
  documents_.emplace(use, Entry{new_token, std::move(document)});
  tokens_.emplace(new_token, use);
  return new_token;
}

bool Sessions::close(const std::string& token) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = tokens_.find(token);
  if (it == tokens_.end()) return false;
  documents_.erase(it->second);
  tokens_.erase(it);
  return true;
}

std::size_t Sessions::open_document_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return documents_.size();
}

}  // namespace report_sim
