/*
 * Tests zqCalendarTime's field reading, field setting and rollover against POSIX TZ rules and
 * fixed-offset zones. HostZoneTest cases set the process TZ variable and restore it afterwards, so
 * a calendar built without a zone reads the host zone; the CalendarTest cases pass a zone
 * explicitly and never touch TZ. As the expected values show, months count from 0, DAY_OF_WEEK
 * counts Sunday as 1, and offsets are in milliseconds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "talvoc/talvoc.h"

namespace {

// POSIX zone rules, so the tests do not depend on the machine's zone data.
constexpr const char* kIndia = "IST-5:30";
constexpr const char* kNewfoundland = "NST3:30NDT,M3.2.0,M11.1.0";
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// Fixes the host zone for one test and puts the previous one back.
class HostZoneTest : public ::testing::Test {
 protected:
  // Records whether TZ was set at all, because an unset TZ and an empty one are different states
  // to restore.
  void SetUp() override {
    const char* old = std::getenv("TZ");
    hadTz_ = old != nullptr;
    if (hadTz_) oldTz_ = old;
  }
  void TearDown() override {
    if (hadTz_) {
      setenv("TZ", oldTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // tzset makes the C library reread TZ; without it the next test could keep this test's zone.
    tzset();
  }
  static void UseZone(const char* rule) {
    setenv("TZ", rule, 1);
    tzset();
  }

 private:
  bool hadTz_ = false;
  std::string oldTz_;
};

// Expected fields for one instant in one zone; zoneOffset is the standard offset and dstOffset the
// extra daylight saving, both in milliseconds.
struct FieldCase {
  const char* zone;
  std::time_t at;
  int32_t year, month, day, hour, minute, second;
  int32_t dayOfWeek, dayOfYear;
  int32_t zoneOffset, dstOffset;
};

// Example: IST-5:30 at instant 0 is 1970-01-01 05:30 local, a Thursday (5), with a zone offset of
// 5.5 × 3600000 = 19800000.
const FieldCase kFieldCases[] = {
    {"UTC0", 0, 1970, 0, 1, 0, 0, 0, 5, 1, 0, 0},
    {"UTC0", -1, 1969, 11, 31, 23, 59, 59, 4, 365, 0, 0},
    {kIndia, 0, 1970, 0, 1, 5, 30, 0, 5, 1, 19800000, 0},
    // Winter and summer: the zone offset stays at the standard -3:30.
    {kNewfoundland, 1610712000, 2021, 0, 15, 8, 30, 0, 6, 15, -12600000, 0},
    {kNewfoundland, 1625140800, 2021, 6, 1, 9, 30, 0, 5, 182, -12600000, 3600000},
    // 2000-02-29 23:30 UTC is already 1 March locally: leap day and month roll together.
    {kCentralEurope, 951867000, 2000, 2, 1, 0, 30, 0, 4, 61, 3600000, 0},
    {kCentralEurope, 1625140800, 2021, 6, 1, 14, 0, 0, 5, 182, 3600000, 3600000},
};

TEST_F(HostZoneTest, ReadsFieldsAndOffsetsOfTheHostZone) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(std::string(c.zone) + " at " + std::to_string(c.at));
    UseZone(c.zone);
    zqCalendarTime calendar;
    calendar.setTime(c.at);
    EXPECT_EQ(calendar.get(zqCalendarTime::YEAR), c.year);
    EXPECT_EQ(calendar.get(zqCalendarTime::MONTH), c.month);
    EXPECT_EQ(calendar.get(zqCalendarTime::DAY_OF_MONTH), c.day);
    EXPECT_EQ(calendar.get(zqCalendarTime::HOUR_OF_DAY), c.hour);
    EXPECT_EQ(calendar.get(zqCalendarTime::MINUTE), c.minute);
    EXPECT_EQ(calendar.get(zqCalendarTime::SECOND), c.second);
    EXPECT_EQ(calendar.get(zqCalendarTime::DAY_OF_WEEK), c.dayOfWeek);
    EXPECT_EQ(calendar.get(zqCalendarTime::DAY_OF_YEAR), c.dayOfYear);
    EXPECT_EQ(calendar.get(zqCalendarTime::ZONE_OFFSET), c.zoneOffset);
    EXPECT_EQ(calendar.get(zqCalendarTime::DST_OFFSET), c.dstOffset);
    // getTime must give back the instant that was set, so reading the fields never moves it.
    EXPECT_EQ(calendar.getTime(), c.at);
  }
}

TEST_F(HostZoneTest, ZoneOffsetInWholeHoursTruncatesTowardsZero) {
  // The session's fallback divides the zone offset by 3600000.
  UseZone(kNewfoundland);
  // Newfoundland's -12600000 / 3600000 is -3.5, which C++ integer division truncates to -3;
  // India's 5.5 becomes 5.
  EXPECT_EQ(zqCalendarTime().get(zqCalendarTime::ZONE_OFFSET) / 3600000, -3);
  UseZone(kIndia);
  EXPECT_EQ(zqCalendarTime().get(zqCalendarTime::ZONE_OFFSET) / 3600000, 5);
}

TEST_F(HostZoneTest, LocalTimeSkippedBySpringForwardMovesForward) {
  UseZone(kCentralEurope);
  zqCalendarTime calendar;
  // Month 2 is March; 02:30 falls in the skipped hour and lands on 03:30 CEST, which is 01:30 UTC.
  calendar.setDateTime(2021, 2, 28, 2, 30, 0);  // 02:00-03:00 does not exist that night
  EXPECT_EQ(calendar.get(zqCalendarTime::HOUR_OF_DAY), 3);
  EXPECT_EQ(calendar.get(zqCalendarTime::MINUTE), 30);
  EXPECT_EQ(calendar.getTime(), 1616895000);  // 01:30 UTC
}

TEST(CalendarTest, SettingFieldsRollsOverLikeTheCalendar) {
  struct Case {
    const char* name;
    int32_t year, month, day;
    int32_t wantYear, wantMonth, wantDay;
  };
  // Examples: day 0 of March 2024 is 29 February, since 2024 is a leap year; 31 February 2021 is
  // three days past 28 February, so 3 March; 1900 is divisible by 100 but not by 400, so its 29
  // February becomes 1 March.
  const Case cases[] = {
      {"month 12 is next January", 2021, 12, 1, 2022, 0, 1},
      {"day 0 is the month before's last", 2024, 2, 0, 2024, 1, 29},
      {"31 February 2021 is 3 March", 2021, 1, 31, 2021, 2, 3},
      {"month -1 is last December", 2021, -1, 15, 2020, 11, 15},
      {"400-year leap day", 2000, 1, 29, 2000, 1, 29},
      {"1900 is not a leap year", 1900, 1, 29, 1900, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zqCalendarTime calendar(zqTimeZone::utc());
    calendar.setDateTime(c.year, c.month, c.day, 0, 0, 0);
    EXPECT_EQ(calendar.get(zqCalendarTime::YEAR), c.wantYear);
    EXPECT_EQ(calendar.get(zqCalendarTime::MONTH), c.wantMonth);
    EXPECT_EQ(calendar.get(zqCalendarTime::DAY_OF_MONTH), c.wantDay);
  }
}

TEST(CalendarTest, SingleFieldSetKeepsTheOthers) {
  zqCalendarTime calendar(zqTimeZone::utc());
  calendar.setTime(1709211909);  // 2024-02-29 13:05:09 UTC
  // setDate changes only the date, so the time of day 13:05:09 survives.
  calendar.setDate(2023, 11, 24);
  EXPECT_EQ(calendar.getTime(), 1703423109);  // 2023-12-24 13:05:09
  // Hour 25 rolls into the next day: 24 December at 25:00 is 25 December at 01:00.
  EXPECT_TRUE(calendar.set(zqCalendarTime::HOUR_OF_DAY, 25));
  EXPECT_EQ(calendar.get(zqCalendarTime::DAY_OF_MONTH), 25);
  EXPECT_EQ(calendar.get(zqCalendarTime::HOUR_OF_DAY), 1);
  // set refuses ZONE_OFFSET and DAY_OF_WEEK and returns false, leaving the calendar as it was.
  EXPECT_FALSE(calendar.set(zqCalendarTime::ZONE_OFFSET, 3600000));
  EXPECT_FALSE(calendar.set(zqCalendarTime::DAY_OF_WEEK, 1));
}

TEST(CalendarTest, ExtremeFieldValuesAreHeldAtTheCalendarsLimit) {
  const int32_t big = std::numeric_limits<int32_t>::max();
  zqCalendarTime calendar(zqTimeZone::fixedOffset(14 * 3600000));
  // Every field at INT32_MAX is far past any real date; the year is held at a limit, and the
  // largest time_t reaches that same year.
  calendar.setDateTime(big, big, big, big, big, big);
  const int32_t farFuture = calendar.get(zqCalendarTime::YEAR);
  EXPECT_GT(farFuture, 90000000);
  calendar.setTime(std::numeric_limits<std::time_t>::max());
  EXPECT_EQ(calendar.get(zqCalendarTime::YEAR), farFuture);
  // The negative extremes, whether set by fields or by the lowest millisecond count, both give a
  // year below -90000000.
  calendar.setDateTime(-big, -big, -big, -big, -big, -big);
  EXPECT_LT(calendar.get(zqCalendarTime::YEAR), -90000000);
  calendar.setMillis(std::numeric_limits<int64_t>::min());
  EXPECT_LT(calendar.get(zqCalendarTime::YEAR), -90000000);
}

TEST(CalendarTest, FixedOffsetZonesReckonWithoutDaylightSaving) {
  zqCalendarTime calendar(zqTimeZone::fixedOffset(-(3 * 3600000 + 30 * 60000)));
  calendar.setTime(1625140800);  // 2021-07-01 12:00 UTC
  // 12:00 UTC minus 3:30 is 08:30, and a fixed zone never adds daylight saving.
  EXPECT_EQ(calendar.get(zqCalendarTime::HOUR_OF_DAY), 8);
  EXPECT_EQ(calendar.get(zqCalendarTime::MINUTE), 30);
  EXPECT_EQ(calendar.get(zqCalendarTime::DST_OFFSET), 0);
  // Fixed zone ids are GMT with a sign and two-digit hours and minutes; the UTC zone keeps the id
  // UTC.
  EXPECT_EQ(calendar.zone().id(), "GMT-03:30");
  EXPECT_EQ(zqTimeZone::fixedOffset(19800000).id(), "GMT+05:30");
  EXPECT_EQ(zqTimeZone::utc().id(), "UTC");
}

}  // namespace
