/*
 * Formats a time as local calendar text for the scheduler client's server-time report, using
 * localtime_r so callers share no static buffer.
 */
#include "scheduling/server_time.h"

#include <cstdio>

namespace scheduling {

zq_utf8string ServerTimeText(std::time_t time) {
  struct tm local {};
  localtime_r(&time, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d/%d %d:%d:%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                local.tm_hour, local.tm_min, local.tm_sec);
  return zq_utf8string(text);
}

}  // namespace scheduling
