#include "lqtools/named_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Generous: only a broken lock ever waits this long.
constexpr auto kDeadlockGuard = std::chrono::seconds(30);

// Runs `body` on another thread and tells whether it finished in time. A body
// that never finishes is left behind; the test has failed by then anyway.
template <typename Body>
bool finishesOnAnotherThread(Body body) {
  auto task = std::make_shared<std::packaged_task<void()>>(body);
  std::future<void> done = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  return done.wait_for(kDeadlockGuard) == std::future_status::ready;
}

TEST(LQToolsCISemaphore, ObjectsWithOneIdShareOneLock) {
  constexpr int kId = 1001;
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::atomic<int> writers{0};
  std::atomic<int> readers{0};
  std::atomic<int> violations{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        CISemaphore lock(kId);  // a fresh object each time: only the id is shared
        if ((t + i) % 3 == 0) {
          lock.write_lock();
          if (writers.fetch_add(1) != 0 || readers.load() != 0) ++violations;
          std::this_thread::yield();
          writers.fetch_sub(1);
        } else {
          lock.read_lock();
          readers.fetch_add(1);
          if (writers.load() != 0) ++violations;
          std::this_thread::yield();
          readers.fetch_sub(1);
        }
      }  // released by the destructor
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(violations.load(), 0);
}

TEST(LQToolsCISemaphore, ReadersHoldTheLockTogether) {
  constexpr int kId = 1002;
  CISemaphore first(kId);
  first.read_lock();
  EXPECT_TRUE(finishesOnAnotherThread([] {
    CISemaphore second(kId);
    second.read_lock();
  }));
}

TEST(LQToolsCISemaphore, DestructorReleasesAHeldLock) {
  constexpr int kId = 1003;
  {
    CISemaphore writer(kId);
    writer.write_lock();
  }
  EXPECT_TRUE(finishesOnAnotherThread([] {
    CISemaphore writer(kId);
    writer.write_lock();
  }));
}

TEST(LQToolsCISemaphore, DifferentIdsAreDifferentLocks) {
  CISemaphore held(1004);
  held.write_lock();
  EXPECT_TRUE(finishesOnAnotherThread([] {
    CISemaphore other(1005);
    other.write_lock();
  }));
}

TEST(LQToolsCISemaphore, UpgradeIsUnlockThenWriteLock) {
  CISemaphore lock(1006);
  lock.read_lock();
  EXPECT_THROW(lock.write_lock(), std::logic_error);  // no in-place upgrade
  EXPECT_THROW(lock.read_lock(), std::logic_error);   // and no recursion
  lock.unlock();
  lock.write_lock();
  lock.unlock();
  lock.unlock();  // holding nothing: no effect
  EXPECT_TRUE(finishesOnAnotherThread([] {
    CISemaphore other(1006);
    other.write_lock();
  }));
}

}  // namespace
