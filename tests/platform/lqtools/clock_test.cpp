#include "lqtools/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Replaces one of the process-wide hooks for a scope and puts back the one it
// found, however the scope is left.
template <typename Hook>
class ScopedHook {
 public:
  using Setter = Hook (*)(Hook);
  ScopedHook(Setter set, Hook hook) : set_(set), previous_(set(std::move(hook))) {}
  ~ScopedHook() { set_(std::move(previous_)); }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;

  // The hook that was set before this one.
  const Hook& previous() const { return previous_; }

 private:
  Setter set_;
  Hook previous_;
};

using SleepHook = std::function<void(unsigned)>;
using ClockHook = std::function<int64_t()>;

// What an earlier test of the process might have left in place; each case
// must find it there again when it ends.
struct OuterSleep {
  void operator()(unsigned) const {}
};
struct OuterClock {
  int64_t operator()() const { return 0; }
};

class LQToolsClock : public ::testing::Test {
 protected:
  void SetUp() override {
    sleepBefore_ = lqtools::test::SetSleepHook(OuterSleep{});
    clockBefore_ = lqtools::test::SetClockHook(OuterClock{});
  }

  void TearDown() override {
    const SleepHook sleepLeft = lqtools::test::SetSleepHook(std::move(sleepBefore_));
    const ClockHook clockLeft = lqtools::test::SetClockHook(std::move(clockBefore_));
    EXPECT_NE(sleepLeft.target<OuterSleep>(), nullptr) << "the case did not put the sleep hook back";
    EXPECT_NE(clockLeft.target<OuterClock>(), nullptr) << "the case did not put the clock hook back";
  }

 private:
  SleepHook sleepBefore_;
  ClockHook clockBefore_;
};

TEST_F(LQToolsClock, SleepGoesThroughTheReplaceableHook) {
  std::vector<unsigned> slept;
  {
    const ScopedHook<SleepHook> hook(&lqtools::test::SetSleepHook,
                                     [&slept](unsigned seconds) { slept.push_back(seconds); });
    EXPECT_NE(hook.previous().target<OuterSleep>(), nullptr);
    lqtools::sleep(1);
    lqtools::sleep(3);
  }
  EXPECT_EQ(slept, (std::vector<unsigned>{1, 3}));
  lqtools::sleep(5);  // the outer hook is back: nothing waits, nothing is recorded
  EXPECT_EQ(slept, (std::vector<unsigned>{1, 3}));
}

TEST_F(LQToolsClock, NowGoesThroughTheReplaceableHook) {
  int64_t fake = 1307091907;
  {
    const ScopedHook<ClockHook> hook(&lqtools::test::SetClockHook, [&fake] { return fake; });
    EXPECT_EQ(lqtools::now(), 1307091907);
    fake += 60;
    EXPECT_EQ(lqtools::now(), 1307091967);
  }
  EXPECT_EQ(lqtools::now(), 0);  // the outer hook is back

  const ScopedHook<ClockHook> real(&lqtools::test::SetClockHook, nullptr);
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  const int64_t now = lqtools::now();
  EXPECT_GE(now, before);
  EXPECT_LE(now, static_cast<int64_t>(std::time(nullptr)));
}

// An empty hook restores the real sleep: it waits the whole time asked for,
// and the hook it replaced is no longer called.
TEST_F(LQToolsClock, EmptyHookRestoresTheRealSleep) {
  unsigned hookedCalls = 0;
  const ScopedHook<SleepHook> hooked(&lqtools::test::SetSleepHook,
                                     [&hookedCalls](unsigned) { ++hookedCalls; });
  const ScopedHook<SleepHook> real(&lqtools::test::SetSleepHook, nullptr);
  ASSERT_TRUE(static_cast<bool>(real.previous()));

  const auto start = std::chrono::steady_clock::now();
  lqtools::sleep(0);
  lqtools::sleep(1);
  const auto waited = std::chrono::steady_clock::now() - start;

  EXPECT_GE(waited, std::chrono::seconds(1));
  EXPECT_EQ(hookedCalls, 0u);
}

}  // namespace
