// Local times of update dates: the conversion that reads the zone once per
// listing must give exactly what mktime gives, summer time changes included.
#include "session/local_seconds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using QUASTEL_NS::SDateTime;

// Sets TZ for one test and puts the previous zone back afterwards.
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("TZ");
    hadZone_ = previous != nullptr;
    if (hadZone_) previous_ = previous;
  }
  void TearDown() override {
    if (hadZone_) {
      setenv("TZ", previous_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    session_time::ReadLocalZone();
  }

 private:
  bool hadZone_ = false;
  std::string previous_;
};

std::time_t Mktime(const SDateTime& d) {
  std::tm fields{};
  fields.tm_year = d.year() - 1900;
  fields.tm_mon = d.month() - 1;
  fields.tm_mday = d.day();
  fields.tm_hour = d.hour();
  fields.tm_min = d.minute();
  fields.tm_sec = d.second();
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

// Every quarter hour from three days before to three days after each date.
std::vector<SDateTime> AroundChanges(const std::vector<SDateTime>& changes) {
  std::vector<SDateTime> dates;
  for (const SDateTime& change : changes) {
    const std::time_t centre = change.GetTimeT(QUASTEL_NS::STimeZone::UTC);
    for (std::time_t t = centre - 3 * 86400; t <= centre + 3 * 86400; t += 900) {
      dates.push_back(SDateTime::FromTimeT(t, QUASTEL_NS::STimeZone::UTC));
    }
  }
  return dates;
}

// A spread over the whole calendar, at odd minutes and seconds.
std::vector<SDateTime> AcrossYears() {
  std::vector<SDateTime> dates;
  for (int year = 1; year <= 9999; year += 37) {
    dates.emplace_back(year, 1 + year % 12, 1 + year % 28, year % 24, year % 60, (year * 7) % 60);
  }
  for (int year = 1900; year <= 2100; ++year) dates.emplace_back(year, 1 + year % 12, 15, 12, 30, 5);
  return dates;
}

struct Zone {
  const char* name;
  std::vector<SDateTime> changes;  // local dates of clock changes
};

TEST_F(ZoneTest, GivesWhatMktimeGivesAcrossSummerTimeChanges) {
  const std::vector<Zone> zones = {
      {"America/New_York",
       {SDateTime(2024, 3, 10, 2), SDateTime(2024, 11, 3, 1), SDateTime(2025, 3, 9, 2), SDateTime(2025, 11, 2, 1),
        SDateTime(2006, 4, 2, 2), SDateTime(2006, 10, 29, 1), SDateTime(1974, 1, 6, 2), SDateTime(1945, 9, 30, 1)}},
      {"Europe/Berlin",
       {SDateTime(2024, 3, 31, 2), SDateTime(2024, 10, 27, 2), SDateTime(2025, 3, 30, 2), SDateTime(2025, 10, 26, 2),
        SDateTime(1980, 4, 6, 2), SDateTime(1947, 5, 11, 2)}},
      // A half-hour change.
      {"Australia/Lord_Howe", {SDateTime(2024, 4, 7, 2), SDateTime(2024, 10, 6, 2)}},
  };
  for (const Zone& zone : zones) {
    UseZone(zone.name);
    std::vector<SDateTime> dates = AroundChanges(zone.changes);
    const std::vector<SDateTime> spread = AcrossYears();
    dates.insert(dates.end(), spread.begin(), spread.end());
    int mismatches = 0;
    for (const SDateTime& date : dates) {
      ASSERT_TRUE(date.isValid());
      const std::time_t ours = session_time::LocalTimeT(date);
      const std::time_t expected = Mktime(date);
      if (ours != expected && ++mismatches <= 5) {
        ADD_FAILURE() << zone.name << " " << date.year() << "-" << date.month() << "-" << date.day() << " "
                      << date.hour() << ":" << date.minute() << ":" << date.second() << ": " << ours << " against "
                      << expected;
      }
    }
    EXPECT_EQ(mismatches, 0) << zone.name;
  }
}

TEST_F(ZoneTest, AZoneChangedBetweenListingsIsSeen) {
  const SDateTime noon(2025, 1, 15, 12);
  UseZone("America/New_York");
  const std::time_t newYork = session_time::LocalTimeT(noon);
  UseZone("Europe/Berlin");
  const std::time_t berlin = session_time::LocalTimeT(noon);
  EXPECT_EQ(newYork - berlin, 6 * 3600);
  EXPECT_EQ(berlin, Mktime(noon));
}

// A listing keeps its last conversion: equal dates in a row, dates that come
// back after another, and the same date in a later listing read in another
// zone must each give what a conversion without the listing gives.
TEST_F(ZoneTest, AListingsKeptDateGivesTheSameSeconds) {
  const auto at = [](int day, int hour) {
    return QUASTEL_NS::sicSDateTimeToDATE(SDateTime(2025, 3, day, hour));
  };
  // 2025-03-30 02:30 does not exist in Berlin; 03-09 is New York's change.
  const std::vector<double> dates = {at(15, 12), at(15, 12), at(30, 2), at(30, 2), at(15, 12),
                                     at(9, 2),   at(9, 2),   -1e9,      -1e9,      at(15, 12)};
  for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
    UseZone(zone);
    std::vector<int32_t> expected;
    for (const double date : dates) expected.push_back(session_time::LocalSeconds32(date));
    std::vector<int32_t> listed;
    {
      const session_time::ListingDates listing;
      for (const double date : dates) listed.push_back(session_time::LocalSeconds32(date));
    }
    EXPECT_EQ(listed, expected) << zone;
  }
}

TEST_F(ZoneTest, InvalidDatesGiveMinusOne) {
  UseZone("Europe/Berlin");
  EXPECT_EQ(session_time::LocalTimeT(SDateTime()), static_cast<std::time_t>(-1));
  EXPECT_EQ(session_time::LocalSeconds32(-1e9), -1);
  // 2025-01-15 12:00 in Berlin is 11:00 UTC.
  const double date = QUASTEL_NS::sicSDateTimeToDATE(SDateTime(2025, 1, 15, 12));
  EXPECT_EQ(session_time::LocalSeconds32(date), 1736938800);
}

}  // namespace
