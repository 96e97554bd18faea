/*
 * Tests plimsor::StartUp and plimsor::ShutDownHook. StartUp objects nest, and the shutdown actions
 * run only when the last one ends, newest hook first and each at most once. A hook destroyed
 * before that is withdrawn. An action that throws is logged and does not stop the rest, and an
 * action may destroy its own hook while it runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "lqtools/log.h"
#include "plimsor/plimsor.h"

namespace {

TEST(StartUpTest, LastStartUpRunsShutDownActionsNewestFirst) {
  std::string order;
  plimsor::ShutDownHook first([&] { order += "1"; });
  plimsor::ShutDownHook second([&] { order += "2"; });
  {
    plimsor::StartUp outer;
    {
      // Trace: hooks register as 1 then 2; the inner end leaves `outer` running, so nothing runs;
      // the outer end runs 2, then 1, giving "21".
      plimsor::StartUp inner;
      EXPECT_TRUE(plimsor::StartUp::running());
    }
    EXPECT_TRUE(plimsor::StartUp::running());
    EXPECT_EQ(order, "");
  }
  EXPECT_FALSE(plimsor::StartUp::running());
  EXPECT_EQ(order, "21");
  EXPECT_TRUE(first.hasRun());

  // Each action runs once: a later start and stop finds nothing to do.
  { plimsor::StartUp again; }
  EXPECT_EQ(order, "21");
}

TEST(StartUpTest, WithdrawnHookDoesNotRun) {
  bool ran = false;
  {
    plimsor::StartUp startUp;
    {
      plimsor::ShutDownHook hook([&] { ran = true; });
    }
  }
  EXPECT_FALSE(ran);
}

TEST(StartUpTest, ThrowingActionDoesNotStopTheOthers) {
  bool later = false;
  plimsor::ShutDownHook calm([&] { later = true; });
  // `angry` is newer, so it runs before `calm`, and its exception must not keep `calm` from
  // running.
  plimsor::ShutDownHook angry([] { throw std::runtime_error("flush failed"); });
  lqtools::test::LogCapture capture;
  { plimsor::StartUp startUp; }
  EXPECT_TRUE(later);
  EXPECT_TRUE(angry.hasRun());
  // The reason is kept in the log.
  const std::vector<lqtools::LogRecord> records = capture.records();
  // The exception gives exactly one log record, which carries its message.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].text.find("flush failed"), std::string::npos);
}

TEST(StartUpTest, ActionMayDestroyItsOwnHook) {
  // The action is owned by the hook it resets, so the hook is reached through an outer pointer
  // that lives on after the inner one is cleared.
  auto hook = std::make_unique<std::unique_ptr<plimsor::ShutDownHook>>();
  bool ran = false;
  *hook = std::make_unique<plimsor::ShutDownHook>([&] {
    ran = true;
    hook->reset();  // must neither deadlock nor wait for itself
  });
  { plimsor::StartUp startUp; }
  EXPECT_TRUE(ran);
  EXPECT_EQ(*hook, nullptr);
}

}  // namespace
