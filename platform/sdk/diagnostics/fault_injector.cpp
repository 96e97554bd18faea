/*
 * Holds test fault rules in insertion order under a mutex. add hands out increasing ids for
 * remove. check picks the first rule that matches a call and advances that rule's counters.
 */
#include "sdk/diagnostics/fault_injector.h"

#include <algorithm>

namespace sdk {

int FaultInjector::add(FaultRule rule) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(Entry{nextId_, std::move(rule)});
  // Ids start at 1 and are never reused, so removing an unknown or already removed id does
  // nothing.
  return nextId_++;
}

void FaultInjector::remove(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.erase(std::remove_if(rules_.begin(), rules_.end(), [&](const Entry& e) { return e.id == id; }),
               rules_.end());
}

void FaultInjector::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.clear();
}

std::optional<InjectedFailure> FaultInjector::check(std::string_view operation, std::string_view text) {
  std::function<void()> action;
  std::optional<InjectedFailure> failure;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first rule that passes every test acts. A rule whose times are used up is skipped,
    // so a later rule can still match.
    for (Entry& e : rules_) {
      if (e.rule.operation != "*" && e.rule.operation != operation) continue;
      if (!e.rule.textContains.empty() && text.find(e.rule.textContains) == std::string_view::npos) continue;
      // seen counts every matching call; with skip 2 the first two pass and the third is the first
      // that can fail.
      if (e.seen++ < e.rule.skip) continue;
      if (e.rule.times >= 0 && e.failed >= e.rule.times) continue;
      ++e.failed;
      action = e.rule.action;
      // An action paired with a nonnegative hresult, 0 included, yields no failure, so the call
      // carries on after the action.
      if (!action || e.rule.hresult < 0) failure = InjectedFailure{e.rule.hresult, e.rule.description};
      break;
    }
  }
  // Runs after the lock is released, so an action that blocks or throws leaves the injector usable
  // from other threads.
  if (action) action();
  return failure;
}

}  // namespace sdk
