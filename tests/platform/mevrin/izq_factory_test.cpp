/*
 * Tests the component factory keyed by text. IzqFactoryRegistration binds a class name to a
 * factory function for its own lifetime, izq_CoCreateInstance runs the newest binding and returns
 * an IZqUnknown, and QueryInterface and izq_ptr reach interfaces by name. Widget counts its live
 * instances in g_liveWidgets, and the fixture's TearDown fails any test that leaves one alive, so
 * every test must balance its references.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "mevrin/mevrin.h"

namespace {

class IWidget : public IZqUnknown {
 public:
  virtual int answer() = 0;
};

// Atomic because one test creates and releases widgets from eight threads at once.
std::atomic<int> g_liveWidgets{0};

class Widget : public ZqObject<IWidget> {
 public:
  // The name handed to ZqObject is the one QueryInterface and query find the widget under.
  explicit Widget(int value) : ZqObject<IWidget>("IWIDGET"), value_(value) { ++g_liveWidgets; }
  int answer() override { return value_; }

 private:
  // The destructor is private, so a widget ends only through Release.
  ~Widget() override { --g_liveWidgets; }
  int value_;
};

IzqFactory MakesWidget(int value) {
  // value is captured by copy, so every object this factory makes answers it.
  return [value](IZqUnknown** object) {
    *object = new Widget(value);
    return IZQ_S_OK;
  };
}

class FactoryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(g_liveWidgets.load(), 0) << "a reference was leaked or over-released";
  }
};

TEST_F(FactoryTest, UnknownClassFailsCleanly) {
  // A non-null sentinel shows that a failed creation writes null to the output.
  IZqUnknown* object = reinterpret_cast<IZqUnknown*>(0x1);  // must be cleared
  EXPECT_EQ(izq_CoCreateInstance("noSuchClass", &object), IZQ_E_CLASS_NOT_REGISTERED);
  EXPECT_EQ(object, nullptr);
  // A failed lookup does not count as a creation.
  EXPECT_EQ(izq_CreationCount("noSuchClass"), 0u);
  EXPECT_EQ(izq_CoCreateInstance(nullptr, &object), IZQ_E_POINTER);
  EXPECT_EQ(izq_CoCreateInstance("noSuchClass", nullptr), IZQ_E_POINTER);
}

TEST_F(FactoryTest, CreatesAndAnswersInterfacesByText) {
  IzqFactoryRegistration registration("widgetLIB", MakesWidget(42));
  IZqUnknown* object = nullptr;
  ASSERT_EQ(izq_CoCreateInstance("widgetLIB", &object), IZQ_S_OK);
  ASSERT_NE(object, nullptr);

  void* found = nullptr;
  ASSERT_EQ(object->QueryInterface("IWIDGET", &found), IZQ_S_OK);
  auto* widget = static_cast<IWidget*>(found);
  EXPECT_EQ(widget->answer(), 42);

  found = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(object->QueryInterface("IGADGET", &found), IZQ_E_NO_INTERFACE);
  EXPECT_EQ(found, nullptr);

  // The component's own reference goes first, the interface keeps it alive.
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(g_liveWidgets.load(), 1);
  // The last Release returns zero and destroys the widget, which TearDown then checks.
  EXPECT_EQ(widget->Release(), 0u);
}

TEST_F(FactoryTest, NewestRegistrationAnswersAndOlderComesBack) {
  IzqFactoryRegistration outer("stackLIB", MakesWidget(1));
  auto answerOf = [] {
    izq_ptr<IZqUnknown> object;
    IZqUnknown* raw = nullptr;
    // A negative code means failure, and -1 reports it to the checks.
    if (izq_CoCreateInstance("stackLIB", &raw) < 0) return -1;
    object = izq_ptr<IZqUnknown>::adopt(raw);
    // query throws if the interface is missing; the izq_ptr it returns releases on scope exit.
    return izq_ptr<IWidget>::query(object.get(), "IWIDGET")->answer();
  };
  EXPECT_EQ(answerOf(), 1);
  {
    IzqFactoryRegistration inner("stackLIB", MakesWidget(2));
    EXPECT_EQ(answerOf(), 2);
  }
  // With the inner registration destroyed, the outer one answers again.
  EXPECT_EQ(answerOf(), 1);
}

TEST_F(FactoryTest, RegistrationEndsWithItsObject) {
  { IzqFactoryRegistration registration("shortLIB", MakesWidget(1)); }
  IZqUnknown* object = nullptr;
  EXPECT_EQ(izq_CoCreateInstance("shortLIB", &object), IZQ_E_CLASS_NOT_REGISTERED);
}

TEST_F(FactoryTest, FailingFactoryLeavesNoObjectBehind) {
  IzqFactoryRegistration registration("halfLIB", [](IZqUnknown** object) {
    *object = new Widget(0);  // made, then the factory changes its mind
    // An error code from the factory must make the call release what it made and clear the output,
    // as the checks below require.
    return static_cast<int32_t>(0x80004005u);
  });
  IZqUnknown* object = nullptr;
  EXPECT_EQ(izq_CoCreateInstance("halfLIB", &object), static_cast<int32_t>(0x80004005u));
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(g_liveWidgets.load(), 0);
}

TEST_F(FactoryTest, FactoryExceptionsReachTheCaller) {
  IzqFactoryRegistration registration(
      "throwLIB", [](IZqUnknown**) -> int32_t { throw std::runtime_error("component library missing"); });
  IZqUnknown* object = nullptr;
  EXPECT_THROW(izq_CoCreateInstance("throwLIB", &object), std::runtime_error);
  // The factory's exception reaches the caller, and the output stays null.
  EXPECT_EQ(object, nullptr);
}

TEST_F(FactoryTest, QueryThrowsZQExceptionForNullObjectsAndMissingInterfaces) {
  try {
    izq_ptr<IWidget>::query(nullptr, "IWIDGET");
    FAIL() << "no exception";
  } catch (const ZQException& e) {
    EXPECT_EQ(e.code(), IZQ_E_NULL_OBJECT);
  }

  izq_ptr<IWidget> widget = izq_ptr<IWidget>::adopt(new Widget(7));
  try {
    izq_ptr<IWidget>::query(widget.get(), "IGADGET");
    FAIL() << "no exception";
  } catch (const ZQException& e) {
    EXPECT_EQ(e.code(), IZQ_E_NO_INTERFACE);
  }
  izq_ptr<IZqUnknown> root = izq_ptr<IZqUnknown>::query(widget.get(), "IZqUnknown");
  izq_ptr<IWidget> copy = widget;
  widget.reset();
  EXPECT_EQ(g_liveWidgets.load(), 1);  // root and copy still hold it
  EXPECT_EQ(copy->answer(), 7);
}

TEST_F(FactoryTest, ConcurrentCreationsAreAllCounted) {
  IzqFactoryRegistration registration("busyLIB", MakesWidget(3));
  // Counts are cumulative per name, so the test compares against the count taken before.
  const uint64_t before = izq_CreationCount("busyLIB");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 100; ++i) {
        IZqUnknown* object = nullptr;
        // Every creation is counted; each successful one is released to keep TearDown's balance.
        if (izq_CoCreateInstance("busyLIB", &object) >= 0) object->Release();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // 8 threads times 100 creations gives 800.
  EXPECT_EQ(izq_CreationCount("busyLIB") - before, 800u);
}

TEST_F(FactoryTest, FactoryMayCreateOtherComponents) {
  IzqFactoryRegistration part("partLIB", MakesWidget(5));
  IzqFactoryRegistration whole("wholeLIB", [](IZqUnknown** object) {
    IZqUnknown* inner = nullptr;
    // The nested call must succeed from inside a running factory; the inner object's reference
    // passes straight to the outer caller.
    const int32_t code = izq_CoCreateInstance("partLIB", &inner);
    *object = inner;
    return code;
  });
  IZqUnknown* object = nullptr;
  ASSERT_EQ(izq_CoCreateInstance("wholeLIB", &object), IZQ_S_OK);
  object->Release();
}

}  // namespace
