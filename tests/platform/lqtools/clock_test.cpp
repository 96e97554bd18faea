#include "lqtools/clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

TEST(LQToolsClock, SleepGoesThroughTheReplaceableHook) {
  std::vector<unsigned> slept;
  const auto previous = lqtools::test::SetSleepHook([&slept](unsigned seconds) { slept.push_back(seconds); });
  lqtools::sleep(1);
  lqtools::sleep(3);
  lqtools::test::SetSleepHook(previous);
  EXPECT_EQ(slept, (std::vector<unsigned>{1, 3}));
}

TEST(LQToolsClock, NowGoesThroughTheReplaceableHook) {
  int64_t fake = 1307091907;
  const auto previous = lqtools::test::SetClockHook([&fake] { return fake; });
  EXPECT_EQ(lqtools::now(), 1307091907);
  fake += 60;
  EXPECT_EQ(lqtools::now(), 1307091967);
  lqtools::test::SetClockHook(previous);

  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  const int64_t real = lqtools::now();
  EXPECT_GE(real, before);
  EXPECT_LE(real, static_cast<int64_t>(std::time(nullptr)));
}

TEST(LQToolsClock, RealSleepOfZeroSecondsReturns) {
  lqtools::test::SetSleepHook(nullptr);
  lqtools::sleep(0);
}

}  // namespace
