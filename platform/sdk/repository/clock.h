// The repository's time: the tool library's clock (lqtools::now, which tests
// replace through lqtools::test::SetClockHook) as a date value in the local
// time zone, the form of SI_UPDATE_TS, SI_CREATION_TIME and SI_DATE.
#ifndef SDK_REPOSITORY_CLOCK_H
#define SDK_REPOSITORY_CLOCK_H

#include <cstdint>

#include "sdk/repository/value.h"

namespace sdk {

Date Now();
// Seconds since the epoch as a local date value (days since 1899-12-30).
Date DateFromTimeT(std::int64_t seconds);

}  // namespace sdk

#endif  // SDK_REPOSITORY_CLOCK_H
