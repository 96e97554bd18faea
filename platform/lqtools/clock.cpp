#include "lqtools/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <utility>

#include "lqtools/process_lifetime.h"

namespace lqtools {
namespace {

// The replacements, guarded by `mutex`.
struct Seams {
  std::mutex mutex;
  std::function<int64_t()> clock;
  std::function<void(unsigned)> sleeper;
};

// Whether a replacement is set, written under Seams::mutex. The normal path
// (no test hook) reads only its flag and takes no lock: now() sits on every
// cached logon, on many threads at once. Constant-initialised and trivially
// destroyed, so they are valid before and after any static constructor or
// destructor that asks the time.
std::atomic<bool> g_clockHooked{false};
std::atomic<bool> g_sleepHooked{false};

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
  if (!g_clockHooked.load(std::memory_order_acquire)) {
    return static_cast<int64_t>(std::time(nullptr));
  }
  std::function<int64_t()> clock;
  {
    std::lock_guard<std::mutex> hold(seams().mutex);
    clock = seams().clock;
  }
  return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

void sleep(unsigned seconds) {
  if (!g_sleepHooked.load(std::memory_order_acquire)) {
    sleepForReal(seconds);
    return;
  }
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
  g_clockHooked.store(static_cast<bool>(clock), std::memory_order_release);
  return std::exchange(seams().clock, std::move(clock));
}

std::function<void(unsigned)> SetSleepHook(std::function<void(unsigned)> sleeper) {
  std::lock_guard<std::mutex> hold(seams().mutex);
  g_sleepHooked.store(static_cast<bool>(sleeper), std::memory_order_release);
  return std::exchange(seams().sleeper, std::move(sleeper));
}

}  // namespace test
}  // namespace lqtools
