/*
 * Turns a job's calendar run days back into a schedule kind and its values. DecodeCalendar settles
 * the one-day and weekday cases itself. It hands lists of days of month to DecodeMonthDays, which
 * keeps rising days below 28 and folds days 28 to 31 into one common day or a last-day marker.
 */
#include "scheduling/calendar_decoding.h"

namespace scheduling {

namespace {

constexpr int32_t kFirstLateDay = 28;
constexpr int32_t kLastDay = 31;

DecodedSchedule DecodeMonthDays(const std::vector<RunDay>& days) {
  DecodedSchedule out;
  out.kind = 5;
  // Counts for each late day from 28 to 31. {5, 28, 29, 30, 31} gives late 4 with each count 1, so
  // values [5, 1]. {10, 31} gives [10, 31, 0], and {30, 31} gives kind 7.
  int32_t lateCounts[kLastDay - kFirstLateDay + 1] = {0, 0, 0, 0};
  int32_t late = 0;
  int32_t latest = 0;
  bool lateSeen = false;
  for (const RunDay& day : days) {
    const int32_t d = day.dayOfMonth;
    if (d > kLastDay) continue;
    if (d >= kFirstLateDay) {
      lateSeen = true;
      ++late;
      ++lateCounts[d - kFirstLateDay];
    } else if (d > latest) {
      // Only a day above every day kept so far: zero, repeats and falling
      // days are dropped.
      latest = d;
      out.values.push_back(static_cast<uint32_t>(d));
    }
  }
  bool kept = !out.values.empty();
  bool differ = false;
  if (lateSeen) {
    for (int32_t i = 0; i <= kLastDay - kFirstLateDay; ++i) {
      if (lateCounts[i] == 0) continue;
      if (lateCounts[i] == late) {
        out.values.push_back(static_cast<uint32_t>(i + kFirstLateDay));
        kept = true;
      } else {
        differ = true;
      }
    }
    if (differ && !kept) {
      out.kind = 7;
      return out;
    }
  }
  out.values.push_back(differ ? 1u : 0u);
  return out;
}

}  // namespace

DecodedSchedule DecodeCalendar(const std::vector<RunDay>& days) {
  DecodedSchedule out;
  if (days.empty()) return out;
  if (days.size() == 1) {
    const RunDay& day = days.front();
    if (day.dayOfMonth > 0) {
      out.kind = 5;
      out.values = {static_cast<uint32_t>(day.dayOfMonth)};
    } else if (day.week > 0) {
      out.kind = 8;
      out.values = {static_cast<uint32_t>(day.week), static_cast<uint32_t>(day.dayOfWeek)};
    } else {
      out.kind = 3;
      out.values = {static_cast<uint32_t>(day.dayOfWeek)};
    }
    return out;
  }
  // Decided on the first day only; then every day's day of week is taken.
  if (days.front().dayOfMonth < 1) {
    out.kind = 3;
    for (const RunDay& day : days) out.values.push_back(static_cast<uint32_t>(day.dayOfWeek));
    return out;
  }
  return DecodeMonthDays(days);
}

}  // namespace scheduling
