// Calendar dates and times of the base library.
//
// SDateTime holds calendar fields (Gregorian, years 1..9999, milliseconds)
// without a zone; a zone is named when the fields are turned into or made
// from a time_t. A default-constructed or out-of-range SDateTime is invalid.
//
// A platform DATE is a double: whole days since 1899-12-30, the fraction the
// time of day. Below zero the fraction still counts forward from midnight
// (-1.25 is 1899-12-29 06:00). Valid DATEs cover 0100-01-01 to 9999-12-31;
// conversions round to the nearest millisecond.
//
// Failures: GetTimeT returns (time_t)-1, like mktime; sicSDateTimeToDATE
// returns NaN, which no DATE reader accepts, for an invalid SDateTime and for
// one before the year 100.
#ifndef QUASTELW_DATETIME_H
#define QUASTELW_DATETIME_H

#include <ctime>

#include "quastelw/namespace.h"

namespace QUASTEL_NS {

enum class STimeZone { Local, UTC };

class SDateTime {
 public:
  SDateTime() noexcept = default;
  SDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
            int millisecond = 0) noexcept;

  bool isValid() const noexcept { return valid_; }
  int year() const noexcept { return year_; }
  int month() const noexcept { return month_; }  // 1..12
  int day() const noexcept { return day_; }      // 1..31
  int hour() const noexcept { return hour_; }
  int minute() const noexcept { return minute_; }
  int second() const noexcept { return second_; }
  int millisecond() const noexcept { return millisecond_; }

  // Seconds since 1970-01-01 UTC of these fields read as a time in `zone`
  // (milliseconds dropped). In the local zone a time that a clock change
  // skips or repeats is resolved as mktime does.
  std::time_t GetTimeT(STimeZone zone) const noexcept;
  static SDateTime FromTimeT(std::time_t t, STimeZone zone) noexcept;

  friend bool operator==(const SDateTime& a, const SDateTime& b) noexcept;
  friend bool operator!=(const SDateTime& a, const SDateTime& b) noexcept { return !(a == b); }

 private:
  int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0, millisecond_ = 0;
  bool valid_ = false;
};

SDateTime sicDATEToSDateTime(double date) noexcept;
double sicSDateTimeToDATE(const SDateTime& dateTime) noexcept;
// Between time_t and calendar fields in the local time zone.
std::time_t sicSDateTimeToTime_t(const SDateTime& dateTime) noexcept;
SDateTime sicTime_tToSDateTime(std::time_t t) noexcept;

}  // namespace QUASTEL_NS

#endif  // QUASTELW_DATETIME_H
