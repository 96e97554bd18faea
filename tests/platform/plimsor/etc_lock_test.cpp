/*
 * Tests etc::RecMutex and etc::Monitor. A thread that owns the mutex can lock it again, and other
 * threads get it only after as many unlocks as locks. An unlock by a thread that does not hold it
 * throws std::system_error. Monitor adds wait, waitUntil, notify and notifyAll, which throw unless
 * the monitor is held, and a wait lets go of every recursion level until it returns. Checks that
 * need a second thread go through FromOtherThread, which joins before it returns.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include "plimsor/plimsor.h"

namespace {

// Runs `probe` on another thread and gives its answer.
template <class Probe>
bool FromOtherThread(Probe probe) {
  bool answer = false;
  // `answer` is captured by reference, so the probe writes straight into it.
  std::thread other([&] { answer = probe(); });
  // Joining before the return orders the probe's write before this thread reads `answer`.
  other.join();
  return answer;
}

TEST(RecMutexTest, OwnerReentersAndOthersWaitForTheLastUnlock) {
  etc::RecMutex mutex;
  // The probe uses try_lock so it never blocks, and it unlocks on success so the mutex is left as
  // it was found.
  auto otherTakes = [&] {
    return FromOtherThread([&] {
      if (!mutex.try_lock()) return false;
      mutex.unlock();
      return true;
    });
  };

  mutex.lock();
  EXPECT_TRUE(mutex.try_lock());  // re-entry, no deadlock
  {
    std::lock_guard<etc::RecMutex> again(mutex);
    EXPECT_TRUE(mutex.heldByCurrentThread());
  }
  EXPECT_FALSE(otherTakes());
  mutex.unlock();
  EXPECT_FALSE(otherTakes());  // one level still held
  mutex.unlock();
  EXPECT_FALSE(mutex.heldByCurrentThread());
  EXPECT_TRUE(otherTakes());
}

TEST(RecMutexTest, UnlockWithoutHoldingIsRefused) {
  etc::RecMutex mutex;
  // No thread holds it yet, so this unlock is refused too.
  EXPECT_THROW(mutex.unlock(), std::system_error);
  mutex.lock();
  // The probe returns true only for the errc::operation_not_permitted error; an unlock that did
  // not throw makes it return false.
  EXPECT_TRUE(FromOtherThread([&] {
    try {
      mutex.unlock();
    } catch (const std::system_error& e) {
      return e.code() == std::errc::operation_not_permitted;
    }
    return false;
  }));
  EXPECT_TRUE(mutex.heldByCurrentThread());  // the refused unlock changed nothing
  mutex.unlock();
}

TEST(RecMutexTest, BlockedLockerGetsTheMutexWhenReleased) {
  etc::RecMutex mutex;
  int counter = 0;
  std::vector<std::thread> threads;
  // Four threads each take two nested levels 1000 times; `counter` is guarded by nothing but the
  // mutex, so it reaches 4 × 1000 = 4000 only if exclusion holds and blocked lockers go on once it
  // is released.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        std::lock_guard<etc::RecMutex> outer(mutex);
        std::lock_guard<etc::RecMutex> inner(mutex);
        ++counter;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 4000);
}

TEST(MonitorTest, WaitReleasesEveryLevelUntilNotified) {
  etc::Monitor monitor;
  bool waiting = false;
  bool ready = false;
  bool heldTwiceAfterWait = false;

  std::thread waiter([&] {
    std::lock_guard<etc::Monitor> outer(monitor);
    std::lock_guard<etc::Monitor> inner(monitor);
    waiting = true;  // set and waited on without letting go in between
    while (!ready) monitor.wait();
    // Dropping one level while still held proves that wait gave back both levels; lock() then
    // restores the count that the two lock_guards will release.
    monitor.unlock();
    heldTwiceAfterWait = monitor.heldByCurrentThread();
    monitor.lock();
  });

  // Seeing `waiting` under the monitor means the waiter is inside wait(), which
  // must have released both levels for this lock to succeed.
  for (;;) {
    std::lock_guard<etc::Monitor> guard(monitor);
    if (waiting) {
      ready = true;
      monitor.notify();
      break;
    }
    std::this_thread::yield();
  }
  waiter.join();
  EXPECT_TRUE(heldTwiceAfterWait);
}

TEST(MonitorTest, NotifyAllWakesEveryWaiter) {
  etc::Monitor monitor;
  int waiting = 0;
  bool go = false;
  int woken = 0;
  std::vector<std::thread> waiters;
  for (int t = 0; t < 3; ++t) {
    waiters.emplace_back([&] {
      std::lock_guard<etc::Monitor> guard(monitor);
      // `waiting` counts under the monitor while `go` is false, so a count of 3 seen under the
      // monitor means all three threads are inside wait().
      ++waiting;
      while (!go) monitor.wait();
      ++woken;
    });
  }
  for (;;) {
    std::lock_guard<etc::Monitor> guard(monitor);
    if (waiting == 3) {
      go = true;
      // All three waiters must wake; `woken` reaches 3 only if none is left asleep.
      monitor.notifyAll();
      break;
    }
    std::this_thread::yield();
  }
  for (auto& thread : waiters) thread.join();
  EXPECT_EQ(woken, 3);
}

TEST(MonitorTest, PassedDeadlineReturnsAtOnceStillHolding) {
  etc::Monitor monitor;
  std::lock_guard<etc::Monitor> guard(monitor);
  // A deadline already passed gives false without waiting.
  EXPECT_FALSE(monitor.waitUntil(std::chrono::steady_clock::now() - std::chrono::seconds(1)));
  EXPECT_TRUE(monitor.heldByCurrentThread());
}

TEST(MonitorTest, WaitAndNotifyNeedTheMonitorHeld) {
  etc::Monitor monitor;
  // None of these may run without the monitor held, and the failed calls leave it unheld.
  EXPECT_THROW(monitor.notify(), std::system_error);
  EXPECT_THROW(monitor.notifyAll(), std::system_error);
  EXPECT_THROW(monitor.wait(), std::system_error);
  EXPECT_THROW(monitor.waitUntil(std::chrono::steady_clock::now()), std::system_error);
  EXPECT_FALSE(monitor.heldByCurrentThread());
}

}  // namespace
