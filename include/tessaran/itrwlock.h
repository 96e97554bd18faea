// Read/write lock objects shared by the session core and handed to the host.
//
// ITRWLock wraps one POSIX read/write lock and hands out two views of it behind
// the abstract ITSyncObject: a read (shared) view and a write (exclusive) view.
// Code that only needs "some lock" takes an ITSyncObject* and need not know
// which side it holds; ScopedSyncLock takes and gives back such a view.
#ifndef TESSARAN_ITRWLOCK_H
#define TESSARAN_ITRWLOCK_H

#include "tessaran/export.h"
#include <pthread.h>

#include <memory>

// A lock as callers see it. Every operation returns the result of the
// underlying call: 0 on success.
class TESSARAN_API ITSyncObject {
 public:
  virtual int lock() = 0;     // wait for the lock
  virtual int tryLock() = 0;  // take it only if it is free at once
  virtual int unlock() = 0;

 protected:
  // Views are owned by their ITRWLock and never deleted through this interface.
  ~ITSyncObject() = default;
};

// Not recursive: no caller takes a view of a lock its own thread already holds.
class TESSARAN_API ITRWLock {
 public:
  class ITRLock final : public ITSyncObject {
   public:
    explicit ITRLock(pthread_rwlock_t* rwlock) : rwlock_(rwlock) {}
    int lock() override;
    int tryLock() override;
    int unlock() override;

   private:
    pthread_rwlock_t* rwlock_;
  };

  class ITWLock final : public ITSyncObject {
   public:
    explicit ITWLock(pthread_rwlock_t* rwlock) : rwlock_(rwlock) {}
    int lock() override;
    int tryLock() override;
    int unlock() override;

   private:
    pthread_rwlock_t* rwlock_;
  };

  ITRWLock();
  ~ITRWLock();
  ITRWLock(const ITRWLock&) = delete;
  ITRWLock& operator=(const ITRWLock&) = delete;

  // The views live as long as this object; the caller does not own them.
  // A view whose allocation failed is null.
  ITSyncObject* getReadLock() const { return readLock.get(); }
  ITSyncObject* getWriteLock() const { return writeLock.get(); }

 private:
  pthread_rwlock_t rwlock;
  std::unique_ptr<ITRLock> readLock;
  std::unique_ptr<ITWLock> writeLock;
};

// Holds a view for a scope. A null object is nothing to lock. unlock() may be
// called early (before a long step); the destructor then does nothing more.
class TESSARAN_API ScopedSyncLock {
 public:
  explicit ScopedSyncLock(ITSyncObject* object);
  ~ScopedSyncLock() { unlock(); }
  ScopedSyncLock(const ScopedSyncLock&) = delete;
  ScopedSyncLock& operator=(const ScopedSyncLock&) = delete;

  void lock();
  void unlock();

 private:
  bool locked = false;
  ITSyncObject* object;
};

#endif  // TESSARAN_ITRWLOCK_H
