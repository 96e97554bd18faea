// The job list: one record per job, the best schedule per job, jobs with and
// without a head, the decoding of the stored kinds, at most four queries,
// appending, and the failures that end it.
#include <gtest/gtest.h>

#include <algorithm>

#include "quastelw/datetime.h"
#include "tests/scheduling/scheduling_test_support.h"

namespace {

using scheduling_testing::AddJob;
using scheduling_testing::JobSpec;
using scheduling_testing::SchedulerWorld;
using Job = itSchedulerBase::itJob;

// The list as the supervisor's user sees it (every job, on either line).
int ListJobs(itSchedulerClnt& client, std::vector<Job>& jobs, zq_utf8string& err) {
#ifdef TESSARAN_LINE32
  // On the 32-bit line the list call must be given the supervisor session; on the other line it
  // takes only the vector and the error text.
  return client.getJobList(jobs, err, NXSession::GetSupervisorSession());
#else
  return client.getJobList(jobs, err);
#endif
}

// A placeholder job with only its id varying, used to prefill the vector so the tests can check
// that listing appends after existing entries instead of replacing them.
Job Sample(int32_t id) {
  return Job(id, 0, 0, 0, {}, false, {}, {}, 0, 0, zq_utf8string("sample"), false, {},
             itSchedulerBase::JOB_REFRESH_SET, 0, itSchedulerBase::LAUNCH_TYPE_0, zq_utf8string(), {},
             zq_utf8string("sample"));
}

// Linear search by job id; the returned pointer points into the vector and is valid only while the
// vector is not changed.
const Job* Find(const std::vector<Job>& jobs, int32_t jobId) {
  for (const Job& j : jobs) {
    if (j.jobId == jobId) return &j;
  }
  return nullptr;
}

// Edits one property inside the object's SI_SCHEDULEINFO bag in place, to change an instance's
// schedule without going through the client.
void SetScheduleValue(const sdk::RepositoryPtr& repo, int32_t id, const std::string& name, sdk::Value value) {
  repo->update(id, [&](sdk::ObjectRecord& r) { r.properties.childBag("SI_SCHEDULEINFO").set(name, value); });
}

TEST(JobList, WithoutJobsRunsTwoQueriesAndAppendsNothing) {
  SchedulerWorld world;
  zq_utf8string dir("/srv"), user, password;
  world.client.setScheduleEnv(dir, user, password);
  // Clearing activity after setup leaves queryTexts holding only the queries the listing runs.
  world.repository()->activity().clear();
  std::vector<Job> jobs{Sample(1), Sample(2)};
  zq_utf8string err;
  EXPECT_EQ(ListJobs(world.client, jobs, err), 0) << err;
  EXPECT_EQ(jobs.size(), 2u);
  const auto queries = world.queryTexts();
  ASSERT_EQ(queries.size(), 3u);  // the program, the heads, the jobs without a head
  // The program object's id is spliced into both expected query texts, since both filter on
  // SI_PARENTID.
  const std::string program = std::to_string(world.programId());
  EXPECT_EQ(queries[1], "SELECT TOP 1000000 SI_ID, SI_NEW_JOB_ID FROM CI_INFOOBJECTS WHERE SI_ID = SI_NEW_JOB_ID AND "
                        "SI_PARENTID = " + program);
  // Recurring objects come first and the newest come first among them; the test for a job without
  // a head relies on this order.
  EXPECT_EQ(queries[2], "select TOP 1000000 SI_ID, SI_NEW_JOB_ID, SI_RECURRING from ci_infoobjects where SI_PARENTID =" +
                            program + " ORDER BY SI_RECURRING DESC, SI_CREATION_TIME DESC");
}

TEST(JobList, ListsEveryJobsFieldsAfterWhatTheVectorHeld) {
  SchedulerWorld world;
  JobSpec spec;
  // Every field is set away from its default, so each value that comes back proves it was stored
  // and read.
  spec.kind = 1;
  spec.values = {2, 30};
  spec.type = itSchedulerBase::JOB_REFRESH_GROUP;
  spec.launch = itSchedulerBase::LAUNCH_TYPE_1;
  spec.parameters = {zq_utf8string("a"), zq_utf8string("b")};
  spec.idList1 = {4, 5};
  spec.idList2 = {6};
  spec.taskName = "hourly refresh";
  JobSpec grouped;
  // Only this job sets a server group; the first job leaves the defaults and is listed with choice
  // 0 and id -1.
  grouped.serverGroupChoice = 2;
  grouped.serverGroupId = 8;
  grouped.kind = 0;
  grouped.values = {};
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
  ASSERT_EQ(AddJob(world.client, grouped, err), 0) << err;

  world.repository()->activity().clear();
  std::vector<Job> jobs{Sample(1), Sample(2)};
  ASSERT_EQ(ListJobs(world.client, jobs, err), 0) << err;
  // The two placeholder samples plus the two added jobs.
  ASSERT_EQ(jobs.size(), 4u);
  // The samples keep the first two positions, ahead of the listed jobs.
  EXPECT_EQ(jobs[0].jobId, 1);
  EXPECT_EQ(jobs[1].jobId, 2);
  const Job* job = Find(jobs, spec.ruleOrJobId);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->beginTime, spec.begin);
  EXPECT_EQ(job->endTime, spec.end);
  EXPECT_EQ(job->scheduleType, 1);
  EXPECT_EQ(job->scheduleValues, (std::vector<uint32_t>{2, 30}));
  EXPECT_FALSE(job->rightNow);
  EXPECT_EQ(job->idList1, (std::vector<uint32_t>{4, 5}));
  EXPECT_EQ(job->idList2, (std::vector<uint32_t>{6}));
  EXPECT_EQ(job->serverGroupChoice, 0);
  EXPECT_EQ(job->serverGroupId, -1);
  EXPECT_EQ(job->taskName, "hourly refresh");
  EXPECT_FALSE(job->multipassFlag);
  EXPECT_TRUE(job->multipassIds.empty());
  EXPECT_EQ(job->jobType, itSchedulerBase::JOB_REFRESH_GROUP);
  EXPECT_EQ(job->ruleOrJobId, static_cast<uint32_t>(spec.ruleOrJobId));
  EXPECT_EQ(job->launchType, itSchedulerBase::LAUNCH_TYPE_1);
  EXPECT_TRUE(job->programArgument.empty());
  // Two parameters were added, but they come back as one entry holding the comma-joined text
  // "a,b".
  ASSERT_EQ(job->parameters.size(), 1u);
  EXPECT_EQ(job->parameters[0], "a,b") << "the stored text comes back whole";
  EXPECT_EQ(job->name, "Tessaran Job Program");
  const Job* other = Find(jobs, grouped.ruleOrJobId);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->serverGroupChoice, 2);
  EXPECT_EQ(other->serverGroupId, 8);
  EXPECT_TRUE(other->parameters.empty());
  // The first query looks up the program object; the rest are the list queries, at most four.
  EXPECT_LE(world.queryTexts().size(), 5u) << "the program lookup and at most four list queries";
}

// Pairs the kind and values given to AddJob with the kind and values the listing is expected to
// show for them.
struct RoundTrip {
  NxScheduleType kind;
  std::vector<uint32_t> values;
  NxScheduleType listedKind;
  std::vector<uint32_t> listedValues;
};

TEST(JobList, DecodesWhatAddingWrote) {
  const RoundTrip cases[] = {
      {0, {}, 0, {}},
      {2, {3}, 2, {3}},
      {3, {5}, 3, {5}},
      {3, {2, 4}, 3, {2, 4}},  // stored as a calendar of two weekdays
      {4, {6}, 4, {6}},
      {5, {15}, 5, {15}},
      {7, {}, 7, {}},
      {8, {2, 3}, 8, {2, 3}},
      {9, {70000}, 9, {70000}},
      {1, {0xFFFF, 5}, 1, {0xFFFFFFFFu, 5}},  // 16-bit values widen with their sign
  };
  SchedulerWorld world;
  std::vector<int32_t> ids;
  for (const RoundTrip& c : cases) {
    JobSpec spec;
    spec.kind = c.kind;
    spec.values = c.values;
    zq_utf8string err;
    ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
    ids.push_back(spec.ruleOrJobId);
  }
  std::vector<Job> jobs;
  zq_utf8string err;
  ASSERT_EQ(ListJobs(world.client, jobs, err), 0) << err;
  // Each added job is listed once; records are found by id because the list order is not asserted.
  ASSERT_EQ(jobs.size(), std::size(cases));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Job* job = Find(jobs, ids[i]);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->scheduleType, cases[i].listedKind) << "kind " << cases[i].kind;
    EXPECT_EQ(job->scheduleValues, cases[i].listedValues) << "kind " << cases[i].kind;
  }
}

TEST(JobList, TakesTheScheduleOfTheJobsBestInstance) {
  SchedulerWorld world;
  const auto& repo = world.repository();
  JobSpec spec;  // kind 2, every day
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
  const int32_t head = spec.ruleOrJobId;
  sdk::JobServer server(repo);
  // Two recurrences of the head, both with positive ids, give the job three instances to rank.
  const int32_t recurred = server.recur(head);
  const int32_t running = server.recur(head);
  ASSERT_GT(recurred, 0);
  ASSERT_GT(running, 0);
  // Distinct interval values show whose schedule is listed: 1 for the head, 5 for the recurrence,
  // 9 for the running one.
  SetScheduleValue(repo, recurred, "SI_SCHEDULE_INTERVAL_NDAYS", sdk::Value(std::int32_t{5}));
  SetScheduleValue(repo, running, "SI_SCHEDULE_INTERVAL_NDAYS", sdk::Value(std::int32_t{9}));
  // Its kind differs, but the head's own kind is the one listed.
  SetScheduleValue(repo, running, "SI_SCHEDULE_TYPE", sdk::Value(std::int32_t{4}));

  // Equal priorities: the first the best-schedule query returns (the head).
  std::vector<Job> jobs;
  ASSERT_EQ(ListJobs(world.client, jobs, err), 0) << err;
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].jobId, head);
  // The head's own every-day interval of 1 is listed while the priorities are equal.
  EXPECT_EQ(jobs[0].scheduleValues, std::vector<uint32_t>{1});

  // A running recurring instance outranks the others.
  SetScheduleValue(repo, running, "SI_PROGRESS", sdk::Value(std::int32_t{1}));
  // Progress 1 and a start time make this instance outrank the others; the start time of
  // 1750000000 seconds is converted to a DATE and reappears as the listed beginTime.
  SetScheduleValue(repo, running, "SI_STARTTIME",
                   sdk::Value(sdk::Date{QUASTEL_NS::sicSDateTimeToDATE(QUASTEL_NS::sicTime_tToSDateTime(1750000000))}));
  jobs.clear();
  ASSERT_EQ(ListJobs(world.client, jobs, err), 0) << err;
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].jobId, head);
  EXPECT_EQ(jobs[0].name, "Tessaran Job Program") << "the head is listed with its own name";
  // The kind is still the head's kind 2, not the running instance's 4, while the values, 9, come
  // from the running instance.
  EXPECT_EQ(jobs[0].scheduleType, 2);
  EXPECT_EQ(jobs[0].scheduleValues, std::vector<uint32_t>{9});
  EXPECT_EQ(jobs[0].beginTime, 1750000000);
}

TEST(JobList, AJobWithoutAHeadIsListedByItsNewestRecurringInstance) {
  SchedulerWorld world;
  const auto& repo = world.repository();
  JobSpec spec;
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
  const int32_t head = spec.ruleOrJobId;
  sdk::JobServer server(repo);
  const int32_t older = server.recur(head);
  const int32_t newer = server.recur(head);
  // Creation times are DATE values in days; 45000 is later than 40000, so the descending order
  // puts "newer" first.
  repo->update(older, [](sdk::ObjectRecord& r) {
    r.properties.set("SI_CREATION_TIME", sdk::Value(sdk::Date{40000.0}));
    r.properties.set("SI_NAME", sdk::Value(std::string("older")));
  });
  repo->update(newer, [](sdk::ObjectRecord& r) {
    r.properties.set("SI_CREATION_TIME", sdk::Value(sdk::Date{45000.0}));
    r.properties.set("SI_NAME", sdk::Value(std::string("newer")));
  });
  // Erasing the head leaves the job with recurring instances only.
  repo->erase(head);

  std::vector<Job> jobs;
  ASSERT_EQ(ListJobs(world.client, jobs, err), 0) << err;
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].jobId, head) << "the job keeps its id";
  EXPECT_EQ(jobs[0].name, "newer");

  // When that object is no instance, the job is not listed at all.
  repo->update(newer, [](sdk::ObjectRecord& r) { r.properties.set("SI_INSTANCE", sdk::Value(std::int32_t{0})); });
  jobs.clear();
  ASSERT_EQ(ListJobs(world.client, jobs, err), 0) << err;
  EXPECT_TRUE(jobs.empty());
}

TEST(JobList, SkipsObjectsWithoutAJobType) {
  SchedulerWorld world;
  JobSpec first, second;
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, first, err), 0) << err;
  ASSERT_EQ(AddJob(world.client, second, err), 0) << err;
  // Removing SI_JOB_TYPE from the first job's process info makes the listing skip it while still
  // listing the second job.
  world.repository()->update(first.ruleOrJobId,
                             [](sdk::ObjectRecord& r) { r.properties.childBag("SI_PROCESSINFO").remove("SI_JOB_TYPE"); });
  std::vector<Job> jobs;
  ASSERT_EQ(ListJobs(world.client, jobs, err), 0) << err;
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].jobId, second.ruleOrJobId);
}

TEST(JobList, AFailedReadKeepsTheRecordsBeforeIt) {
  SchedulerWorld world;
  JobSpec first, second;
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, first, err), 0) << err;
  ASSERT_EQ(AddJob(world.client, second, err), 0) << err;
  // The injected failure hits the server-group read after one job has already been appended.
  session_testing::FailOn(world.repository(), "ISSchedulingInfo::get_ServerGroupChoice", "", 1);
  lqtools::test::LogCapture log;
  session_testing::ForgetThreadError();
  std::vector<Job> jobs;
  EXPECT_EQ(ListJobs(world.client, jobs, err), -1);
  EXPECT_EQ(err, "Injected failure.");
  // The call returns -1, but the record read before the failure stays in the vector.
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(session_testing::HasRecord(
      log, session_testing::InjectedRecord("get_ServerGroupChoice  failed in itSchedulerClnt::getJobList")));
}

}  // namespace
