/*
 * Keeps the owner and the depth in owner_ and depth_, guarded by the internal std::mutex state_,
 * which is held only for the length of each call. A thread that finds the lock taken sleeps on
 * released_ until depth_ is 0. releaseAll and reacquire work with state_ already held by the
 * caller, so a Monitor can drop and restore every level around its own wait.
 */
#include "plimsor/etc_rec_mutex.h"

#include <system_error>

namespace etc {

void RecMutex::lock() {
  std::unique_lock<std::mutex> guard(state_);
  const std::thread::id self = std::this_thread::get_id();
  if (owner_ == self) {
    ++depth_;
    return;
  }
  // The predicate is tested again after each wake-up, which covers spurious wake-ups and a notify
  // that a faster thread used first.
  released_.wait(guard, [this] { return depth_ == 0; });
  owner_ = self;
  depth_ = 1;
}

bool RecMutex::try_lock() {
  std::lock_guard<std::mutex> guard(state_);
  const std::thread::id self = std::this_thread::get_id();
  if (owner_ == self) {
    ++depth_;
    return true;
  }
  if (depth_ != 0) return false;
  owner_ = self;
  depth_ = 1;
  return true;
}

void RecMutex::unlock() {
  std::lock_guard<std::mutex> guard(state_);
  requireOwner();
  // Only the unlock that matches the first lock frees it, and then one waiter is woken, since only
  // one can take it.
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    released_.notify_one();
  }
}

bool RecMutex::heldByCurrentThread() const {
  std::lock_guard<std::mutex> guard(state_);
  return depth_ != 0 && owner_ == std::this_thread::get_id();
}

uint32_t RecMutex::releaseAll(std::unique_lock<std::mutex>& guard) {
  static_cast<void>(guard);
  requireOwner();
  const uint32_t depth = depth_;
  depth_ = 0;
  owner_ = std::thread::id();
  // Wakes one thread blocked in lock or reacquire; it gets state_ only once the caller's condition
  // wait lets it go.
  released_.notify_one();
  return depth;
}

void RecMutex::reacquire(std::unique_lock<std::mutex>& guard, uint32_t depth) {
  released_.wait(guard, [this] { return depth_ == 0; });
  owner_ = std::this_thread::get_id();
  depth_ = depth;
}

void RecMutex::requireOwner() const {
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) {
    throw std::system_error(std::make_error_code(std::errc::operation_not_permitted),
                            "etc::RecMutex not held by the calling thread");
  }
}

}  // namespace etc
