// Time and waiting, with seams for tests.
//
// lqtools::now() is the current time in whole seconds since the epoch (the
// library's _time64); lqtools::sleep() waits whole seconds. Tests replace
// either through lqtools::test so that nothing waits for real time. The
// replacements change only these two calls: a pthread_cond_timedwait
// deadline still runs on the system clock.
//
// pthread_create/join/self, the mutex, condition and read/write-lock calls and
// localtime_r are the POSIX calls themselves; the tool library adds nothing to
// them.
#ifndef LQTOOLS_CLOCK_H
#define LQTOOLS_CLOCK_H

#include <cstdint>
#include <functional>

namespace lqtools {

int64_t now();
void sleep(unsigned seconds);

namespace test {

// An empty function restores the real clock (or the real sleep). Each setter
// returns the function it replaced, so a test can put it back.
std::function<int64_t()> SetClockHook(std::function<int64_t()> clock);
std::function<void(unsigned)> SetSleepHook(std::function<void(unsigned)> sleeper);

}  // namespace test
}  // namespace lqtools

#endif  // LQTOOLS_CLOCK_H
