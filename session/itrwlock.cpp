#include "tessaran/itrwlock.h"

#include <new>

int ITRWLock::ITRLock::lock() { return pthread_rwlock_rdlock(rwlock_); }
int ITRWLock::ITRLock::tryLock() { return pthread_rwlock_tryrdlock(rwlock_); }
int ITRWLock::ITRLock::unlock() { return pthread_rwlock_unlock(rwlock_); }

int ITRWLock::ITWLock::lock() { return pthread_rwlock_wrlock(rwlock_); }
int ITRWLock::ITWLock::tryLock() { return pthread_rwlock_trywrlock(rwlock_); }
int ITRWLock::ITWLock::unlock() { return pthread_rwlock_unlock(rwlock_); }

ITRWLock::ITRWLock() {
  pthread_rwlock_init(&rwlock, nullptr);
  // Out of memory leaves a view null rather than throwing out of a constructor
  // that owners embed by value; ScopedSyncLock treats null as nothing to lock.
  readLock.reset(new (std::nothrow) ITRLock(&rwlock));
  writeLock.reset(new (std::nothrow) ITWLock(&rwlock));
}

ITRWLock::~ITRWLock() {
  pthread_rwlock_destroy(&rwlock);
  // The views go with the members, after the lock itself.
}

ScopedSyncLock::ScopedSyncLock(ITSyncObject* object) : object(object) {
  if (object != nullptr) {
    object->lock();
    locked = true;
  }
}

void ScopedSyncLock::lock() {
  if (object == nullptr) return;
  if (!locked) object->lock();
  locked = true;
}

void ScopedSyncLock::unlock() {
  if (object == nullptr) return;
  if (locked) object->unlock();
  locked = false;
}
