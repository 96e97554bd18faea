// Platform events: fired by name, listed once per firing, and re-read after
// the map is loaded. The event map lives for the whole process, so every
// case uses event names of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/process_of_its_own.h"
#include "tests/scheduling/scheduling_test_support.h"

namespace {

using scheduling_testing::SchedulerWorld;
using session_testing::ManualClock;

std::vector<zq_utf8string> Triggered() {
  std::vector<zq_utf8string> names;
  zq_utf8string err;
  EXPECT_TRUE(NXSession::GetTriggeredEvents(names, err)) << err;
  return names;
}

std::vector<zq_utf8string> Names(std::initializer_list<const char*> names) {
  std::vector<zq_utf8string> out;
  for (const char* n : names) out.emplace_back(n);
  return out;
}

// Loads the map for the first time, in a process of its own.
TEST(Events, FiredEventsAreListedOnceAfterTheMapIsLoaded) {
  if (!tessaran_test::InAProcessOfItsOwn()) return;
  SchedulerWorld world;
  ManualClock clock(1700000000);
  sdk::testing::RepositoryBuilder builder(world.repository());
  const int32_t loaded = builder.event("init.Loaded");
  world.repository()->fireEvent(loaded);  // fired before the map is loaded
  builder.event("init.Quiet");
  zq_utf8string err;
  ASSERT_TRUE(NXSession::InitEventMap(err)) << err;
  EXPECT_TRUE(Triggered().empty()) << "nothing fired since the map was loaded";

  clock.advance(10);
  world.repository()->fireEvent(loaded);  // another party fires it
  EXPECT_EQ(Triggered(), Names({"init.Loaded"}));
  EXPECT_TRUE(Triggered().empty()) << "a second poll without a firing lists nothing";

  // An event made after loading is listed only once it fires.
  const int32_t later = builder.event("init.Later");
  EXPECT_TRUE(Triggered().empty());
  clock.advance(10);
  world.repository()->fireEvent(later);
  std::vector<zq_utf8string> names{zq_utf8string("kept")};
  ASSERT_TRUE(NXSession::GetTriggeredEvents(names, err)) << err;
  EXPECT_EQ(names, Names({"kept", "init.Later"}));
}

TEST(Events, TriggerFiresByNameAndRemembersTheDate) {
  SchedulerWorld world;
  ManualClock clock(1700000000);
  sdk::testing::RepositoryBuilder builder(world.repository());
  const int32_t quoted = builder.event("trigger.O'Brien");
  builder.event("trigger.case");
  builder.event("trigger.CASE");
  zq_utf8string err;
  ASSERT_TRUE(NXSession::InitEventMap(err)) << err;

  clock.advance(5);
  zq_utf8string name("trigger.O'Brien");
  ASSERT_TRUE(NXSession::TriggerEvent(name, err)) << err;
  EXPECT_GT(scheduling_testing::NumberAt(world.repository(), quoted, {"SI_DATE"}).value_or(0), 0);
  const auto queries = world.queryTexts();
  EXPECT_NE(std::find(queries.begin(), queries.end(),
                      "select SI_ID, SI_NAME from ci_systemobjects where si_kind = 'Event' and si_name = "
                      "'trigger.O''Brien'"),
            queries.end());
  // This process fired it and remembered the date: the poll does not list it.
  EXPECT_TRUE(Triggered().empty());

  // Names differing in case are two events.
  clock.advance(5);
  zq_utf8string lower("trigger.case");
  ASSERT_TRUE(NXSession::TriggerEvent(lower, err)) << err;
  clock.advance(5);
  world.repository()->fireEvent(quoted);
  EXPECT_EQ(Triggered(), Names({"trigger.O'Brien"}));

  zq_utf8string unknown("trigger.none");
  EXPECT_TRUE(NXSession::TriggerEvent(unknown, err)) << "a name no event bears changes nothing";
}

TEST(Events, AFailedCommitAfterFiringIsReported) {
  SchedulerWorld world;
  ManualClock clock(1700000000);
  sdk::testing::RepositoryBuilder builder(world.repository());
  builder.event("commit.Fails");
  session_testing::FailOn(world.repository(), "ISInfoStore::Commit");
  lqtools::test::LogCapture log;
  session_testing::ForgetThreadError();
  zq_utf8string name("commit.Fails"), err;
  EXPECT_FALSE(NXSession::TriggerEvent(name, err));
  EXPECT_EQ(err, "Injected failure.");
  EXPECT_TRUE(session_testing::HasRecord(log, session_testing::InjectedRecord("commit event failed in TriggerEvent")));
}

TEST(Events, WithoutASupervisorNothingIsRead) {
  zq_utf8string err;
  std::vector<zq_utf8string> names;
  zq_utf8string name("x");
  EXPECT_FALSE(NXSession::InitEventMap(err));
  EXPECT_FALSE(NXSession::GetTriggeredEvents(names, err));
  EXPECT_FALSE(NXSession::TriggerEvent(name, err));
  EXPECT_TRUE(err.empty());
}

}  // namespace
