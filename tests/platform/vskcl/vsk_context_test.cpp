// Contexts: values under their keys, current per thread, and loud failure
// instead of a read through a deleted current context.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "vskcl/vskcl.h"

namespace {

// Each setter must store its value under the key the format helpers read, which the getters on
// those keys confirm. DbPassword, a key never set, is absent.
TEST(VskContextTest, SettersStoreUnderTheKeysTheFormatHelpersRead) {
  vskModifiableContext ctx("de_DE", "");
  ctx.SetUserLocale("de_DE");
  ctx.SetDefaultNumberFormat("#,##0.00");
  ctx.SetDefaultDateFormat("dd.MM.yyyy");
  ctx.SetDefaultTimeFormat("HH:mm:ss");
  ctx.SetDefaultDateTimeFormat("dd.MM.yyyy HH:mm");
  ctx.SetZQDBUSER("scott");
  ctx.SetProperty("LOGNAME", "alice");
  EXPECT_EQ(ctx.GetLocale(), "de_DE");
  EXPECT_EQ(ctx.GetProperty(g_CurrentUserLocale), "de_DE");
  EXPECT_EQ(ctx.GetProperty(g_CurrentDefaultNumberFormat), "#,##0.00");
  EXPECT_EQ(ctx.GetProperty(g_CurrentDefaultDateFormat), "dd.MM.yyyy");
  EXPECT_EQ(ctx.GetProperty(g_CurrentDefaultTimeFormat), "HH:mm:ss");
  EXPECT_EQ(ctx.GetProperty(g_CurrentDefaultDateTimeFormat), "dd.MM.yyyy HH:mm");
  EXPECT_EQ(ctx.GetProperty(vskKeys::DbUser), "scott");
  EXPECT_FALSE(ctx.HasProperty(vskKeys::DbPassword));
  EXPECT_EQ(ctx.GetProperty("LOGNAME"), "alice");

  // updateContext puts the serialized text under ServerSession, and cleanContext removes it again.
  vskContextHelpers::updateContext(&ctx, "serialized-text");
  EXPECT_EQ(ctx.GetProperty(vskKeys::ServerSession), "serialized-text");
  vskContextHelpers::cleanContext(&ctx);
  EXPECT_FALSE(ctx.HasProperty(vskKeys::ServerSession));
}

TEST(VskContextTest, CurrentIsPerThread) {
  vskModifiableContext ctx("en_US", "");
  vskErrorContext errors;
  vskContext::setCurrent(&ctx);
  vskErrorContext::setCurrent(&errors);
  // Both start non-null, so a thread that never assigned them would fail the nullptr checks.
  vskContext* seenElsewhere = &ctx;
  vskErrorContext* errorsElsewhere = &errors;
  // A fresh thread has never called setCurrent, so both slots read nullptr there while this thread
  // keeps its own.
  std::thread([&] {
    seenElsewhere = vskContext::getCurrent();
    errorsElsewhere = vskErrorContext::getCurrent();
  }).join();
  EXPECT_EQ(seenElsewhere, nullptr);
  EXPECT_EQ(errorsElsewhere, nullptr);
  EXPECT_EQ(vskContext::getCurrent(), &ctx);
  EXPECT_EQ(vskErrorContext::getCurrent(), &errors);
  // Reset so that later tests on this thread start with no current context.
  vskContext::setCurrent(nullptr);
  vskErrorContext::setCurrent(nullptr);
  EXPECT_EQ(vskContext::getCurrent(), nullptr);
}

TEST(VskContextTest, ADeletedCurrentContextFailsLoudly) {
  auto ctx = std::make_unique<vskModifiableContext>("en_US", "");
  auto errors = std::make_unique<vskErrorContext>();
  vskContext::setCurrent(ctx.get());
  vskErrorContext::setCurrent(errors.get());
  // Destroying the objects while they are still current makes getCurrent throw instead of
  // returning the dead pointer.
  ctx.reset();
  errors.reset();
  EXPECT_THROW(vskContext::getCurrent(), vskDeletedContextError);
  EXPECT_THROW(vskErrorContext::getCurrent(), vskDeletedContextError);
  // A new object, possibly at the same address, does not revive the slot.
  auto other = std::make_unique<vskModifiableContext>("en_US", "");
  EXPECT_THROW(vskContext::getCurrent(), vskDeletedContextError);
  // Setting nullptr is what ends the failing state.
  vskContext::setCurrent(nullptr);
  vskErrorContext::setCurrent(nullptr);
  EXPECT_EQ(vskContext::getCurrent(), nullptr);
}

TEST(VskContextTest, ClearCurrentUnsetsItOnEveryThread) {
  auto ctx = std::make_unique<vskModifiableContext>("en_US", "");
  auto errors = std::make_unique<vskErrorContext>();
  vskContext* keep = nullptr;  // what a second context current elsewhere stays
  vskModifiableContext unrelated("fr_FR", "");
  std::mutex m;
  std::condition_variable cv;
  int step = 0;
  // The start values are the opposite of the expected results, so a read that never happens fails
  // the test.
  bool staleOnOtherThread = true;
  vskContext* seenAfter = ctx.get();
  // The other thread makes both objects current, signals step 1 and waits for step 2. Meanwhile
  // this thread clears and destroys them, so the later reads there must see nullptr, not throw.
  std::thread other([&] {
    vskContext::setCurrent(ctx.get());
    vskErrorContext::setCurrent(errors.get());
    {
      std::unique_lock<std::mutex> lock(m);
      step = 1;
      cv.notify_all();
      cv.wait(lock, [&] { return step == 2; });
    }
    try {
      seenAfter = vskContext::getCurrent();
      staleOnOtherThread = vskErrorContext::getCurrent() != nullptr;
    } catch (const vskDeletedContextError&) {
      staleOnOtherThread = true;
    }
    // After the clear, the slot still accepts a new context on that thread, which keep records.
    vskContext::setCurrent(&unrelated);
    keep = vskContext::getCurrent();
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return step == 1; });
  }
  // clearCurrent runs before the objects are destroyed and is expected to unset them on every
  // thread where they are current.
  vskContext::clearCurrent(ctx.get());
  vskErrorContext::clearCurrent(errors.get());
  ctx.reset();
  errors.reset();
  {
    std::lock_guard<std::mutex> lock(m);
    step = 2;
  }
  cv.notify_all();
  other.join();
  EXPECT_EQ(seenAfter, nullptr);
  EXPECT_FALSE(staleOnOtherThread);
  EXPECT_EQ(keep, &unrelated);
}

}  // namespace
