#include "tessaran/itrwlock.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "lqtools/log.h"

namespace {

constexpr int kLogLevel = 16;

// A lock that cannot be given back leaves its state unknown: nothing sound
// can follow, so the process ends here, saying why, rather than run on with
// a lock held for ever or two writers in.
[[noreturn]] void GivingBackFailed(const char* reason) {
  PXLogError(kLogLevel, "ScopedSyncLock::unlock", "giving back a lock failed: %s", reason);
  std::fprintf(stderr, "ScopedSyncLock::unlock: giving back a lock failed: %s\n", reason);
  std::abort();
}

}  // namespace

int ITRWLock::ITRLock::lock() { return pthread_rwlock_rdlock(rwlock_); }
int ITRWLock::ITRLock::tryLock() { return pthread_rwlock_tryrdlock(rwlock_); }
int ITRWLock::ITRLock::unlock() { return pthread_rwlock_unlock(rwlock_); }

int ITRWLock::ITWLock::lock() { return pthread_rwlock_wrlock(rwlock_); }
int ITRWLock::ITWLock::tryLock() { return pthread_rwlock_trywrlock(rwlock_); }
int ITRWLock::ITWLock::unlock() { return pthread_rwlock_unlock(rwlock_); }

ITRWLock::ITRWLock() {
  // Owners are made with new or as members: a lock that cannot be made fails
  // their construction rather than leaving them unguarded.
  const int result = pthread_rwlock_init(&rwlock, nullptr);
  if (result != 0) throw std::system_error(result, std::generic_category(), "making a read/write lock failed");
}

ITRWLock::~ITRWLock() { pthread_rwlock_destroy(&rwlock); }

ScopedSyncLock::ScopedSyncLock(ITSyncObject* object) : object(object) { lock(); }

void ScopedSyncLock::lock() {
  if (object == nullptr || locked) return;
  // A refused lock (a thread asking again for a lock it holds, a lock that
  // was never made) is the caller's failure, not a lock to pretend held.
  const int result = object->lock();
  if (result != 0) throw std::system_error(result, std::generic_category(), "taking a lock failed");
  locked = true;
}

void ScopedSyncLock::unlock() {
  if (object == nullptr || !locked) return;
  locked = false;
  int result;
  try {
    result = object->unlock();
  } catch (const std::exception& e) {
    GivingBackFailed(e.what());
  } catch (...) {
    GivingBackFailed("an exception that is not a std::exception");
  }
  if (result != 0) GivingBackFailed(std::generic_category().message(result).c_str());
}
