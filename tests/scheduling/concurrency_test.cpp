// Many host threads scheduling at once on an empty repository: one job
// folder, one program object, and every thread finds its own instance.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "support/process_of_its_own.h"
#include "tests/scheduling/scheduling_test_support.h"

namespace {

using scheduling_testing::AddJob;
using scheduling_testing::JobSpec;
using scheduling_testing::SchedulerWorld;

// Queries as the administrator user, so the count is not limited by what an ordinary caller may
// see.
std::size_t CountByCuid(const sdk::RepositoryPtr& repo, const std::string& cuid) {
  sdk::Caller supervisor{sdk::ids::kAdministratorUser, 0};
  return repo->query("select SI_ID from ci_infoobjects where SI_CUID = '" + cuid + "'", supervisor)->items.size();
}

TEST(SchedulerConcurrency, EightThreadsOnAnEmptyRepositoryMakeOneProgram) {
  constexpr int kThreads = 8;
  SchedulerWorld world;
  std::vector<JobSpec> specs(kThreads);
  // Results start at 1, so a thread that never stores its AddJob result still fails the check for
  // 0.
  std::vector<int> results(kThreads, 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop variable changes before the thread runs; everything
    // else is captured by reference. Each thread writes only its own slot of specs and results, so
    // no lock is needed.
    threads.emplace_back([&, t] {
      // Each thread makes its own client, so the threads race through first-time setup on the
      // empty repository rather than sharing one client object.
      itSchedulerClnt client(reinterpret_cast<const unsigned char*>("TESTCMS"));
      specs[t].taskName = "task-" + std::to_string(t);
      zq_utf8string err;
      results[t] = AddJob(client, specs[t], err);
    });
  }
  // All threads are joined before specs and results are read, so each thread's writes are
  // complete.
  for (auto& t : threads) t.join();
  std::set<int32_t> instances;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(results[t], 0) << "thread " << t;
    instances.insert(specs[t].ruleOrJobId);
    EXPECT_EQ(scheduling_testing::TextAt(world.repository(), specs[t].ruleOrJobId,
                                         {"SI_PROCESSINFO", "SI_JXP_TASK_NAME"}),
              "task-" + std::to_string(t))
        << "each thread found its own instance";
  }
  // The set drops duplicates: a size below kThreads would mean two threads were handed the same
  // instance id.
  EXPECT_EQ(instances.size(), static_cast<std::size_t>(kThreads));
  // Exactly one program object and one folder, although all eight threads found the repository
  // empty and raced to create them.
  EXPECT_EQ(CountByCuid(world.repository(), scheduling_testing::kProgramCuid), 1u);
  EXPECT_EQ(CountByCuid(world.repository(), scheduling_testing::kFolderCuid), 1u);
  EXPECT_EQ(world.instances().size(), static_cast<std::size_t>(kThreads));
}

// In a process of its own: its event is new to the process-wide event map.
TEST(SchedulerConcurrency, TwoPollingThreadsReportEachFiringOnce) {
  // Outside a process of its own the test returns at once and checks nothing.
  if (!tessaran_test::InAProcessOfItsOwn()) return;
  SchedulerWorld world;
  session_testing::ManualClock clock(1700000000);
  sdk::testing::RepositoryBuilder builder(world.repository());
  const int32_t event = builder.event("poll.Shared");
  zq_utf8string err;
  // The map is loaded once, before any round, so each later firing counts as new.
  ASSERT_TRUE(NXSession::InitEventMap(err)) << err;
  for (int round = 0; round < 20; ++round) {
    // The clock moves one second per round, so each firing carries a later date than the one
    // before it.
    clock.advance(1);
    world.repository()->fireEvent(event);
    std::vector<zq_utf8string> seen[2];
    std::thread first([&] {
      zq_utf8string e;
      NXSession::GetTriggeredEvents(seen[0], e);
    });
    std::thread second([&] {
      zq_utf8string e;
      NXSession::GetTriggeredEvents(seen[1], e);
    });
    first.join();
    second.join();
    // A sum of 1 means exactly one of the two concurrent polls reported the firing: it was neither
    // missed nor reported twice.
    EXPECT_EQ(seen[0].size() + seen[1].size(), 1u) << "round " << round;
  }
}

}  // namespace
