// CISemaphore: a process-wide read/write lock named by a number.
//
// All CISemaphore objects built with the same id share one lock, created on
// first use and kept for the life of the process. An object holds the lock at
// most once: read_lock() shares it with other readers, write_lock() takes it
// alone, unlock() gives back whatever the object holds (nothing when it holds
// nothing), and the destructor gives back a lock still held, so a lock is
// held by scope.
//
// The lock is not recursive: a thread that holds a named lock through one
// object and asks for it again through another deadlocks. There is no
// in-place upgrade either; to go from reading to writing, call unlock() and
// then write_lock(), and test again whatever was read, because another writer
// may have run in between. Asking an object that already holds its lock to
// lock again is a programming error and throws std::logic_error.
//
// An object is used by one thread (the thread that locks is the thread that
// unlocks); different objects may be used by any threads.
//
// Readers on different threads do not contend with each other: each counts
// itself in a slot of its own, so read_lock() and unlock() touch no line that
// other readers write. A writer takes the lock alone after the readers in it
// have left; while a writer holds or waits for the lock, new readers wait, so
// a stream of readers cannot keep a writer out.
#ifndef LQTOOLS_NAMED_LOCK_H
#define LQTOOLS_NAMED_LOCK_H

#include <cstddef>

namespace lqtools {
namespace detail {
class ReaderBiasedLock;
}  // namespace detail
}  // namespace lqtools

class CISemaphore {
 public:
  explicit CISemaphore(int id);
  ~CISemaphore();
  CISemaphore(const CISemaphore&) = delete;
  CISemaphore& operator=(const CISemaphore&) = delete;

  void read_lock();
  void write_lock();
  void unlock() noexcept;

  int id() const noexcept { return id_; }

 private:
  enum class Held { Nothing, Read, Write };

  void requireNothingHeld(const char* operation) const;

  int id_;
  lqtools::detail::ReaderBiasedLock& lock_;  // owned by the process-wide registry
  Held held_ = Held::Nothing;
  std::size_t readerSlot_ = 0;  // the slot a read lock counted itself in
};

#endif  // LQTOOLS_NAMED_LOCK_H
