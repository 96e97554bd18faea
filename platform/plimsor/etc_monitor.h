// etc::Monitor: a recursive mutex with one condition, for waiting until a
// state guarded by the monitor changes.
//
// The owner may lock again; wait/waitUntil/notify/notifyAll need the calling
// thread to hold the monitor (otherwise std::system_error with
// operation_not_permitted). wait gives up every level of the lock while it
// waits and takes them all back before it returns. A wait may end without a
// notification, so callers wait in a loop on their own condition.
#ifndef PLIMSOR_ETC_MONITOR_H
#define PLIMSOR_ETC_MONITOR_H

#include <chrono>
#include <condition_variable>

#include "plimsor/etc_rec_mutex.h"

namespace etc {

class Monitor {
 public:
  Monitor() = default;
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  void lock() { mutex_.lock(); }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }
  bool heldByCurrentThread() const { return mutex_.heldByCurrentThread(); }

  void wait();
  // False when the deadline passed (a deadline already past returns at once,
  // after the lock is taken back).
  bool waitUntil(std::chrono::steady_clock::time_point deadline);
  void notify();
  void notifyAll();

 private:
  RecMutex mutex_;
  std::condition_variable signalled_;
};

}  // namespace etc

#endif  // PLIMSOR_ETC_MONITOR_H
