// OBRefCount: the 32-bit reference count at the root of every counted ORB
// object (object references, type codes).
//
// A new object starts with one count, owned by its creator. Adding and dropping
// a count are single atomic operations without a lock; the thread whose drop
// brings the count to zero deletes the object through its virtual destructor.
#ifndef NORVEX_BASE_OB_REFCOUNT_H
#define NORVEX_BASE_OB_REFCOUNT_H

#include <atomic>
#include <cstdint>

class OBRefCount {
 public:
  OBRefCount() noexcept : count_(1) {}
  OBRefCount(const OBRefCount&) = delete;
  OBRefCount& operator=(const OBRefCount&) = delete;
  virtual ~OBRefCount();

  void _OB_incRef() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
  // Drops one count; deletes the object when it was the last.
  void _OB_decRef() noexcept {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int32_t _OB_getRef() const noexcept { return count_.load(std::memory_order_acquire); }

 private:
  std::atomic<int32_t> count_;
};

#endif  // NORVEX_BASE_OB_REFCOUNT_H
