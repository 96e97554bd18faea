// Calendar run days back to the schedule kind and values.
#include <gtest/gtest.h>

#include <vector>

#include "scheduling/calendar_decoding.h"

namespace {

using scheduling::DecodeCalendar;
using scheduling::RunDay;

// Builds run days that set only the first field, the one the cases treat as the day of the month,
// and leave the other two at 0, so every case built with it goes down the day-of-month path.
std::vector<RunDay> MonthDays(std::initializer_list<int32_t> days) {
  std::vector<RunDay> out;
  for (int32_t d : days) out.push_back(RunDay{d, 0, 0});
  return out;
}

// Each row pairs the run days given to DecodeCalendar with the kind and values it must return;
// name is streamed with each failed check so the failing row can be found.
struct CalendarCase {
  const char* name;
  std::vector<RunDay> days;
  NxScheduleType kind;
  std::vector<uint32_t> values;
};

TEST(CalendarDecoding, GivesTheKindAndValuesAddingTakes) {
  // Traced from the table: {1, 15, 15, 10} keeps 1 and 15, drops the repeated 15 and the 10 that
  // falls back below 15, and ends with a 0; {29, 3} comes back reordered as {3, 29, 0}.
  const CalendarCase cases[] = {
      {"no day", {}, 8, {}},
      {"one day of month", {RunDay{15, 2, 3}}, 5, {15}},
      {"one week and weekday", {RunDay{0, 2, 3}}, 8, {2, 3}},
      {"one weekday", {RunDay{0, 0, 3}}, 3, {3}},
      {"several weekdays", {RunDay{0, 0, 2}, RunDay{0, 0, 6}, RunDay{0, 1, 4}}, 3, {2, 6, 4}},
      {"early days, repeats and falling dropped", MonthDays({1, 15, 15, 10}), 5, {1, 15, 0}},
      {"one common late day", MonthDays({5, 30, 30}), 5, {5, 30, 0}},
      {"differing late days after an early day", MonthDays({5, 28, 31}), 5, {5, 1}},
      {"differing late days only", MonthDays({30, 31}), 7, {}},
      {"one late day only", MonthDays({30, 30}), 5, {30, 0}},
      {"late days then an early day", MonthDays({29, 3}), 5, {3, 29, 0}},
      {"a day past 31 is no calendar day", MonthDays({5, 40}), 5, {5, 0}},
  };
  // EXPECT rather than ASSERT, so every row is checked even after an earlier one fails.
  for (const CalendarCase& c : cases) {
    const scheduling::DecodedSchedule decoded = DecodeCalendar(c.days);
    EXPECT_EQ(decoded.kind, c.kind) << c.name;
    EXPECT_EQ(decoded.values, c.values) << c.name;
  }
}

}  // namespace
