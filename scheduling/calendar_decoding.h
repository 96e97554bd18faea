// Turning the platform's calendar run days back into the schedule kind and
// values that adding a job takes: the inverse of kinds 3 and 8, plus the
// month-day calendars the platform makes itself.
#ifndef TESSARAN_SCHEDULING_CALENDAR_DECODING_H
#define TESSARAN_SCHEDULING_CALENDAR_DECODING_H

#include <cstdint>
#include <vector>

#include "sdk/com/schedule_interfaces.h"

namespace scheduling {

// One calendar run day as the platform stores it.
struct RunDay {
  int32_t dayOfMonth = 0;  // 0: the day is given by week and day of week
  int32_t week = 0;
  int32_t dayOfWeek = 0;
};

struct DecodedSchedule {
  NxScheduleType kind = 8;
  std::vector<uint32_t> values;
};

// One day: a day of month gives kind 5 [day]; else a week gives kind 8
// [week, day of week]; else kind 3 [day of week]. Several days without a
// first day of month: kind 3 with every day of week. Several days of month:
// kind 5 with the rising early days (below 28), then the common late day
// (28 to 31) when every late day is that one, then a marker, 1 when the late
// days differ (the months' last days) and 0 otherwise; late days that differ
// with no early day give kind 7 without values. No day: kind 8 without
// values. Days of month above 31 are no calendar day and are passed over.
DecodedSchedule DecodeCalendar(const std::vector<RunDay>& days);

}  // namespace scheduling

#endif  // TESSARAN_SCHEDULING_CALENDAR_DECODING_H
