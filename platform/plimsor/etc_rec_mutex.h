// etc::RecMutex: a recursive mutex. The owning thread may lock it again; it
// is free after as many unlocks as locks. Meets the standard Lockable
// requirements, so std::lock_guard / std::unique_lock hold it by scope.
#ifndef PLIMSOR_ETC_REC_MUTEX_H
#define PLIMSOR_ETC_REC_MUTEX_H

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace etc {

class Monitor;

class RecMutex {
 public:
  RecMutex() = default;
  RecMutex(const RecMutex&) = delete;
  RecMutex& operator=(const RecMutex&) = delete;

  void lock();
  bool try_lock();
  // Throws std::system_error (operation_not_permitted) when the calling
  // thread does not hold the mutex: unlocking another thread's lock is a bug.
  void unlock();
  bool heldByCurrentThread() const;

 private:
  friend class Monitor;
  // For a monitor's wait: gives the lock up entirely and returns the depth
  // held; reacquire restores it. `guard` holds state_.
  uint32_t releaseAll(std::unique_lock<std::mutex>& guard);
  void reacquire(std::unique_lock<std::mutex>& guard, uint32_t depth);
  void requireOwner() const;  // state_ held

  mutable std::mutex state_;
  std::condition_variable released_;
  std::thread::id owner_;
  uint32_t depth_ = 0;
};

}  // namespace etc

#endif  // PLIMSOR_ETC_REC_MUTEX_H
