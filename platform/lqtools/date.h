// CDateEx: a date and time of day in the local time zone, to the second.
//
// Built from a time_t (through localtime_r) or from its fields; GetTime()
// gives the time_t back (through mktime, daylight saving decided by the time
// zone). A value may hold a time of day alone: year, month and day are then 0
// and it has no time_t. The default value is all zeros.
//
// Fields are kept as given: months run 1 to 12, and a value built from fields
// out of range keeps them (mktime normalises them only in GetTime).
#ifndef LQTOOLS_DATE_H
#define LQTOOLS_DATE_H

#include <ctime>

class CDateEx {
 public:
  CDateEx() = default;
  explicit CDateEx(std::time_t time);
  CDateEx(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  // The time_t of this local date and time; -1 for a value without a date and
  // for a date the system cannot represent.
  std::time_t GetTime() const;
  bool HasDate() const noexcept { return year_ != 0 || month_ != 0 || day_ != 0; }

  int GetYear() const noexcept { return year_; }
  int GetMonth() const noexcept { return month_; }  // 1 to 12; 0 without a date
  int GetDay() const noexcept { return day_; }
  int GetHour() const noexcept { return hour_; }
  int GetMinute() const noexcept { return minute_; }
  int GetSecond() const noexcept { return second_; }

  friend bool operator==(const CDateEx& a, const CDateEx& b) noexcept {
    return a.year_ == b.year_ && a.month_ == b.month_ && a.day_ == b.day_ && a.hour_ == b.hour_ &&
           a.minute_ == b.minute_ && a.second_ == b.second_;
  }
  friend bool operator!=(const CDateEx& a, const CDateEx& b) noexcept { return !(a == b); }

 private:
  int year_ = 0;
  int month_ = 0;
  int day_ = 0;
  int hour_ = 0;
  int minute_ = 0;
  int second_ = 0;
};

#endif  // LQTOOLS_DATE_H
