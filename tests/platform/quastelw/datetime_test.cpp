/*
 * Tests conversions between a DATE, SDateTime fields and time_t. A DATE is a double count of days
 * from 1899-12-30, with the fraction as the time of day. Its valid range runs from 100-01-01 to
 * 9999-12-31; values outside it, NaN and infinities give an invalid SDateTime, and invalid fields
 * give NaN. LocalZoneTest pins TZ so that local-time results are fixed.
 */
#include "quastelw/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

namespace q = QUASTEL_NS;

struct DateCase {
  double date;
  q::SDateTime fields;
};

TEST(SDateTime, DateToFieldsTable) {
  // Worked examples: 1/86400000 of a day is one millisecond. In -1.999999999, day -1 is
  // 1899-12-29, and its fraction forward is a hair under 24 h, which rounds up to 1899-12-30 at
  // midnight.
  const DateCase cases[] = {
      {0.0, q::SDateTime(1899, 12, 30)},
      {1.0, q::SDateTime(1899, 12, 31)},
      {2.5, q::SDateTime(1900, 1, 1, 12)},
      {60.0, q::SDateTime(1900, 2, 28)},  // no 29 February 1900
      {61.0, q::SDateTime(1900, 3, 1)},
      {25569.0, q::SDateTime(1970, 1, 1)},
      {36526.75, q::SDateTime(2000, 1, 1, 18)},
      {41640.0, q::SDateTime(2014, 1, 1)},
      {43890.0, q::SDateTime(2020, 2, 29)},
      {-1.25, q::SDateTime(1899, 12, 29, 6)},  // below zero the fraction still counts forward
      {-0.5, q::SDateTime(1899, 12, 30, 12)},
      {-657434.0, q::SDateTime(100, 1, 1)},
      {2958465.999988426, q::SDateTime(9999, 12, 31, 23, 59, 59)},
      {41640.0 + 1.0 / 86400000.0, q::SDateTime(2014, 1, 1, 0, 0, 0, 1)},
      {41640.999999999, q::SDateTime(2014, 1, 2)},  // rounds up to the next midnight
      {-1.999999999, q::SDateTime(1899, 12, 30)},
  };
  for (const DateCase& c : cases) {
    // Names the failing date in the test output.
    SCOPED_TRACE(c.date);
    const q::SDateTime fields = q::sicDATEToSDateTime(c.date);
    ASSERT_TRUE(fields.isValid());
    EXPECT_EQ(fields, c.fields);
  }
}

TEST(SDateTime, FieldsToDateRoundTrips) {
  const double dates[] = {0.0,     1.0,   2.5,       25569.0,   36526.75,
                          41640.0, -1.25, -657434.0, 2958465.5, 44000.123456};
  for (double date : dates) {
    SCOPED_TRACE(date);
    // A tolerance of 1e-8 day is under a millisecond (0.864 ms).
    EXPECT_NEAR(q::sicSDateTimeToDATE(q::sicDATEToSDateTime(date)), date, 1e-8);
  }
}

TEST(SDateTime, InvalidInputsGiveInvalidResults) {
  // -657435 is one day before 100-01-01, and 2958466 is 10000-01-01.
  for (double date : {-657435.0, 2958466.0, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(date);
    EXPECT_FALSE(q::sicDATEToSDateTime(date).isValid());
  }
  EXPECT_TRUE(std::isnan(q::sicSDateTimeToDATE(q::SDateTime())));
  EXPECT_TRUE(std::isnan(q::sicSDateTimeToDATE(q::SDateTime(99, 12, 31))));
  // An invalid value gives -1, which is also the valid time_t for 1969-12-31 23:59:59 UTC, so -1
  // alone does not mark a failure.
  EXPECT_EQ(q::SDateTime().GetTimeT(q::STimeZone::UTC), static_cast<std::time_t>(-1));
  EXPECT_FALSE(q::SDateTime(2019, 2, 29).isValid());
  EXPECT_FALSE(q::SDateTime(2020, 13, 1).isValid());
  EXPECT_FALSE(q::SDateTime(2020, 1, 1, 24).isValid());
  EXPECT_FALSE(q::SDateTime(0, 1, 1).isValid());
  EXPECT_TRUE(q::SDateTime(2020, 2, 29, 23, 59, 59, 999).isValid());
}

TEST(SDateTime, UtcTimeT) {
  EXPECT_EQ(q::SDateTime(1970, 1, 1).GetTimeT(q::STimeZone::UTC), 0);
  // 1388534400 is 2014-01-01 00:00 UTC, and the 3661 below adds 1 h 1 min 1 s.
  EXPECT_EQ(q::SDateTime(2014, 1, 1).GetTimeT(q::STimeZone::UTC), 1388534400);
  EXPECT_EQ(q::SDateTime(1969, 12, 31, 23, 59, 59).GetTimeT(q::STimeZone::UTC), -1);
  EXPECT_EQ(q::SDateTime::FromTimeT(1388534400 + 3661, q::STimeZone::UTC), q::SDateTime(2014, 1, 1, 1, 1, 1));
}

// The local zone is pinned to a fixed rule set for these tests (a POSIX TZ
// string needs no zone database), and put back afterwards.
class LocalZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An optional tells an unset TZ apart from an empty one, so TearDown can put back either.
    if (const char* tz = std::getenv("TZ")) savedTz = tz;
    // POSIX inverts the sign: CET-1 is UTC+1, and CEST, UTC+2, runs from March's last Sunday to
    // October's last Sunday at 03:00.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // tzset makes the C library read the new TZ before any conversion.
    tzset();
  }
  void TearDown() override {
    if (savedTz) {
      setenv("TZ", savedTz->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  std::optional<std::string> savedTz;
};

TEST_F(LocalZoneTest, GetTimeTReadsTheFieldsAsLocalTime) {
  // Winter: UTC+1; summer: UTC+2.
  EXPECT_EQ(q::SDateTime(2014, 1, 1).GetTimeT(q::STimeZone::Local), 1388534400 - 3600);
  // 1404216000 is 2014-07-01 12:00 UTC; 12:00 CEST is two hours earlier in UTC.
  EXPECT_EQ(q::SDateTime(2014, 7, 1, 12).GetTimeT(q::STimeZone::Local), 1404216000 - 7200);
  // A DATE read as local calendar time, as a repository update time is.
  EXPECT_EQ(q::sicSDateTimeToTime_t(q::sicDATEToSDateTime(41640.5)), 1388534400 + 43200 - 3600);
}

TEST_F(LocalZoneTest, TimeTToLocalFieldsAndBack) {
  const std::time_t times[] = {0, 1388534400, 1404216000, 2000000000};
  for (std::time_t t : times) {
    SCOPED_TRACE(t);
    const q::SDateTime local = q::sicTime_tToSDateTime(t);
    ASSERT_TRUE(local.isValid());
    EXPECT_EQ(q::sicSDateTimeToTime_t(local), t);
  }
  // The same instant read in local time is 14:00 in summer (UTC+2).
  EXPECT_EQ(q::sicTime_tToSDateTime(1404216000), q::SDateTime(2014, 7, 1, 14));
  // The 2014 default as a DATE, made from local fields.
  EXPECT_DOUBLE_EQ(
      q::sicSDateTimeToDATE(q::sicTime_tToSDateTime(q::SDateTime(2014, 1, 1).GetTimeT(q::STimeZone::Local))),
      41640.0);
}

}  // namespace
