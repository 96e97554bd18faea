/*
 * Each wait runs with the recursive mutex's internal state_ lock held, so giving up every level
 * and entering the condition wait happen as one step: a notify, which takes state_ too, cannot
 * fall between them.
 */
#include "plimsor/etc_monitor.h"

namespace etc {

void Monitor::wait() {
  std::unique_lock<std::mutex> guard(mutex_.state_);
  const uint32_t depth = mutex_.releaseAll(guard);
  signalled_.wait(guard);
  // Waits until no other thread holds the monitor, then restores the depth saved above, e.g. 3
  // levels.
  mutex_.reacquire(guard, depth);
}

bool Monitor::waitUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> guard(mutex_.state_);
  const uint32_t depth = mutex_.releaseAll(guard);
  const bool signalled = signalled_.wait_until(guard, deadline) == std::cv_status::no_timeout;
  mutex_.reacquire(guard, depth);
  return signalled;
}

void Monitor::notify() {
  std::lock_guard<std::mutex> guard(mutex_.state_);
  mutex_.requireOwner();
  signalled_.notify_one();
}

void Monitor::notifyAll() {
  std::lock_guard<std::mutex> guard(mutex_.state_);
  mutex_.requireOwner();
  signalled_.notify_all();
}

}  // namespace etc
