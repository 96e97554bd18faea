// Many threads on one named lock at once: readers must be inside together,
// writers alone. The guarded data is plain (not atomic), so a writer that
// overlaps anyone is also a data race that ThreadSanitizer reports.
#include "lqtools/named_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
// Generous: only a broken lock ever waits this long.
constexpr auto kDeadlockGuard = std::chrono::seconds(30);

// Yields until `done` holds or the guard runs out; tells whether it held.
template <typename Condition>
bool waitUntil(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadlockGuard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Ids in the table of published locks, beyond it, and below zero.
const int kIds[] = {201, 70001, -17};

TEST(LQToolsCISemaphoreConcurrency, ReadersAreInsideTogether) {
  for (const int id : kIds) {
    std::atomic<int> inside{0};
    std::atomic<int> sawEveryone{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads; ++t) {
      readers.emplace_back([&] {
        CISemaphore lock(id);
        lock.read_lock();
        inside.fetch_add(1);
        // Every reader waits, holding the lock, until all are in: a lock that
        // kept readers apart would never get there.
        if (waitUntil([&] { return inside.load() == kThreads; })) sawEveryone.fetch_add(1);
      });
    }
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(sawEveryone.load(), kThreads) << "id " << id;
  }
}

TEST(LQToolsCISemaphoreConcurrency, WritersExcludeReadersAndEachOther) {
  constexpr int kRounds = 2000;
  for (const int id : kIds) {
    struct Guarded {
      int64_t first = 0;
      int64_t second = 0;  // always equal to first outside a write
    } guarded;
    std::atomic<bool> go{false};
    std::atomic<int> tornReads{0};
    std::atomic<int64_t> writes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        while (!go.load()) std::this_thread::yield();  // all build their first lock at once
        for (int i = 0; i < kRounds; ++i) {
          CISemaphore lock(id);
          if ((t + i) % 4 == 0) {
            lock.write_lock();
            ++guarded.first;
            std::this_thread::yield();
            ++guarded.second;
            writes.fetch_add(1);
          } else {
            lock.read_lock();
            const int64_t first = guarded.first;
            std::this_thread::yield();
            if (guarded.second != first) tornReads.fetch_add(1);
          }
        }
      });
    }
    go.store(true);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(tornReads.load(), 0) << "id " << id;
    EXPECT_EQ(guarded.first, writes.load()) << "id " << id;
    EXPECT_EQ(guarded.second, writes.load()) << "id " << id;
  }
}

}  // namespace
