// The schedule parameters, the scheduled-programs report and the update that
// pushes the parameters into program objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sdk/repository/secret_text.h"
#include "tests/scheduling/scheduling_test_support.h"

namespace {

using scheduling_testing::AddJob;
using scheduling_testing::JobSpec;
using scheduling_testing::SchedulerWorld;

constexpr char kAppPassword[] = "app-pw-777";

// Splits the report into TAB-terminated fields, so "a\tb\t" gives {"a","b"}. Text after the last
// TAB is not returned, and the expectation below fails the test, so a final field without its TAB
// is never silently dropped.
std::vector<std::string> Fields(const zq_utf8string& text) {
  std::vector<std::string> out;
  std::string field;
  for (char c : text.str()) {
    if (c == '\t') {
      out.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  EXPECT_TRUE(field.empty()) << "every field ends with a TAB";
  return out;
}

// The nine fields of the report's object with that id.
std::vector<std::string> Row(const std::vector<std::string>& fields, int32_t id) {
  // Rows begin after the two header fields (user, then working directory) and are nine fields
  // wide, so ids are read at 2, 11, 20 and on. The i + 9 bound keeps a partial trailing row from
  // being read. With 56 fields, the last row starts at 47 because 56 <= 56, and i = 56 stops the
  // loop because 65 > 56.
  for (std::size_t i = 2; i + 9 <= fields.size(); i += 9) {
    // Field 0 of each row is the object id, compared as decimal text.
    if (fields[i] == std::to_string(id)) return std::vector<std::string>(fields.begin() + i, fields.begin() + i + 9);
  }
  // A miss fails the test but still returns nine empty fields, so callers indexing [1] to [8] stay
  // in range.
  ADD_FAILURE() << "no row for " << id;
  return std::vector<std::string>(9);
}

// Each test here starts from stored schedule parameters: directory /srv/apps, user svc and
// kAppPassword. The report header and the per-object password field are checked against them.
struct ReportWorld : SchedulerWorld {
  ReportWorld() {
    zq_utf8string dir("/srv/apps"), user("svc"), password(kAppPassword);
    EXPECT_TRUE(NXSession::SetWQScheduleParameter(dir, user, password));
  }
};

// The password is read back in clear even though the world stores passwords encrypted.
TEST(ScheduleParameters, AreReadBackWithThePasswordDecrypted) {
  ReportWorld world;
  zq_utf8string dir, user, password;
  EXPECT_TRUE(NXSession::GetWQScheduleParameterWorkingDir(dir));
  EXPECT_TRUE(NXSession::GetWQScheduleParameterUserName(user));
  EXPECT_TRUE(NXSession::GetWQScheduleParameterUserPass(password));
  EXPECT_EQ(dir, "/srv/apps");
  EXPECT_EQ(user, "svc");
  EXPECT_EQ(password, kAppPassword);
}

// With no job added there is no program object yet, so the report is only the user and directory
// header, each ending in a TAB.
TEST(SchedProgsInfo, WithoutTheProgramHoldsOnlyTheHeader) {
  ReportWorld world;
  zq_utf8string text;
  ASSERT_TRUE(NXSession::GetSchedProgsInfo(nullptr, NXSession::GetSupervisorSession(), text)) << text;
  EXPECT_EQ(text, "svc\t/srv/apps\t");
}

// The report has one row for the program object and one for each job. Field 3 holds "1" where the
// stored password equals the application one, "0" where it differs and "" where none is stored.
// Field 7 holds the schedule kind and field 8 its values joined by commas.
TEST(SchedProgsInfo, ListsTheProgramAndInstancesWithoutAnyPassword) {
  ReportWorld world;
  lqtools::test::LogCapture log;
  zq_utf8string dir("/srv/jobs"), user("svc"), password(kAppPassword);
  // The client's own environment uses /srv/jobs, so the program row shows /srv/jobs in field 4
  // while the header keeps the application-level /srv/apps.
  world.client.setScheduleEnv(dir, user, password);
  JobSpec hourly;
  hourly.kind = 1;
  hourly.values = {2, 30};
  hourly.taskName = "hourly";
  JobSpec weekly;
  weekly.kind = 3;
  weekly.values = {4};
  JobSpec noDays;
  noDays.kind = 3;
  // A weekly job with no values must give an empty period field rather than a stray comma.
  noDays.values = {};
  JobSpec calendar;
  calendar.kind = 8;
  calendar.values = {2, 3};
  zq_utf8string err;
  for (JobSpec* spec : {&hourly, &weekly, &noDays, &calendar}) ASSERT_EQ(AddJob(world.client, *spec, err), 0) << err;
  // A second client stores a job with a different password, which gives the "0" case in field 3.
  itSchedulerClnt other(reinterpret_cast<const unsigned char*>("TESTCMS"));
  zq_utf8string otherPassword("not-the-app-pw");
  other.setScheduleEnv(dir, user, otherPassword);
  JobSpec mismatched;
  ASSERT_EQ(AddJob(other, mismatched, err), 0) << err;
  // Removing the stored credential key gives the case where field 3 is empty.
  world.repository()->update(noDays.ruleOrJobId, [](sdk::ObjectRecord& r) {
    r.properties.childBag("SI_PROCESSINFO").remove("SI_CRED_KEY");
  });

  zq_utf8string text;
  ASSERT_TRUE(NXSession::GetSchedProgsInfo(nullptr, NXSession::GetSupervisorSession(), text)) << text;
  const std::vector<std::string> fields = Fields(text);
  // Two header fields plus six rows of nine make 56: the program, the four jobs of world.client
  // and the one job of `other`.
  ASSERT_EQ(fields.size(), 2u + 9u * 6u);
  EXPECT_EQ(fields[0], "svc");
  EXPECT_EQ(fields[1], "/srv/apps");

  const std::vector<std::string> program = Row(fields, world.programId());
  EXPECT_EQ(program[1], "Run a scheduled Tessaran job");
  EXPECT_EQ(program[2], "svc");
  EXPECT_EQ(program[3], "1");
  EXPECT_EQ(program[4], "/srv/jobs");

  const std::vector<std::string> first = Row(fields, hourly.ruleOrJobId);
  EXPECT_EQ(first[1], "hourly");
  EXPECT_EQ(first[3], "1");
  EXPECT_FALSE(first[5].empty()) << "start";
  EXPECT_FALSE(first[6].empty()) << "end";
  EXPECT_EQ(first[7], "1");
  EXPECT_EQ(first[8], "2,30");
  EXPECT_EQ(Row(fields, weekly.ruleOrJobId)[8], "4");
  EXPECT_EQ(Row(fields, noDays.ruleOrJobId)[3], "") << "no stored password";
  EXPECT_EQ(Row(fields, noDays.ruleOrJobId)[8], "");
  EXPECT_EQ(Row(fields, calendar.ruleOrJobId)[7], "8");
  EXPECT_EQ(Row(fields, calendar.ruleOrJobId)[8], "2,3");
  EXPECT_EQ(Row(fields, mismatched.ruleOrJobId)[3], "0");

  // Neither password may appear in clear in the report or in any captured log record.
  EXPECT_EQ(text.str().find(kAppPassword), std::string::npos);
  EXPECT_EQ(text.str().find("not-the-app-pw"), std::string::npos);
  EXPECT_FALSE(scheduling_testing::LogMentions(log, kAppPassword));
  EXPECT_FALSE(scheduling_testing::LogMentions(log, "not-the-app-pw"));
}

// A failed read of one calendar day keeps the row and leaves only its period empty. An error
// record is logged, and the call as a whole still succeeds.
TEST(SchedProgsInfo, AnUnreadableCalendarDayLeavesThePeriodEmpty) {
  ReportWorld world;
  JobSpec calendar;
  calendar.kind = 8;
  calendar.values = {2, 3};
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, calendar, err), 0) << err;
  session_testing::FailOn(world.repository(), "ISCalendarRunDays::get_Item");
  lqtools::test::LogCapture log;
  zq_utf8string text;
  ASSERT_TRUE(NXSession::GetSchedProgsInfo(nullptr, NXSession::GetSupervisorSession(), text)) << text;
  EXPECT_EQ(Row(Fields(text), calendar.ruleOrJobId)[8], "");
  EXPECT_TRUE(session_testing::HasRecord(log, "E:Error in parsing schedule period info"));
}

// A failure reading the run-day collection itself fails the call and replaces the output, here
// "old", with the error text instead of a partial report.
TEST(SchedProgsInfo, AFailureReplacesTheReportWithTheErrorText) {
  ReportWorld world;
  JobSpec spec;
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
  session_testing::FailOn(world.repository(), "ISSchedulingInfo::get_CalendarRunDays");
  // Clears this thread's error information so the text checked below can only come from the
  // injected failure.
  session_testing::ForgetThreadError();
  zq_utf8string text("old");
  EXPECT_FALSE(NXSession::GetSchedProgsInfo(nullptr, NXSession::GetSupervisorSession(), text));
  EXPECT_EQ(text, "Injected failure.");
}

// Optional properties that are missing leave no error text behind for a
// later, unrelated failure to report.
TEST(SchedProgsInfo, AMissingOptionalPropertyLeavesNoStaleError) {
  struct Missing {
    const char* property;
    std::size_t field;  // the report field it fills
  };
  // Each case removes one process-info property; the field it feeds must come out empty, and the
  // removal must not count as an error.
  const Missing cases[] = {{"SI_JXP_TASK_NAME", 1}, {"SI_USER", 2}, {"SI_CRED_KEY", 3}, {"SI_WORKINGDIR", 4}};
  for (const Missing& c : cases) {
    SCOPED_TRACE(c.property);
    // A fresh world for each case, so removals do not add up across iterations.
    ReportWorld world;
    JobSpec spec;
    spec.taskName = "nightly";
    zq_utf8string err;
    ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
    world.repository()->update(spec.ruleOrJobId, [&](sdk::ObjectRecord& r) {
      r.properties.childBag("SI_PROCESSINFO").remove(c.property);
    });
    // Clears this thread's error first, so any error text still present later was left by the
    // report's reads of the missing property.
    session_testing::ForgetThreadError();
    zq_utf8string text;
    ASSERT_TRUE(NXSession::GetSchedProgsInfo(nullptr, NXSession::GetSupervisorSession(), text)) << text;
    EXPECT_EQ(Row(Fields(text), spec.ruleOrJobId)[c.field], "");

    // A later failure that is no SDK call has no SDK error text of its own.
    lqtools::test::LogCapture log;
    // "12\tabc" is refused before any query is run, as the next test shows, so a non-empty err
    // could only be stale text from the missing-property read.
    EXPECT_FALSE(NXSession::UpdateSchedProgs(reinterpret_cast<const unsigned char*>("12\tabc"),
                                             NXSession::GetSupervisorSession(), err));
    EXPECT_EQ(err, "");
    EXPECT_FALSE(scheduling_testing::LogMentions(log, "has no property"));
  }
}

// Only the listed ids receive the application parameters; the third job keeps its old user, and
// SI_ARGS is left as it was.
TEST(UpdateSchedProgs, PushesTheParametersIntoTheListedPrograms) {
  ReportWorld world;
  // Jobs are created with different parameters so that the update's effect can be seen.
  zq_utf8string dir("/old"), user("old-user"), password("old-pw");
  world.client.setScheduleEnv(dir, user, password);
  JobSpec first, second, third;
  zq_utf8string err;
  for (JobSpec* spec : {&first, &second, &third}) ASSERT_EQ(AddJob(world.client, *spec, err), 0) << err;
  const auto& repo = world.repository();
  const std::string argsBefore = scheduling_testing::TextAt(repo, first.ruleOrJobId, {"SI_PROCESSINFO", "SI_ARGS"});

  // Empty fields and a trailing separator write no stray comma.
  const std::string ids = "\t" + std::to_string(first.ruleOrJobId) + "\t\t" + std::to_string(second.ruleOrJobId) + "\t";
  // Clears the activity log so the last recorded query is the update's own.
  world.repository()->activity().clear();
  ASSERT_TRUE(NXSession::UpdateSchedProgs(reinterpret_cast<const unsigned char*>(ids.c_str()),
                                          NXSession::GetSupervisorSession(), err))
      << err;
  const auto queries = world.queryTexts();
  ASSERT_FALSE(queries.empty());
  // The ids become a quoted, comma-separated IN list with the empty fields dropped; for ids 5 and
  // 7, "\t5\t\t7\t" gives ('5','7').
  EXPECT_NE(queries.back().find("WHERE SI_ID IN ('" + std::to_string(first.ruleOrJobId) + "','" +
                                std::to_string(second.ruleOrJobId) + "')"),
            std::string::npos)
      << queries.back();
  for (int32_t id : {first.ruleOrJobId, second.ruleOrJobId}) {
    EXPECT_EQ(scheduling_testing::TextAt(repo, id, {"SI_PROCESSINFO", "SI_USER"}), "svc");
    EXPECT_EQ(scheduling_testing::TextAt(repo, id, {"SI_PROCESSINFO", "SI_WORKINGDIR"}), "/srv/apps");
    // The stored credential decrypts back to the application password.
    EXPECT_EQ(sdk::DecryptSecret(scheduling_testing::TextAt(repo, id, {"SI_PROCESSINFO", "SI_CRED_KEY"})),
              std::string(kAppPassword));
  }
  EXPECT_EQ(scheduling_testing::TextAt(repo, first.ruleOrJobId, {"SI_PROCESSINFO", "SI_ARGS"}), argsBefore);
  EXPECT_EQ(scheduling_testing::TextAt(repo, third.ruleOrJobId, {"SI_PROCESSINFO", "SI_USER"}), "old-user");
}

// Non-decimal, empty and whitespace-only lists fail before any query runs. A well-formed id that
// matches nothing fails after querying. Every case logs the same error record.
TEST(UpdateSchedProgs, RefusesIdsThatAreNoDecimalNumbersOrMatchNothing) {
  ReportWorld world;
  struct IdsCase {
    const char* ids;
    bool queried;
  };
  const IdsCase cases[] = {
      {"12' OR '1'='1", false},
      {"12\tabc", false},
      {"", false},
      {"\t\n", false},
      {"999999", true},
  };
  for (const IdsCase& c : cases) {
    // Cleared for each case so that an earlier case's query is not counted.
    world.repository()->activity().clear();
    lqtools::test::LogCapture log;
    zq_utf8string err;
    EXPECT_FALSE(NXSession::UpdateSchedProgs(reinterpret_cast<const unsigned char*>(c.ids),
                                             NXSession::GetSupervisorSession(), err))
        << c.ids;
    bool reported = false;
    for (const std::string& r : session_testing::Records(log)) {
      // rfind with position 0 is a prefix test, so the record may carry more text after the
      // message.
      reported = reported || r.rfind("E:invalid info object ids given in UpdateSchedProgs", 0) == 0;
    }
    EXPECT_TRUE(reported) << c.ids;
    bool queried = false;
    for (const std::string& q : world.queryTexts()) queried = queried || q.find("WHERE SI_ID IN") != std::string::npos;
    EXPECT_EQ(queried, c.queried) << c.ids;
  }
}

}  // namespace
