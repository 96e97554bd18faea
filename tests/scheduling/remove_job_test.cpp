// Removing jobs: every instance of the job under the program object, and
// nothing else in the repository.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scheduling/scheduling_test_support.h"

namespace {

using scheduling_testing::AddJob;
using scheduling_testing::JobSpec;
using scheduling_testing::SchedulerWorld;

// Linear search; used to check which instance ids survive a removal.
bool Contains(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

TEST(RemoveJob, DeletesOnlyThisProgramsInstancesOfTheJob) {
  SchedulerWorld world;
  JobSpec first, second;
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, first, err), 0) << err;
  ASSERT_EQ(AddJob(world.client, second, err), 0) << err;
  // The platform adds a further instance of the first job as it recurs.
  sdk::JobServer server(world.repository());
  // A recurrence also carries the first job's id under the program object, so removal must delete
  // it as well.
  const int32_t recurred = server.recur(first.ruleOrJobId);
  ASSERT_GT(recurred, 0);
  // An object elsewhere in the repository that carries the same job id.
  sdk::testing::RepositoryBuilder builder(world.repository());
  // This folder lies outside the program object but carries the first job's SI_NEW_JOB_ID, so a
  // removal that matched on the job id alone would delete it.
  const int32_t folder = builder.folder("Elsewhere");
  builder.setProperty(folder, "SI_NEW_JOB_ID", sdk::Value(first.ruleOrJobId));

  // Clearing activity here leaves queryTexts holding only the queries removeJob runs.
  world.repository()->activity().clear();
  EXPECT_EQ(world.client.removeJob(itSchedulerBase::JOB_REFRESH_MODEL, static_cast<uint32_t>(first.ruleOrJobId)), 0);
  const std::vector<int32_t> left = world.instances();
  EXPECT_FALSE(Contains(left, first.ruleOrJobId));
  EXPECT_FALSE(Contains(left, recurred));
  EXPECT_TRUE(Contains(left, second.ruleOrJobId));
  EXPECT_NE(world.repository()->find(folder), nullptr) << "an object outside the program object stays";
  // The removal query matches both SI_NEW_JOB_ID and the program object's parent id, which is why
  // the folder elsewhere survives.
  const std::string expected = "select TOP 1000000 SI_ID from ci_infoobjects where SI_NEW_JOB_ID =" +
                               std::to_string(first.ruleOrJobId) + " and si_parentid = " +
                               std::to_string(world.programId());
  const auto queries = world.queryTexts();
  EXPECT_NE(std::find(queries.begin(), queries.end(), expected), queries.end());
}

TEST(RemoveJob, RuleJobsGoByRuleIdAndAnUnknownJobIsRemovedAlready) {
  SchedulerWorld world;
  JobSpec ruleA, ruleA2, ruleB;
  ruleA.type = ruleA2.type = ruleB.type = itSchedulerBase::JOB_FIRE_RULE;
  // For rule jobs the id given is the rule id, and two of the jobs share rule 42.
  ruleA.ruleOrJobId = ruleA2.ruleOrJobId = 42;
  ruleB.ruleOrJobId = 43;
  zq_utf8string err;
  for (JobSpec* spec : {&ruleA, &ruleA2, &ruleB}) ASSERT_EQ(AddJob(world.client, *spec, err), 0) << err;
  ASSERT_EQ(world.instances().size(), 3u);
  // Removing rule 42 deletes both instances that carry it and leaves the one for rule 43.
  EXPECT_EQ(world.client.removeJob(itSchedulerBase::JOB_FIRE_RULE, 42), 0);
  EXPECT_EQ(world.instances().size(), 1u);
  EXPECT_EQ(world.client.removeJob(itSchedulerBase::JOB_FIRE_RULE, 42), 0) << "nothing left is still success";
  // An id that no job carries also returns 0 and leaves the instance count unchanged.
  EXPECT_EQ(world.client.removeJob(itSchedulerBase::JOB_REFRESH_SET, 987654), 0);
  EXPECT_EQ(world.instances().size(), 1u);
}

TEST(RemoveJob, AFailedDeleteFailsAndKeepsTheInstances) {
  SchedulerWorld world;
  JobSpec spec;
  zq_utf8string err;
  ASSERT_EQ(AddJob(world.client, spec, err), 0) << err;
  session_testing::FailOn(world.repository(), "ISInfoStore::Commit");
  // When the commit fails, removeJob returns -1 and the instance is still there afterwards.
  EXPECT_EQ(world.client.removeJob(itSchedulerBase::JOB_REFRESH_MODEL, static_cast<uint32_t>(spec.ruleOrJobId)), -1);
  EXPECT_EQ(world.instances().size(), 1u);
}

}  // namespace
