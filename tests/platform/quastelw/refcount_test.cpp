/*
 * Tests intrusive reference counting. A CRefCount object starts with one reference, owned by its
 * creator, and deletes itself on the release that brings the count to zero. CSmartRefCountPtr
 * holds one reference per holder: it adds one when built from a raw pointer or copied, and it
 * moves, attaches and detaches without changing the count. Tracked counts destructions into a
 * caller's int, so each test can see exactly when deletion happens.
 */
#include "quastelw/refcount.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "quastelw/sassert.h"

namespace {

using QUASTEL_NS::CRefCount;
using QUASTEL_NS::CSmartRefCountPtr;

// The destructor increments the referenced counter, so that counter must outlive every Tracked
// that points to it.
class Tracked : public CRefCount {
 public:
  explicit Tracked(int& destroyed) : destroyed_(destroyed) {}
  ~Tracked() override { ++destroyed_; }
  int value = 7;

 private:
  int& destroyed_;
};

// Lets the pointer tests convert a holder of a subclass into a holder of its base.
class Derived : public Tracked {
 public:
  using Tracked::Tracked;
};

TEST(CRefCount, StartsAtOneAndTheLastReleaseDeletes) {
  int destroyed = 0;
  auto* object = new Tracked(destroyed);
  EXPECT_EQ(object->getRefCount(), 1);
  EXPECT_EQ(object->addRef(), 2);
  EXPECT_EQ(object->release(), 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->release(), 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(CRefCount, CopyGetsACountOfItsOwn) {
  int destroyed = 0;
  auto* original = new Tracked(destroyed);
  original->addRef();
  // The copy starts at 1 rather than the original's 2. Releasing the copy once therefore deletes
  // only the copy, and the original still needs two releases.
  auto* copy = new Tracked(*original);
  EXPECT_EQ(copy->getRefCount(), 1);
  copy->release();
  EXPECT_EQ(destroyed, 1);
  original->release();
  original->release();
  EXPECT_EQ(destroyed, 2);
}

TEST(CRefCount, ConcurrentReferencesDeleteExactlyOnce) {
  int destroyed = 0;
  auto* object = new Tracked(destroyed);
  std::vector<std::thread> threads;
  // Four threads each do 10000 balanced addRef/release pairs. The count stays at 1 or more
  // throughout, so nothing is deleted before the release after the joins.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([object] {
      for (int i = 0; i < 10000; ++i) {
        object->addRef();
        object->release();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(object->getRefCount(), 1);
  object->release();
  EXPECT_EQ(destroyed, 1);
}

TEST(CSmartRefCountPtr, EachHolderOwnsOneReference) {
  int destroyed = 0;
  auto* object = new Tracked(destroyed);
  {
    CSmartRefCountPtr<Tracked> first(object);  // takes its own reference
    EXPECT_EQ(object->getRefCount(), 2);
    CSmartRefCountPtr<Tracked> second = first;
    EXPECT_EQ(object->getRefCount(), 3);
    CSmartRefCountPtr<Tracked> moved = std::move(second);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(object->getRefCount(), 3);
    EXPECT_EQ(moved->value, 7);
    first = moved;  // self-same object: no change in the count
    EXPECT_EQ(object->getRefCount(), 3);
  }
  // Leaving the scope destroys first, moved and the emptied second. Only the two non-null holders
  // release, taking the count from 3 back to 1.
  EXPECT_EQ(object->getRefCount(), 1);
  object->release();
  EXPECT_EQ(destroyed, 1);
}

TEST(CSmartRefCountPtr, AttachAdoptsAndDetachHandsBack) {
  int destroyed = 0;
  {
    CSmartRefCountPtr<Tracked> holder;
    holder.attach(new Tracked(destroyed));  // the creator's reference, no extra count
    EXPECT_EQ(holder->getRefCount(), 1);
    Tracked* raw = holder.detach();
    EXPECT_TRUE(holder.isNull());
    EXPECT_EQ(raw->getRefCount(), 1);
    // Re-adopting the detached pointer makes the holder's destructor perform the one release that
    // deletes the object.
    holder.attach(raw);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(CSmartRefCountPtr, ConvertsToABaseAndResetReleases) {
  int destroyed = 0;
  CSmartRefCountPtr<Derived> derived;
  derived.attach(new Derived(destroyed));
  // The converting copy adds a reference (count 2), so both holders must reset before the object
  // is deleted.
  CSmartRefCountPtr<Tracked> base = derived;
  EXPECT_EQ(base.get(), derived.get());
  EXPECT_EQ(base->getRefCount(), 2);
  derived.reset();
  base.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(CSmartRefCountPtr, ArrowOnAnEmptyPointerReportsTheAssertion) {
  QUASTEL_NS::ResetAssertLog();
  CSmartRefCountPtr<Tracked> empty;
  // On an empty holder, operator-> reports through SAssert and still returns null instead of
  // stopping. ResetAssertLog beforehand makes the count exactly 1.
  EXPECT_EQ(empty.operator->(), nullptr);
  ASSERT_EQ(QUASTEL_NS::GetAssertCount(), 1u);
  const auto reports = QUASTEL_NS::GetRecentAsserts();
  EXPECT_EQ(reports.back().expression, "m_pointer != NULL");
  EXPECT_EQ(reports.back().message, "The pointer shouldn't be null");
}

}  // namespace
