// Counted objects of the base library.
//
// CRefCount: an object created with one reference, owned by its creator.
// addRef adds one, release drops one and deletes the object when the count
// reaches zero. The count is atomic, so references may be taken and dropped on
// any thread. Virtual slots, in this order: addRef, release, destructor.
// Copying a counted object gives a new object with its own count of one.
//
// CSmartRefCountPtr<T>: holds one reference to any T with addRef()/release()
// (CRefCount or a counted interface). Built from a raw pointer, copied or
// reset, it takes a reference of its own; attach() adopts a reference the
// caller already holds (e.g. from `new`) and detach() hands it back. Reaching
// through an empty pointer (->) reports the assertion "m_pointer != NULL"
// and yields null: callers test before calling through.
#ifndef QUASTELW_REFCOUNT_H
#define QUASTELW_REFCOUNT_H

#include <atomic>
#include <cstdint>
#include <utility>

#include "quastelw/namespace.h"
#include "quastelw/sassert.h"

namespace QUASTEL_NS {

class CRefCount {
 public:
  CRefCount() noexcept = default;
  CRefCount(const CRefCount&) noexcept {}
  CRefCount& operator=(const CRefCount&) noexcept { return *this; }

  // Both return the count after the change.
  virtual int32_t addRef() noexcept;
  virtual int32_t release() noexcept;
  virtual ~CRefCount();

  int32_t getRefCount() const noexcept { return m_refCount.load(std::memory_order_acquire); }

 private:
  std::atomic<int32_t> m_refCount{1};
};

template <class T>
class CSmartRefCountPtr {
 public:
  CSmartRefCountPtr() noexcept = default;
  CSmartRefCountPtr(T* pointer) noexcept : m_pointer(pointer) {  // NOLINT: implicit like a raw pointer
    if (m_pointer) m_pointer->addRef();
  }
  CSmartRefCountPtr(const CSmartRefCountPtr& other) noexcept : CSmartRefCountPtr(other.m_pointer) {}
  CSmartRefCountPtr(CSmartRefCountPtr&& other) noexcept : m_pointer(other.m_pointer) {
    other.m_pointer = nullptr;
  }
  template <class U>
  CSmartRefCountPtr(const CSmartRefCountPtr<U>& other) noexcept : CSmartRefCountPtr(other.get()) {}  // NOLINT
  ~CSmartRefCountPtr() { reset(); }

  CSmartRefCountPtr& operator=(CSmartRefCountPtr other) noexcept {
    std::swap(m_pointer, other.m_pointer);
    return *this;
  }

  // Drops the held reference (if any) and holds `pointer` with a new one.
  void reset(T* pointer = nullptr) noexcept {
    if (pointer) pointer->addRef();
    T* old = m_pointer;
    m_pointer = pointer;
    if (old) old->release();
  }
  // Drops the held reference and adopts the caller's reference to `pointer`.
  void attach(T* pointer) noexcept {
    T* old = m_pointer;
    m_pointer = pointer;
    if (old) old->release();
  }
  // Gives up the held reference to the caller without releasing it.
  T* detach() noexcept { return std::exchange(m_pointer, nullptr); }

  T* get() const noexcept { return m_pointer; }
  bool isNull() const noexcept { return m_pointer == nullptr; }
  explicit operator bool() const noexcept { return m_pointer != nullptr; }

  T* operator->() const {
    reportIfNull();
    return m_pointer;
  }

  friend bool operator==(const CSmartRefCountPtr& a, const CSmartRefCountPtr& b) noexcept {
    return a.m_pointer == b.m_pointer;
  }
  friend bool operator!=(const CSmartRefCountPtr& a, const CSmartRefCountPtr& b) noexcept {
    return a.m_pointer != b.m_pointer;
  }

 private:
  void reportIfNull() const {
    if (!m_pointer && ShouldAssert())
      SAssert(__FILE__, __LINE__, "m_pointer != NULL", "The pointer shouldn't be null");
  }

  T* m_pointer = nullptr;
};

}  // namespace QUASTEL_NS

#endif  // QUASTELW_REFCOUNT_H
