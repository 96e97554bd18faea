/*
 * Checks CDateEx conversions between a time_t and its local date fields. The fixture saves TZ and
 * switches to UTC. TearDown restores TZ, or removes it if it was unset. It calls tzset after each
 * change so the C library rereads the zone, which keeps results independent of the machine's zone.
 */
#include "lqtools/date.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

namespace {

// Runs each test in a known time zone and restores the process's one.
class LQToolsCDateExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = getenv("TZ");
    hadTz_ = tz != nullptr;
    savedTz_ = tz ? tz : "";
    useZone("UTC");
  }
  void TearDown() override {
    if (hadTz_) {
      setenv("TZ", savedTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void useZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  bool hadTz_ = false;
  std::string savedTz_;
};

TEST_F(LQToolsCDateExTest, FromTimeTGivesLocalFields) {
  const CDateEx date(static_cast<std::time_t>(1307091907));  // 2011-06-03 09:05:07 UTC
  EXPECT_EQ(date.GetYear(), 2011);
  EXPECT_EQ(date.GetMonth(), 6);
  EXPECT_EQ(date.GetDay(), 3);
  EXPECT_EQ(date.GetHour(), 9);
  EXPECT_EQ(date.GetMinute(), 5);
  EXPECT_EQ(date.GetSecond(), 7);
  EXPECT_EQ(date.GetTime(), 1307091907);
}

TEST_F(LQToolsCDateExTest, FieldsAndTimeTRoundTripInADaylightSavingZone) {
  useZone("Europe/Paris");
  const CDateEx summer(2011, 6, 3, 9, 5, 7);
  // Paris summer time is UTC+2, so 09:05:07 local is 7200 seconds before the UTC case's
  // 1307091907, giving 1307084707.
  EXPECT_EQ(summer.GetTime(), 1307084707);  // 07:05:07 UTC in summer time
  EXPECT_EQ(CDateEx(summer.GetTime()), summer);
  const CDateEx winter(2011, 1, 15, 12, 0, 0);
  EXPECT_EQ(CDateEx(winter.GetTime()), winter);
  for (const std::time_t t :
       {std::time_t{0}, std::time_t{951782400}, std::time_t{2147483647}, std::time_t{4102444800}}) {
    EXPECT_EQ(CDateEx(t).GetTime(), t) << t;
  }
}

TEST_F(LQToolsCDateExTest, TimeOnlyAndDefaultValuesHaveNoTimeT) {
  const CDateEx timeOnly(0, 0, 0, 13, 45, 10);
  EXPECT_FALSE(timeOnly.HasDate());
  EXPECT_EQ(timeOnly.GetHour(), 13);
  // With year, month and day all zero, GetTime yields -1 instead of an instant.
  EXPECT_EQ(timeOnly.GetTime(), static_cast<std::time_t>(-1));
  const CDateEx none;
  EXPECT_FALSE(none.HasDate());
  EXPECT_EQ(none.GetMonth(), 0);
  EXPECT_EQ(none, CDateEx(0, 0, 0));
  const CDateEx dateOnly(1, 1, 1);  // the database's earliest date
  EXPECT_TRUE(dateOnly.HasDate());
  EXPECT_EQ(dateOnly.GetHour(), 0);
}

TEST_F(LQToolsCDateExTest, FieldsAreKeptAsGivenAndNormalisedOnlyByGetTime) {
  const CDateEx overflow(2011, 13, 1);
  EXPECT_EQ(overflow.GetMonth(), 13);
  // Month 13 of 2011 stays 13 in the fields; only GetTime rolls it over, into January 2012.
  EXPECT_EQ(CDateEx(overflow.GetTime()), CDateEx(2012, 1, 1));
}

}  // namespace
