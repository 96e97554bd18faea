// zqCalendarTime: an instant seen as Gregorian calendar fields in one zone.
//
// What callers rely on:
//  - built on a zone (the host's local zone unless given), holding the
//    current time; setTime(time_t) / setMillis move it to another instant;
//  - get(field) reads the fields in that zone; MONTH counts from 0 (January),
//    DAY_OF_WEEK from 1 (Sunday) to 7, DAY_OF_YEAR from 1;
//  - ZONE_OFFSET is the zone's standard offset from UTC in milliseconds and
//    DST_OFFSET the daylight-saving amount in effect, also in milliseconds, so
//    ZONE_OFFSET does not change with the season;
//  - set(field, value) changes one local field and keeps the others; values
//    out of range roll over into the next larger field (month 12 is January of
//    the next year, day 0 the last day of the month before). A local time
//    that a daylight-saving change skips or repeats resolves to one instant
//    near it. The calendar is proleptic Gregorian for every year.
// Not shared between threads without a lock (like any value).
#ifndef TALVOC_ZQ_CALENDAR_TIME_H
#define TALVOC_ZQ_CALENDAR_TIME_H

#include <cstdint>
#include <ctime>

#include "talvoc/zq_timezone.h"

class zqCalendarTime {
 public:
  enum Field {
    YEAR,
    MONTH,
    DAY_OF_MONTH,
    HOUR_OF_DAY,
    MINUTE,
    SECOND,
    MILLISECOND,
    DAY_OF_WEEK,  // read only
    DAY_OF_YEAR,  // read only
    ZONE_OFFSET,  // read only
    DST_OFFSET,   // read only
  };

  explicit zqCalendarTime(const zqTimeZone& zone = zqTimeZone::hostZone());

  void setTime(std::time_t seconds);
  std::time_t getTime() const;  // whole seconds, rounded down
  void setMillis(int64_t millisSinceEpoch);
  int64_t getMillis() const noexcept { return millis_; }

  int32_t get(Field field) const;
  // False (nothing changed) for the read-only fields.
  bool set(Field field, int32_t value);
  // Sets the local date (month from 0) and keeps the time of day.
  void setDate(int32_t year, int32_t month, int32_t dayOfMonth);
  // Sets the local date and time; the milliseconds become 0.
  void setDateTime(int32_t year, int32_t month, int32_t dayOfMonth, int32_t hour, int32_t minute,
                   int32_t second);

  const zqTimeZone& zone() const noexcept { return zone_; }

 private:
  struct LocalFields {
    int64_t year, month, day, hour, minute, second, millisecond;
  };
  LocalFields localFields() const;
  void setLocal(const LocalFields& fields);
  void recompute();

  zqTimeZone zone_;
  int64_t millis_ = 0;
  int32_t fields_[DST_OFFSET + 1] = {};
};

#endif  // TALVOC_ZQ_CALENDAR_TIME_H
