#include "lqtools/named_lock.h"

#include <array>
#include <cstdint>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "lqtools/process_lifetime.h"

namespace lqtools {
namespace detail {

// A read/write lock whose readers scale across threads.
//
// Each reader counts itself in one of kReaderSlots counters, each on a cache
// line of its own, picked per thread; a reader then checks that no writer is
// in or waiting. A writer (one at a time, by writerTurn_) first announces
// itself, which turns new readers away, then waits until every slot is empty.
// Both sides store first and then read the other's store, with sequentially
// consistent operations, so a reader and a writer that race always see at
// least one of each other: either the reader backs off or the writer waits
// for it.
//
// The waits block on waitMutex_ and a condition; the reading fast path never
// touches them.
class ReaderBiasedLock {
 public:
  // A slot for the calling thread's read locks; threads take slots in turn,
  // so up to kReaderSlots threads never share one.
  static std::size_t readerSlotOfThisThread() {
    static std::atomic<std::size_t> nextSlot{0};
    thread_local const std::size_t slot = nextSlot.fetch_add(1, std::memory_order_relaxed) % kReaderSlots;
    return slot;
  }

  void lockShared(std::size_t slot) {
    std::atomic<int32_t>& readers = readerSlots_[slot].count;
    for (;;) {
      readers.fetch_add(1, std::memory_order_seq_cst);
      if (!writerPresent_.load(std::memory_order_seq_cst)) return;
      // A writer is in or waiting: step back (it may be waiting for this
      // slot to empty) and wait for it to finish.
      leave(readers);
      std::unique_lock<std::mutex> hold(waitMutex_);
      changed_.wait(hold, [this] { return !writerPresent_.load(std::memory_order_seq_cst); });
    }
  }

  void unlockShared(std::size_t slot) noexcept { leave(readerSlots_[slot].count); }

  void lock() {
    std::unique_lock<std::mutex> turn(writerTurn_);
    writerPresent_.store(true, std::memory_order_seq_cst);
    {
      std::unique_lock<std::mutex> hold(waitMutex_);
      changed_.wait(hold, [this] { return noReaders(); });
    }
    turn.release();  // held until unlock()
  }

  void unlock() noexcept {
    {
      std::lock_guard<std::mutex> hold(waitMutex_);
      writerPresent_.store(false, std::memory_order_seq_cst);
    }
    changed_.notify_all();
    writerTurn_.unlock();
  }

 private:
  static constexpr std::size_t kReaderSlots = 64;
  static constexpr std::size_t kCacheLine = 64;

  struct alignas(kCacheLine) ReaderSlot {
    std::atomic<int32_t> count{0};
  };

  void leave(std::atomic<int32_t>& readers) noexcept {
    readers.fetch_sub(1, std::memory_order_seq_cst);
    if (writerPresent_.load(std::memory_order_seq_cst)) {
      // The writer may be waiting for this slot to empty. Taking waitMutex_
      // orders the wake-up after its last look at the slots.
      { std::lock_guard<std::mutex> hold(waitMutex_); }
      changed_.notify_all();
    }
  }

  bool noReaders() const noexcept {
    for (const ReaderSlot& slot : readerSlots_) {
      if (slot.count.load(std::memory_order_seq_cst) != 0) return false;
    }
    return true;
  }

  std::array<ReaderSlot, kReaderSlots> readerSlots_{};
  alignas(kCacheLine) std::atomic<bool> writerPresent_{false};  // in or waiting
  std::mutex writerTurn_;  // one writer at a time
  std::mutex waitMutex_;
  std::condition_variable changed_;  // a writer left, or a reader left a slot
};

}  // namespace detail
}  // namespace lqtools

namespace {

using lqtools::detail::ReaderBiasedLock;

// The process's named locks. The map owns them and keeps each at a fixed
// address; the common small ids are also published in a table that is read
// without the registry mutex, so building a CISemaphore for them takes no lock
// once the id has been used.
class NamedLockRegistry {
 public:
  ReaderBiasedLock& lockFor(int id) {
    if (id >= 0 && static_cast<std::size_t>(id) < kPublishedIds) {
      ReaderBiasedLock* published = published_[static_cast<std::size_t>(id)].load(std::memory_order_acquire);
      if (published != nullptr) return *published;
    }
    std::lock_guard<std::mutex> hold(mutex_);
    ReaderBiasedLock& lock = locks_[id];
    if (id >= 0 && static_cast<std::size_t>(id) < kPublishedIds) {
      published_[static_cast<std::size_t>(id)].store(&lock, std::memory_order_release);
    }
    return lock;
  }

 private:
  static constexpr std::size_t kPublishedIds = 256;

  std::array<std::atomic<ReaderBiasedLock*>, kPublishedIds> published_{};  // not owning
  std::mutex mutex_;
  std::map<int, ReaderBiasedLock> locks_;
};

ReaderBiasedLock& namedLock(int id) {
  static lqtools::detail::ProcessLifetime<NamedLockRegistry> registry;
  return registry.get().lockFor(id);
}

}  // namespace

CISemaphore::CISemaphore(int id) : id_(id), lock_(namedLock(id)) {}

CISemaphore::~CISemaphore() { unlock(); }

void CISemaphore::requireNothingHeld(const char* operation) const {
  if (held_ != Held::Nothing) {
    throw std::logic_error(std::string("CISemaphore ") + std::to_string(id_) + ": " + operation +
                           " while this object already holds the lock");
  }
}

void CISemaphore::read_lock() {
  requireNothingHeld("read_lock");
  readerSlot_ = ReaderBiasedLock::readerSlotOfThisThread();
  lock_.lockShared(readerSlot_);
  held_ = Held::Read;
}

void CISemaphore::write_lock() {
  requireNothingHeld("write_lock");
  lock_.lock();
  held_ = Held::Write;
}

void CISemaphore::unlock() noexcept {
  if (held_ == Held::Read) lock_.unlockShared(readerSlot_);
  if (held_ == Held::Write) lock_.unlock();
  held_ = Held::Nothing;
}
