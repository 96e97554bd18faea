// Adding jobs: the job folder and program object made once, every schedule
// kind, the multipass bag, on-behalf-of, server groups, dates, the command
// and parameters, rule jobs, and the search for the new instance through the
// sleep seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lqtools/paths.h"
#include "quastelw/datetime.h"
#include "tests/scheduling/scheduling_test_support.h"

namespace {

using scheduling_testing::AddJob;
using scheduling_testing::JobSpec;
using scheduling_testing::LogMentions;
using scheduling_testing::NumberAt;
using scheduling_testing::RunDaysOf;
using scheduling_testing::SchedulerWorld;
using scheduling_testing::TextAt;
using scheduling_testing::ValueAt;

// The bag that holds schedule settings. Paths below are lists of bag names from the object's root
// down to one property.
const std::vector<std::string> kSchedule{"SI_SCHEDULEINFO"};

// Copies the parent path and appends the name, so the caller's path is left unchanged.
std::vector<std::string> In(const std::vector<std::string>& bag, const std::string& name) {
  std::vector<std::string> path = bag;
  path.push_back(name);
  return path;
}
std::vector<std::string> Schedule(const std::string& name) { return In(kSchedule, name); }
std::vector<std::string> Processing(const std::string& name) { return In({"SI_PROCESSINFO"}, name); }

// Turns a literal into the string type that job parameters use.
zq_utf8string Text(const char* text) { return zq_utf8string(text); }

// setScheduleEnv, then the first access, creates a job folder under parent 23 and a program object
// inside it. The program's processing bag is filled from the directory, the user and the password.
// The program file joins the directory and file name with a backslash.
TEST(AddJob, FirstCallMakesTheFolderAndProgramOnce) {
  SchedulerWorld world;
  lqtools::test::LogCapture log;
  zq_utf8string dir("/srv/jobs"), user("runner"), password("s3cret-run-pw");
  world.client.setScheduleEnv(dir, user, password);

  const int32_t folder = world.idOf(scheduling_testing::kFolderCuid);
  const int32_t program = world.programId();
  ASSERT_NE(folder, 0);
  ASSERT_NE(program, 0);
  const auto& repo = world.repository();
  EXPECT_EQ(repo->find(folder)->parentId, 23);
  EXPECT_EQ(repo->find(folder)->progId, "LumoraEnterprise.Folder");
  EXPECT_EQ(repo->find(folder)->title, "Tessaran Jobs");
  EXPECT_EQ(repo->find(program)->parentId, folder);
  EXPECT_EQ(repo->find(program)->progId, "LumoraEnterprise.Program");
  EXPECT_EQ(repo->find(program)->title, "Tessaran Job Program");
  EXPECT_EQ(NumberAt(repo, program, Processing("SI_TYPE")), 1);
  EXPECT_EQ(TextAt(repo, program, Processing("SI_WORKINGDIR")), "/srv/jobs");
  EXPECT_EQ(TextAt(repo, program, In({"SI_PROCESSINFO", "SI_ENVIRONMENT_VARS"}, "1")), "PATH=/srv/jobs");
  EXPECT_EQ(TextAt(repo, program, In({"SI_PROCESSINFO", "SI_PROGRAM_FILES"}, "1")), "/srv/jobs\\Harnlet.exe");
  EXPECT_EQ(NumberAt(repo, program, Processing("SI_TOKEN_AS_ARG")), 1);
  EXPECT_EQ(NumberAt(repo, program, Processing("SI_PROGRAM_CAN_FAIL_JOB")), 1);
  EXPECT_EQ(TextAt(repo, program, Processing("SI_USER")), "runner");
  // A credential is stored, but it never contains the plain password.
  const std::string stored = TextAt(repo, program, Processing("SI_CRED_KEY"));
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored.find("s3cret-run-pw"), std::string::npos) << "the password is stored encrypted";
  bool everyone = false;
  // Principal id 1 must have an entry on the program, with folder and group inheritance both off.
  for (const sdk::PrincipalEntry& p : repo->find(program)->principals) {
    if (p.principalId != 1) continue;
    everyone = true;
    EXPECT_FALSE(p.inheritFolders);
    EXPECT_FALSE(p.inheritGroups);
  }
  EXPECT_TRUE(everyone);

  // Adding a job creates only the instance, so the folder and program are reused and the program
  // id stays the same.
  const std::size_t objects = repo->objectCount();
  JobSpec spec;
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
  EXPECT_EQ(repo->objectCount(), objects + 1) << "only the instance is new";
  EXPECT_EQ(world.programId(), program);
  EXPECT_FALSE(LogMentions(log, "s3cret-run-pw"));
}

// SetServerDir returns the previous value, which is restored at the end. The inner scope destroys
// the world before that restore.
TEST(AddJob, WithoutWorkingDirectoryUsesTheServerBinaryDirectory) {
  const std::string previous = lqtools::test::SetServerDir("/opt/tessaran-test-server");
  {
    SchedulerWorld world;
    zq_utf8string dir, user, password("ignored-pw");
    world.client.setScheduleEnv(dir, user, password);
    const int32_t program = world.programId();
    ASSERT_NE(program, 0);
    const auto& repo = world.repository();
    // An empty working directory falls back to the server directory plus "/bin", and the job
    // instance copies that directory too.
    EXPECT_EQ(TextAt(repo, program, Processing("SI_WORKINGDIR")), "/opt/tessaran-test-server/bin");
    // An empty user name means neither a user nor a credential is written, even though a password
    // was given.
    EXPECT_FALSE(ValueAt(repo, program, Processing("SI_USER")).has_value()) << "no user without a user name";
    EXPECT_FALSE(ValueAt(repo, program, Processing("SI_CRED_KEY")).has_value());

    JobSpec spec;
    zq_utf8string err;
    ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
    EXPECT_EQ(TextAt(repo, spec.ruleOrJobId, Processing("SI_WORKINGDIR")), "/opt/tessaran-test-server/bin");
  }
  lqtools::test::SetServerDir(previous);
}

// Each case pairs the kind and values given to AddJob with what should be stored. That is the
// schedule type (empty means none is written), the numeric settings, and the run days as (day of
// week, week) pairs.
struct KindCase {
  const char* name;
  NxScheduleType kind;
  std::vector<uint32_t> values;
  std::optional<double> storedKind;  // empty: no kind written at all
  std::vector<std::pair<std::string, double>> settings;
  std::vector<std::pair<int32_t, int32_t>> runDays;  // (day of week, week)
};

// The hourly values keep only their low 16 bits: 0x10002 gives 2 and 0x2001E gives 30. A single
// hourly value leaves the minutes at 0. Weekly with several days is stored as kind 8, with each
// day in week 0. For a calendar, {2, 3} becomes day 3 in week 2. Every-x keeps all 32 bits. Kind
// 12 writes no type.
TEST(AddJob, WritesEveryScheduleKind) {
  const KindCase cases[] = {
      {"once", 0, {}, 0, {}, {}},
      {"hourly", 1, {2, 30}, 1, {{"SI_SCHEDULE_INTERVAL_HOURS", 2}, {"SI_SCHEDULE_INTERVAL_MINUTES", 30}}, {}},
      {"hourly, low 16 bits", 1, {0x10002, 0x2001E}, 1,
       {{"SI_SCHEDULE_INTERVAL_HOURS", 2}, {"SI_SCHEDULE_INTERVAL_MINUTES", 30}}, {}},
      {"hourly, one value", 1, {4}, 1, {{"SI_SCHEDULE_INTERVAL_HOURS", 4}, {"SI_SCHEDULE_INTERVAL_MINUTES", 0}}, {}},
      {"daily", 2, {3}, 2, {{"SI_SCHEDULE_INTERVAL_NDAYS", 3}}, {}},
      {"daily without a value", 2, {}, 2, {{"SI_SCHEDULE_INTERVAL_NDAYS", 0}}, {}},
      {"weekly, one day", 3, {2}, 3, {}, {{2, 0}}},
      {"weekly, several days", 3, {2, 4, 6}, 8, {}, {{2, 0}, {4, 0}, {6, 0}}},
      {"weekly, no day", 3, {}, 3, {}, {}},
      {"monthly", 4, {6}, 4, {{"SI_SCHEDULE_INTERVAL_MONTHS", 6}}, {}},
      {"nth day", 5, {15}, 5, {{"SI_SCHEDULE_INTERVAL_NTHDAY", 15}}, {}},
      {"first monday", 6, {9}, 6, {}, {}},
      {"last day", 7, {9}, 7, {}, {}},
      {"calendar", 8, {2, 3}, 8, {}, {{3, 2}}},
      {"every x, all 32 bits", 9, {0x12345678}, 9, {{"SI_SCHEDULE_VALUE", 0x12345678}}, {}},
      {"unknown kind", 12, {5}, std::nullopt, {}, {}},
  };
  // One world serves all the cases, so each case reads only its own new instance through
  // spec.ruleOrJobId.
  SchedulerWorld world;
  for (const KindCase& c : cases) {
    JobSpec spec;
    spec.kind = c.kind;
    spec.values = c.values;
    zq_utf8string err;
    ASSERT_EQ(AddJob(world.client, spec, err), 0) << c.name << ": " << err;
    const int32_t id = spec.ruleOrJobId;
    ASSERT_GT(id, 0) << c.name;
    EXPECT_EQ(NumberAt(world.repository(), id, Schedule("SI_SCHEDULE_TYPE")), c.storedKind) << c.name;
    for (const auto& [name, value] : c.settings) {
      EXPECT_EQ(NumberAt(world.repository(), id, Schedule(name)), value) << c.name << ": " << name;
    }
    EXPECT_EQ(RunDaysOf(world.repository(), id), c.runDays) << c.name;
    // Kinds with no expected settings must not leave a day interval behind either.
    if (c.settings.empty()) {
      EXPECT_FALSE(NumberAt(world.repository(), id, Schedule("SI_SCHEDULE_INTERVAL_NDAYS")).has_value()) << c.name;
    }
  }
}

// Each parameter is percent-escaped, so space becomes %20 and comma becomes %2C, and the
// parameters are joined with commas. For this type with multipass, "Inbox" is put in front.
// SI_ARGS is the type's default command followed by that parameter text.
TEST(AddJob, BuildsTheCommandParametersAndMultipassBag) {
  SchedulerWorld world;
  const auto& repo = world.repository();
  {
    JobSpec spec;
    spec.type = itSchedulerBase::JOB_REFRESH_ANALYTIC;
    spec.multipass = true;
    spec.multipassIds = {7, 9};
    spec.parameters = {Text("a b"), Text("c,d")};
    zq_utf8string err;
    ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
    const int32_t id = spec.ruleOrJobId;
    EXPECT_EQ(TextAt(repo, id, Processing("SI_ARGS")), "LQ_portfolioEngine RefreshAnalytic xml Inboxa%20b,c%2Cd");
    EXPECT_EQ(TextAt(repo, id, Processing("SI_JOB_PARAMETER")), "Inboxa%20b,c%2Cd");
    EXPECT_EQ(NumberAt(repo, id, Processing("SI_JOB_TYPE")), 7);
    EXPECT_EQ(NumberAt(repo, id, Processing("SI_JOB_LAUNCHTYPE")), 0);
    // A dotted name is not a path. SI_MULTIPASS is its own bag, with SI_TOTAL and the ids under
    // "1", "2" and so on.
    EXPECT_EQ(NumberAt(repo, id, Schedule("SI_MULTIPASS.SI_TOTAL")), std::nullopt);
    EXPECT_EQ(NumberAt(repo, id, {"SI_SCHEDULEINFO", "SI_MULTIPASS", "SI_TOTAL"}), 2);
    EXPECT_EQ(NumberAt(repo, id, {"SI_SCHEDULEINFO", "SI_MULTIPASS", "1"}), 7);
    EXPECT_EQ(NumberAt(repo, id, {"SI_SCHEDULEINFO", "SI_MULTIPASS", "2"}), 9);
    // A spec left at its defaults gives the task name "nightly". Jobs that are not rule jobs carry
    // no rule id.
    EXPECT_EQ(TextAt(repo, id, Processing("SI_JXP_TASK_NAME")), "nightly");
    EXPECT_FALSE(ValueAt(repo, id, Processing("SI_RULE_ID")).has_value());
  }
  {
    // Multipass without parameters: "Inbox" ends the command, no parameter text.
    JobSpec spec;
    spec.type = itSchedulerBase::JOB_REFRESH_ANALYTIC;
    spec.multipass = true;
    zq_utf8string err;
    ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
    EXPECT_EQ(TextAt(repo, spec.ruleOrJobId, Processing("SI_ARGS")), "LQ_portfolioEngine RefreshAnalytic xml Inbox");
    EXPECT_FALSE(ValueAt(repo, spec.ruleOrJobId, Processing("SI_JOB_PARAMETER")).has_value());
    EXPECT_FALSE(ValueAt(repo, spec.ruleOrJobId, Schedule("SI_MULTIPASS")).has_value()) << "no ids, no bag";
  }
  {
    // "Inbox" belongs to type 7 only; a caller's argument replaces the default.
    JobSpec spec;
    spec.type = itSchedulerBase::JOB_PROCESS_QUERY;
    spec.multipass = true;
    spec.argument = "custom ";
    spec.parameters = {Text("x")};
    spec.launch = itSchedulerBase::LAUNCH_TYPE_1;
    zq_utf8string err;
    ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
    // The caller's argument, "custom ", replaces the default command, and no "Inbox" is added for
    // this type. The launch type is stored as 1.
    EXPECT_EQ(TextAt(repo, spec.ruleOrJobId, Processing("SI_ARGS")), "custom x");
    EXPECT_EQ(TextAt(repo, spec.ruleOrJobId, Processing("SI_JOB_PARAMETER")), "x");
    EXPECT_EQ(NumberAt(repo, spec.ruleOrJobId, Processing("SI_JOB_LAUNCHTYPE")), 1);
  }
}

// The table traces what is stored for each type and group choice. On-behalf-of is stored for the
// first two types but not for the model refresh. Choice 0 stores the choice but not the group. The
// last case, with on-behalf-of 0 and choice 5, stores none of the three.
TEST(AddJob, AppliesOnBehalfOfServerGroupsIdListsAndDates) {
  SchedulerWorld world;
  const auto& repo = world.repository();
  struct GroupCase {
    itSchedulerBase::jobType type;
    int32_t onBehalfOf;
    int32_t choice;
    int32_t group;
    std::optional<double> storedOnBehalf, storedChoice, storedGroup;
  };
  const GroupCase cases[] = {
      {itSchedulerBase::JOB_REFRESH_ANALYTIC, 55, 0, 9, 55, 0, std::nullopt},
      {itSchedulerBase::JOB_PROCESS_QUERY, 56, 1, 9, 56, 1, 9},
      {itSchedulerBase::JOB_REFRESH_MODEL, 57, 2, 4, std::nullopt, 2, 4},
      {itSchedulerBase::JOB_REFRESH_CC, 0, 5, 4, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const GroupCase& c : cases) {
    JobSpec spec;
    spec.type = c.type;
    spec.onBehalfOf = c.onBehalfOf;
    spec.serverGroupChoice = c.choice;
    spec.serverGroupId = c.group;
    zq_utf8string err;
    ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
    const int32_t id = spec.ruleOrJobId;
    EXPECT_EQ(NumberAt(repo, id, Schedule("SI_SCHEDULE_ON_BEHALF_OF")), c.storedOnBehalf) << c.type;
    EXPECT_EQ(NumberAt(repo, id, Schedule("SI_SERVER_GROUP_CHOICE")), c.storedChoice) << c.choice;
    EXPECT_EQ(NumberAt(repo, id, Schedule("SI_SERVER_GROUP")), c.storedGroup) << c.choice;
  }

  JobSpec dated;
  dated.idList1 = {4, 5};
  dated.idList2 = {6};
  dated.end = 0;  // no end given
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, dated, err), 0) << err;
  const int32_t id = dated.ruleOrJobId;
  // The start time is the spec's begin, converted from time_t to a date-time and then to the
  // stored date number.
  EXPECT_EQ(NumberAt(repo, id, Schedule("SI_STARTTIME")),
            QUASTEL_NS::sicSDateTimeToDATE(QUASTEL_NS::sicTime_tToSDateTime(dated.begin)));
  // An end of 0 is replaced by a fixed date.
  EXPECT_EQ(NumberAt(repo, id, Schedule("SI_ENDTIME")),
            QUASTEL_NS::sicSDateTimeToDATE(QUASTEL_NS::SDateTime(2014, 1, 1)));
  EXPECT_EQ(NumberAt(repo, id, Schedule("SI_RUN_NOW")), 0);
  // Each id list becomes a bag whose entries are numbered from 1.
  EXPECT_EQ(NumberAt(repo, id, {"SI_SCHEDULEINFO", "SI_SCHEDULE_ID_LIST_1", "1"}), 4);
  EXPECT_EQ(NumberAt(repo, id, {"SI_SCHEDULEINFO", "SI_SCHEDULE_ID_LIST_1", "2"}), 5);
  EXPECT_EQ(NumberAt(repo, id, {"SI_SCHEDULEINFO", "SI_SCHEDULE_ID_LIST_2", "1"}), 6);

  JobSpec now;
  // A job to run now stores SI_RUN_NOW as 1 and writes neither a start time nor an end time.
  now.rightNow = true;
  ASSERT_EQ(AddJob(world.client, now, err), 0) << err;
  EXPECT_EQ(NumberAt(repo, now.ruleOrJobId, Schedule("SI_RUN_NOW")), 1);
  EXPECT_FALSE(ValueAt(repo, now.ruleOrJobId, Schedule("SI_STARTTIME")).has_value());
  EXPECT_FALSE(ValueAt(repo, now.ruleOrJobId, Schedule("SI_ENDTIME")).has_value());
}

// For a rule job, ruleOrJobId is an input, the rule id, and it stays as given. The instance is not
// searched for, so there are no sleeps and no description query. The command ends in "xml " with
// an empty parameter text.
TEST(AddJob, RuleJobKeepsItsRuleIdAndIsNotSearchedFor) {
  SchedulerWorld world;
  JobSpec spec;
  spec.type = itSchedulerBase::JOB_FIRE_RULE;
  spec.ruleOrJobId = 42;
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
  EXPECT_EQ(spec.ruleOrJobId, 42);
  EXPECT_TRUE(world.process.sleeps().empty());
  for (const std::string& q : world.queryTexts()) EXPECT_EQ(q.find("si_description"), std::string::npos) << q;
  const std::vector<int32_t> instances = world.instances();
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(NumberAt(world.repository(), instances[0], Processing("SI_RULE_ID")), 42);
  EXPECT_EQ(TextAt(world.repository(), instances[0], Processing("SI_ARGS")), "LQ_rulesEngine FireRuleNRet xml ");
}

TEST(AddJob, TheVirtualFormNeverReportsTheNewId) {
  SchedulerWorld world;
  std::vector<uint32_t> values{1}, ids1, ids2, multipass;
  zq_utf8string err;
  itSchedulerBase& base = world.client;
  // The positional virtual addJob has no output for the new id. The test can only find the
  // instance by listing instances and checking its task name.
  ASSERT_EQ(base.addJob(1700000000, 1800000000, 2, values, false, ids1, ids2, 0, 0, Text("t"), false, multipass,
                        itSchedulerBase::JOB_REFRESH_SET, 77, itSchedulerBase::LAUNCH_TYPE_0, Text(""), {}, err),
            0)
      << err;
  const std::vector<int32_t> instances = world.instances();
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(TextAt(world.repository(), instances[0], Processing("SI_JXP_TASK_NAME")), "t");
}

// With a delay of 3, the instance shows only at the third query after scheduling. AddJob sleeps 3
// before each search after a miss, so 2 or 3 sleeps are seen, and the found id is written into
// spec.ruleOrJobId.
TEST(AddJob, SearchesForTheInstanceThroughTheSleepSeam) {
  SchedulerWorld world;
  sdk::RepositorySettings settings = world.repository()->settings();
  settings.scheduledInstanceDelay = 3;  // the instance shows at the third query after scheduling
  world.repository()->setSettings(settings);
  JobSpec spec;
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
  const std::vector<int32_t> instances = world.instances();
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(spec.ruleOrJobId, instances[0]);
  const std::vector<unsigned> sleeps = world.process.sleeps();
  EXPECT_GE(sleeps.size(), 2u);
  EXPECT_LE(sleeps.size(), 3u);
  for (unsigned s : sleeps) EXPECT_EQ(s, 3u);
  EXPECT_EQ(TextAt(world.repository(), instances[0], Processing("SI_JXP_TASK_NAME")), "nightly");
}

// An instance that never shows yields exactly ten searches by description under the program, with
// ten sleeps of 3. AddJob then returns -1 and sets the id to -1, leaves the error text as it was,
// and logs "not found".
TEST(AddJob, GivesUpAfterTenMissesWithTheErrorTextUntouched) {
  SchedulerWorld world;
  sdk::RepositorySettings settings = world.repository()->settings();
  settings.scheduledInstanceDelay = 1000;
  world.repository()->setSettings(settings);
  lqtools::test::LogCapture log;
  JobSpec spec;
  zq_utf8string err("before");
  EXPECT_EQ(AddJob(world.client, spec, err), -1);
  EXPECT_EQ(err, "before");
  EXPECT_EQ(spec.ruleOrJobId, -1);
  EXPECT_EQ(world.process.sleeps(), std::vector<unsigned>(10, 3u));
  int searches = 0;
  for (const std::string& q : world.queryTexts()) {
    if (q.rfind("select si_id from ci_infoobjects where si_description = '", 0) == 0) {
      ++searches;
      EXPECT_NE(q.find("' and si_parentid = " + std::to_string(world.programId())), std::string::npos) << q;
    }
  }
  EXPECT_EQ(searches, 10);
  EXPECT_TRUE(LogMentions(log, "not found"));
}

// The error left by an earlier step is cleared first, so the error text can only come from the
// injected scheduling failure. AddJob returns -1 and creates no instance.
TEST(AddJob, ReportsAFailedStepWithItsText) {
  SchedulerWorld world;
  session_testing::FailOn(world.repository(), "ISInfoStore::Schedule");
  lqtools::test::LogCapture log;
  JobSpec spec;
  zq_utf8string err;
  session_testing::ForgetThreadError();
  EXPECT_EQ(AddJob(world.client, spec, err), -1);
  EXPECT_EQ(err, "Injected failure.");
  EXPECT_TRUE(session_testing::HasRecord(log, session_testing::InjectedRecord("schedule failed in nxAddJob")));
  EXPECT_TRUE(world.instances().empty());
}

// The job server runs the instance with the program's file, directory, environment and user. The
// credential is present but never read back here. The arguments come from this type's command plus
// "p1", with the token passed as an argument. After the run, SI_PROGRESS is 1.
TEST(AddJob, ThePlatformRunsTheInstanceWithoutShowingItsPassword) {
  SchedulerWorld world;
  zq_utf8string dir("/srv/jobs"), user("runner"), password("run-pw-123");
  world.client.setScheduleEnv(dir, user, password);
  JobSpec spec;
  spec.type = itSchedulerBase::JOB_REFRESH_CC;
  spec.parameters = {Text("p1")};
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
  sdk::JobServer server(world.repository());
  const sdk::ProgramRun run = server.run(spec.ruleOrJobId);
  EXPECT_EQ(run.file, "/srv/jobs\\Harnlet.exe");
  EXPECT_EQ(run.workingDirectory, "/srv/jobs");
  EXPECT_EQ(run.environment, std::vector<std::string>{"PATH=/srv/jobs"});
  EXPECT_EQ(run.userName, "runner");
  EXPECT_TRUE(run.hasCredential);
  EXPECT_EQ(run.arguments, "LQ_spcEngine RefreshCC xml p1");
  EXPECT_TRUE(run.tokenAsArgument);
  EXPECT_EQ(run.jobType, 8);
  EXPECT_EQ(NumberAt(world.repository(), spec.ruleOrJobId, Schedule("SI_PROGRESS")), 1);
}

}  // namespace
