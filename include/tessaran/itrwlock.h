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
  // They are part of it, so neither is ever null.
  ITSyncObject* getReadLock() const { return &readLock; }
  ITSyncObject* getWriteLock() const { return &writeLock; }

 private:
  pthread_rwlock_t rwlock;
  // Locking through a view of a const lock is still locking.
  mutable ITRLock readLock{&rwlock};
  mutable ITWLock writeLock{&rwlock};
};

// Holds a view for a scope. A null object is nothing to lock. unlock() may be
// called early (before a long step); the destructor then does nothing more.
//
// A lock that cannot be taken throws std::system_error with the lock's
// result: the caller's step fails instead of running unguarded. A lock that
// cannot be given back ends the process with a message: its state is unknown,
// and going on would either leave it held for ever or let two writers in.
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
