#include "lqtools/clock.h"

#include <cerrno>
#include <ctime>
#include <mutex>
#include <utility>

#include "lqtools/process_lifetime.h"

namespace lqtools {
namespace {

struct Seams {
  std::mutex mutex;
  std::function<int64_t()> clock;
  std::function<void(unsigned)> sleeper;
};

Seams& seams() {
  static detail::ProcessLifetime<Seams> instance;
  return instance.get();
}

void sleepForReal(unsigned seconds) {
  timespec remaining{static_cast<time_t>(seconds), 0};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace

int64_t now() {
  std::function<int64_t()> clock;
  {
    std::lock_guard<std::mutex> hold(seams().mutex);
    clock = seams().clock;
  }
  return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

void sleep(unsigned seconds) {
  std::function<void(unsigned)> sleeper;
  {
    std::lock_guard<std::mutex> hold(seams().mutex);
    sleeper = seams().sleeper;
  }
  if (sleeper) {
    sleeper(seconds);
  } else {
    sleepForReal(seconds);
  }
}

namespace test {

std::function<int64_t()> SetClockHook(std::function<int64_t()> clock) {
  std::lock_guard<std::mutex> hold(seams().mutex);
  return std::exchange(seams().clock, std::move(clock));
}

std::function<void(unsigned)> SetSleepHook(std::function<void(unsigned)> sleeper) {
  std::lock_guard<std::mutex> hold(seams().mutex);
  return std::exchange(seams().sleeper, std::move(sleeper));
}

}  // namespace test
}  // namespace lqtools
