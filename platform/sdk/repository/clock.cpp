/*
 * Converts epoch seconds into a local-time day count by adding the zone offset that localtime_r
 * reports, dividing by 86400 and adding the epoch's day number; Now applies this to
 * lqtools::now().
 */
#include "sdk/repository/clock.h"

#include <ctime>

#include "lqtools/clock.h"

namespace sdk {

Date DateFromTimeT(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  // At 0 seconds with an offset of 3600, this gives 3600 / 86400 + 25569, about 25569.042.
  const double localSeconds = static_cast<double>(seconds) + static_cast<double>(local.tm_gmtoff);
  // 25569 days lie between 1899-12-30 and 1970-01-01.
  return Date{localSeconds / 86400.0 + 25569.0};
}

Date Now() { return DateFromTimeT(lqtools::now()); }

}  // namespace sdk
