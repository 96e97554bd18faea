// Scoped helpers for tests of code that runs over the SDK stand-in.
//
// ScopedRepository installs a repository for the session manager (logons
// made while it lives use it) and puts the previous one back at the end.
// ScopedClock replaces the clock the repository stamps SI_UPDATE_TS,
// SI_CREATION_TIME and event dates with (the tool library's lqtools::now,
// whole seconds since the epoch) and puts the previous clock back.
// Fault injection, call counts, logon counts and the query log are members
// of the repository: repository->faults(), repository->activity().
#ifndef SDK_TESTING_SCOPED_H
#define SDK_TESTING_SCOPED_H

#include <cstdint>
#include <functional>

#include "lqtools/clock.h"
#include "sdk/com/current_repository.h"

namespace sdk::testing {

class ScopedRepository {
 public:
  explicit ScopedRepository(RepositoryPtr repository) : previous_(CurrentRepository()) {
    InstallRepository(std::move(repository));
  }
  ~ScopedRepository() { InstallRepository(previous_); }
  ScopedRepository(const ScopedRepository&) = delete;
  ScopedRepository& operator=(const ScopedRepository&) = delete;

 private:
  RepositoryPtr previous_;
};

class ScopedClock {
 public:
  explicit ScopedClock(std::function<std::int64_t()> clock)
      : previous_(lqtools::test::SetClockHook(std::move(clock))) {}
  ~ScopedClock() { lqtools::test::SetClockHook(previous_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  std::function<std::int64_t()> previous_;
};

}  // namespace sdk::testing

#endif  // SDK_TESTING_SCOPED_H
