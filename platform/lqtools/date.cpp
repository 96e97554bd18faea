/*
 * Converts between a time_t and CDateEx's local-time fields: the time_t constructor splits it
 * through localtime_r, and GetTime rebuilds a std::tm for mktime.
 */
#include "lqtools/date.h"

CDateEx::CDateEx(std::time_t time) {
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return;  // beyond the calendar: stays all zeros
  year_ = local.tm_year + 1900;
  month_ = local.tm_mon + 1;
  day_ = local.tm_mday;
  hour_ = local.tm_hour;
  minute_ = local.tm_min;
  second_ = local.tm_sec;
}

CDateEx::CDateEx(int year, int month, int day, int hour, int minute, int second)
    : year_(year), month_(month), day_(day), hour_(hour), minute_(minute), second_(second) {}

std::time_t CDateEx::GetTime() const {
  if (!HasDate()) return static_cast<std::time_t>(-1);
  std::tm local{};
  local.tm_year = year_ - 1900;
  local.tm_mon = month_ - 1;
  local.tm_mday = day_;
  local.tm_hour = hour_;
  local.tm_min = minute_;
  local.tm_sec = second_;
  // -1 lets mktime choose daylight saving from the time zone rather than from a guessed flag.
  local.tm_isdst = -1;
  return std::mktime(&local);
}
