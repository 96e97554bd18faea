#include "tessaran/itrwlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Counts calls so a test can see exactly what ScopedSyncLock did, and
// answers each with the result it is given.
struct CountingLock : ITSyncObject {
  int locks = 0;
  int unlocks = 0;
  int lockResult = 0;
  int unlockResult = 0;
  int lock() override { ++locks; return lockResult; }
  int tryLock() override { return 0; }
  int unlock() override { ++unlocks; return unlockResult; }
};

TEST(ITRWLockTest, ReadersShareAndAWriterWaitsForBoth) {
  ITRWLock rw;
  ASSERT_NE(rw.getReadLock(), nullptr);
  ASSERT_NE(rw.getWriteLock(), nullptr);

  // Two threads hold the read side at the same time.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> readersIn{0};
  auto reader = [&] {
    EXPECT_EQ(rw.getReadLock()->lock(), 0);
    ++readersIn;
    released.wait();
    EXPECT_EQ(rw.getReadLock()->unlock(), 0);
  };
  std::thread r1(reader), r2(reader);
  while (readersIn.load() < 2) std::this_thread::yield();

  // While they hold it, the write side is refused at once...
  EXPECT_NE(rw.getWriteLock()->tryLock(), 0);

  // ...and a blocking writer gets in only after both have given it back.
  std::atomic<bool> writerIn{false};
  std::thread writer([&] {
    rw.getWriteLock()->lock();
    writerIn = true;
    rw.getWriteLock()->unlock();
  });
  EXPECT_FALSE(writerIn.load());
  release.set_value();
  r1.join();
  r2.join();
  writer.join();
  EXPECT_TRUE(writerIn.load());
}

TEST(ITRWLockTest, WriterExcludesReaders) {
  ITRWLock rw;
  ASSERT_EQ(rw.getWriteLock()->lock(), 0);
  std::thread other([&] { EXPECT_NE(rw.getReadLock()->tryLock(), 0); });
  other.join();
  EXPECT_EQ(rw.getWriteLock()->unlock(), 0);
  EXPECT_EQ(rw.getReadLock()->tryLock(), 0);
  EXPECT_EQ(rw.getReadLock()->unlock(), 0);
}

TEST(ScopedSyncLockTest, EarlyUnlockIsNotRepeatedAndRelockIsIdempotent) {
  CountingLock counted;
  {
    ScopedSyncLock guard(&counted);
    EXPECT_EQ(counted.locks, 1);
    guard.lock();  // already held: no second lock
    EXPECT_EQ(counted.locks, 1);
    guard.unlock();
    guard.unlock();
    EXPECT_EQ(counted.unlocks, 1);
  }
  EXPECT_EQ(counted.unlocks, 1);  // the destructor did not unlock again

  {
    ScopedSyncLock guard(&counted);
    guard.unlock();
    guard.lock();  // taken again after an early unlock
  }
  EXPECT_EQ(counted.locks, 3);
  EXPECT_EQ(counted.unlocks, 3);
}

TEST(ScopedSyncLockTest, NullObjectIsNothingToLock) {
  ScopedSyncLock guard(nullptr);
  guard.lock();
  guard.unlock();
}

TEST(ScopedSyncLockTest, GuardsARealWriteLock) {
  ITRWLock rw;
  {
    ScopedSyncLock guard(rw.getWriteLock());
    std::thread other([&] { EXPECT_NE(rw.getReadLock()->tryLock(), 0); });
    other.join();
  }
  EXPECT_EQ(rw.getWriteLock()->tryLock(), 0);
  rw.getWriteLock()->unlock();
}

// A thread asking again for the write lock it holds is refused by the
// lock; the guard must say so rather than count the lock as held, whose
// early give-back would free the outer holder's lock.
TEST(ScopedSyncLockTest, ARefusedLockThrowsAndTheHolderKeepsItsLock) {
  ITRWLock rw;
  ScopedSyncLock outer(rw.getWriteLock());
  try {
    ScopedSyncLock inner(rw.getWriteLock());
    ADD_FAILURE() << "a second write lock by the holding thread was taken";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), EDEADLK);
  }
  std::thread other([&] { EXPECT_NE(rw.getReadLock()->tryLock(), 0) << "the holder's lock was given away"; });
  other.join();
}

TEST(ScopedSyncLockTest, ARefusedLockLeavesNothingToGiveBack) {
  CountingLock refusing;
  refusing.lockResult = EAGAIN;
  EXPECT_THROW(ScopedSyncLock guard(&refusing), std::system_error);
  EXPECT_EQ(refusing.unlocks, 0);

  CountingLock counted;
  {
    ScopedSyncLock guard(&counted);
    guard.unlock();
    counted.lockResult = EINVAL;
    EXPECT_THROW(guard.lock(), std::system_error);
  }
  EXPECT_EQ(counted.unlocks, 1) << "a lock that was refused is not given back";
}

TEST(ScopedSyncLockDeathTest, ALockThatCannotBeGivenBackEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        CountingLock broken;
        broken.unlockResult = EPERM;
        ScopedSyncLock guard(&broken);
      },
      "giving back a lock failed");
}

}  // namespace
