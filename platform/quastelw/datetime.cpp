/*
 * Converts between calendar fields, time_t values and platform DATE doubles. Calendar arithmetic
 * goes through a day count from 1970-01-01 (daysFromCivil and civilFromDays), and DATE conversion
 * shifts that count by the day number of 1899-12-30. Local-zone time_t conversions go through
 * mktime and localtime_r. Bad input gives an invalid SDateTime, -1 or NaN rather than an
 * exception.
 */
#include "quastelw/datetime.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace QUASTEL_NS {
namespace {

constexpr int64_t kMillisPerDay = 86400000;
constexpr int64_t kSecondsPerDay = 86400;
constexpr double kFirstDate = -657434.0;  // 0100-01-01
constexpr double kEndDate = 2958466.0;    // 10000-01-01, first day past the range

bool isLeapYear(int year) noexcept { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) noexcept {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a Gregorian date, and back (proleptic calendar;
// the era arithmetic keeps every intermediate value non-negative).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) noexcept {
  // Years are counted from March so that the leap day ends a year; January and February belong to
  // the year before.
  y -= m <= 2;
  // Floor division for negative years: y = -1 gives era (-1 - 399) / 400 = -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the March-based year, where mp runs 0 for March to 11 for February: 1 January has mp
  // 10, (153 * 10 + 2) / 5 = 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day of 1970-01-01 counted from 0000-03-01: for 1970-01-01, y 1969 gives era 4,
  // yoe 369 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int& m, int& d) noexcept {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out one leap day per 4 years, gives back one per 100 and takes one per 400: the last day
  // of an era, doe 146096, gives (146096 - 100 + 4 - 1) / 365 = 399, not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the next civil year.
  y = yoe + era * 400 + (m <= 2);
}

// Day count of DATE 0, 1899-12-30, from 1970-01-01: -25569.
const int64_t kDateEpochDays = daysFromCivil(1899, 12, 30);

SDateTime fromDaysAndMillis(int64_t days, int64_t millisOfDay) noexcept {
  int64_t year = 0;
  int month = 0, day = 0;
  civilFromDays(days, year, month, day);
  // The year is checked after the conversion, so a DATE that rounds past 9999-12-31 gives an
  // invalid result.
  if (year < 1 || year > 9999) return SDateTime();
  return SDateTime(static_cast<int>(year), month, day, static_cast<int>(millisOfDay / 3600000),
                   static_cast<int>(millisOfDay / 60000 % 60), static_cast<int>(millisOfDay / 1000 % 60),
                   static_cast<int>(millisOfDay % 1000));
}

}  // namespace

SDateTime::SDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) noexcept
    : year_(year),
      month_(month),
      day_(day),
      hour_(hour),
      minute_(minute),
      second_(second),
      millisecond_(millisecond) {
  // The && chain stops at the first failed test, so daysInMonth is only reached with month already
  // in 1..12.
  valid_ = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 &&
           second >= 0 && second < 60 && millisecond >= 0 && millisecond < 1000;
  // Every field goes back to zero, so all invalid values compare equal.
  if (!valid_) *this = SDateTime();
}

bool operator==(const SDateTime& a, const SDateTime& b) noexcept {
  return a.valid_ == b.valid_ && a.year_ == b.year_ && a.month_ == b.month_ && a.day_ == b.day_ &&
         a.hour_ == b.hour_ && a.minute_ == b.minute_ && a.second_ == b.second_ &&
         a.millisecond_ == b.millisecond_;
}

std::time_t SDateTime::GetTimeT(STimeZone zone) const noexcept {
  if (!valid_) return static_cast<std::time_t>(-1);
  if (zone == STimeZone::UTC) {
    // UTC needs no zone data: days times 86400 plus the time of day.
    return static_cast<std::time_t>(daysFromCivil(year_, month_, day_) * kSecondsPerDay + hour_ * 3600 +
                                    minute_ * 60 + second_);
  }
  std::tm fields{};
  fields.tm_year = year_ - 1900;
  fields.tm_mon = month_ - 1;
  fields.tm_mday = day_;
  fields.tm_hour = hour_;
  fields.tm_min = minute_;
  fields.tm_sec = second_;
  fields.tm_isdst = -1;  // let the zone rules decide whether summer time applies
  return std::mktime(&fields);
}

SDateTime SDateTime::FromTimeT(std::time_t t, STimeZone zone) noexcept {
  std::tm fields{};
  const bool converted =
      zone == STimeZone::UTC ? gmtime_r(&t, &fields) != nullptr : localtime_r(&t, &fields) != nullptr;
  // Checked before adding 1900, which could overflow for a far-off year.
  if (!converted || fields.tm_year > 9999 - 1900) return SDateTime();
  // A leap second, where the zone data has them, is shown as :59.
  return SDateTime(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                   fields.tm_sec > 59 ? 59 : fields.tm_sec);
}

SDateTime sicDATEToSDateTime(double date) noexcept {
  // NaN, infinities and values outside 0100-01-01 to 9999-12-31 give an invalid SDateTime.
  if (!std::isfinite(date) || date < kFirstDate || date >= kEndDate) return SDateTime();
  const double wholeDays = std::trunc(date);
  // The fraction is taken by its magnitude because it counts forward from midnight for either
  // sign: -1.25 gives wholeDays -1 and 0.25 of a day, 21600000 ms, which is 1899-12-29 06:00.
  const int64_t millis = std::llround(std::fabs(date - wholeDays) * static_cast<double>(kMillisPerDay));
  // Rounding may reach the next midnight; the day then moves forward for
  // either sign, since the fraction always counts forward from midnight.
  const int64_t days = kDateEpochDays + static_cast<int64_t>(wholeDays) + millis / kMillisPerDay;
  // For example 0.9999999999 rounds to 86400000 ms, so it is read as day 1 with 0 ms of time.
  return fromDaysAndMillis(days, millis % kMillisPerDay);
}

double sicSDateTimeToDATE(const SDateTime& dateTime) noexcept {
  if (!dateTime.isValid() || dateTime.year() < 100) return std::numeric_limits<double>::quiet_NaN();
  const int64_t days = daysFromCivil(dateTime.year(), dateTime.month(), dateTime.day()) - kDateEpochDays;
  const int64_t millis =
      ((dateTime.hour() * 60 + dateTime.minute()) * 60 + dateTime.second()) * 1000LL + dateTime.millisecond();
  const double fraction = static_cast<double>(millis) / static_cast<double>(kMillisPerDay);
  // The reverse of the reading: for a negative day the fraction is subtracted, so 1899-12-29 06:00
  // gives days -1 and -1.25.
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

std::time_t sicSDateTimeToTime_t(const SDateTime& dateTime) noexcept {
  return dateTime.GetTimeT(STimeZone::Local);
}

SDateTime sicTime_tToSDateTime(std::time_t t) noexcept { return SDateTime::FromTimeT(t, STimeZone::Local); }

}  // namespace QUASTEL_NS
