// The host load's other threaded paths, at the host's width of 32 threads:
// the corporate dashboards' menu readers while one user saves the dashboard,
// and the first scheduling of jobs from many threads on an empty repository.
// Like the rest of the host-load test, meant for the plain, AddressSanitizer
// and ThreadSanitizer builds alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dashboards/dashboard_fixture.h"
#include "tests/scheduling/scheduling_test_support.h"

namespace host_load {
namespace {

constexpr int kThreads = 32;

// Spins (yielding) until `flag` is set: the threads of a case wait for each
// other on the case's own progress, never on the clock.
void AwaitFlag(const std::atomic<bool>& flag) {
  while (!flag.load()) std::this_thread::yield();
}

void AwaitCount(const std::atomic<int>& count, int target) {
  while (count.load() < target) std::this_thread::yield();
}

// --- Dashboard menus read while one user saves --------------------------------

// The users who read: alice sees the whole Sales dashboard, carol is refused
// the view of "Products", so the two read different menus.
const char* const kReaderTokens[] = {"token-alice", "token-carol"};

std::string ReadMenu(dashboard_testing::DashboardWorld& w, NXSession* session) {
  zq_utf8string xml;
  long status = -1;
  EXPECT_TRUE(w.manager->configReadMenu(session, xml, status));
  EXPECT_EQ(2, status);
  return xml.str();
}

// The save renames two pages. The dashboard's pages are written and patched
// into the page cache one by one (each under the cache's write lock), so a
// read may fall between two pages of the save; what no read may see is a
// page torn between its old and new state, a menu that is none of the states
// the save passes through, or a rename that a later read of the same thread
// no longer shows.
const std::pair<std::string, std::string> kRenames[] = {
    {"NAME=\"Regions\"", "NAME=\"Areas\""},
    {"NAME=\"EMEA\"", "NAME=\"Europe\""},
};
constexpr int kRenameCount = 2;
constexpr int kAllRenamed = (1 << kRenameCount) - 1;

// `menu` with the renames whose bits are set in `mask` applied.
std::string Renamed(const std::string& menu, int mask) {
  std::vector<std::pair<std::string, std::string>> changes;
  for (int i = 0; i < kRenameCount; ++i) {
    if (mask & (1 << i)) changes.push_back(kRenames[i]);
  }
  return dashboard_testing::Edit(menu, changes);
}

TEST(HostLoadThreadedPaths, MenuReadersSeeWholePagesWhileOneUserSaves) {
  dashboard_testing::DashboardWorld w;
  const std::string base = w.salesXml();
  const std::string edited = Renamed(base, kAllRenamed);

  // What each reading user may see: the menu before the save with any of
  // the renames applied, by the mask of the renames.
  std::vector<std::unique_ptr<NXSession>> readers;
  std::vector<std::string> states[2];
  for (int user = 0; user < 2; ++user) {
    readers.push_back(std::make_unique<NXSession>(kReaderTokens[user], false));
    const std::string before = ReadMenu(w, readers.back().get());
    for (int mask = 0; mask <= kAllRenamed; ++mask) states[user].push_back(Renamed(before, mask));
  }

  // What each thread read; each thread writes only its own entry.
  struct Seen {
    std::size_t reads = 0;
    int renamesSeen = 0;     // the renames any of its reads showed so far
    int lastMask = -1;       // the state of its last read
    int lostRenames = 0;     // reads that no longer showed a rename seen before
    std::string unexpected;  // the first read that is none of the states
  };
  std::vector<Seen> seen(kThreads);
  std::atomic<int> firstReadsDone{0};
  std::atomic<bool> saved{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each host thread holds its own session of its user, as a host does.
      NXSession session(kReaderTokens[t % 2], false);
      const std::vector<std::string>& userStates = states[t % 2];
      Seen& mine = seen[t];
      for (;;) {
        const bool afterSave = saved.load();
        zq_utf8string xml;
        long status = -1;
        const bool read = w.manager->configReadMenu(&session, xml, status);
        const std::string text = read && status == 2 ? xml.str() : std::string("(read failed)");
        const auto found = std::find(userStates.begin(), userStates.end(), text);
        mine.lastMask = found == userStates.end() ? -1 : static_cast<int>(found - userStates.begin());
        if (mine.lastMask < 0) {
          if (mine.unexpected.empty()) mine.unexpected = text;
        } else {
          if ((mine.lastMask & mine.renamesSeen) != mine.renamesSeen) ++mine.lostRenames;
          mine.renamesSeen |= mine.lastMask;
        }
        if (++mine.reads == 1) ++firstReadsDone;
        // A read begun once the save had returned ends the thread's part.
        if (afterSave) break;
      }
    });
  }
  // The save starts once every reader is reading, so it runs among them.
  AwaitCount(firstReadsDone, kThreads);
  zq_utf8string err;
  const bool savedOk = dashboard_testing::Save(w, w.bob.get(), "save", base, edited, err);
  saved.store(true);
  for (auto& t : threads) t.join();
  ASSERT_TRUE(savedOk) << err.str();

  for (int user = 0; user < 2; ++user) {
    EXPECT_EQ(states[user][kAllRenamed], ReadMenu(w, readers[user].get())) << kReaderTokens[user];
  }
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ("", seen[t].unexpected) << "thread " << t << " read a menu the save never passes through";
    EXPECT_EQ(0, seen[t].lostRenames) << "thread " << t << " lost a rename it had seen";
    // The last read began after the save returned: it sees the whole save.
    EXPECT_EQ(kAllRenamed, seen[t].lastMask) << "thread " << t;
  }

  // The save gave back the dashboard's repository lock and the cache lock
  // (the reload takes the latter for writing), and what it stored reads back
  // the same from a fresh cache.
  EXPECT_FALSE(w.anyLocked());
  w.reload();
  for (int user = 0; user < 2; ++user) {
    EXPECT_EQ(states[user][kAllRenamed], ReadMenu(w, readers[user].get())) << kReaderTokens[user];
  }
  readers.clear();
}

// --- The first scheduling of jobs from many threads at once ---------------------

std::size_t CountByCuid(const sdk::RepositoryPtr& repo, const std::string& cuid) {
  sdk::Caller supervisor{sdk::ids::kAdministratorUser, 0};
  return repo->query("select SI_ID from ci_infoobjects where SI_CUID = '" + cuid + "'", supervisor)->items.size();
}

TEST(HostLoadThreadedPaths, FirstSchedulingFromManyThreadsMakesOneProgramAndFolder) {
  scheduling_testing::SchedulerWorld world;
  ASSERT_EQ(0, world.programId()) << "the repository should start without the job program";
  std::vector<scheduling_testing::JobSpec> specs(kThreads);
  std::vector<int> results(kThreads, 1);
  std::vector<std::string> errors(kThreads);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      itSchedulerClnt client(reinterpret_cast<const unsigned char*>("TESTCMS"));
      specs[t].taskName = "host-task-" + std::to_string(t);
      // Every thread schedules at once, so that all of them find the
      // repository without the program and folder.
      ++ready;
      AwaitFlag(go);
      zq_utf8string err;
      results[t] = scheduling_testing::AddJob(client, specs[t], err);
      errors[t] = err.str();
    });
  }
  AwaitCount(ready, kThreads);
  go.store(true);
  for (auto& t : threads) t.join();

  EXPECT_EQ(1u, CountByCuid(world.repository(), scheduling_testing::kProgramCuid));
  EXPECT_EQ(1u, CountByCuid(world.repository(), scheduling_testing::kFolderCuid));
  std::set<int32_t> jobs;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(0, results[t]) << "thread " << t << ": " << errors[t];
    jobs.insert(specs[t].ruleOrJobId);
    EXPECT_EQ("host-task-" + std::to_string(t),
              scheduling_testing::TextAt(world.repository(), specs[t].ruleOrJobId,
                                         {"SI_PROCESSINFO", "SI_JXP_TASK_NAME"}))
        << "thread " << t << " should find its own job";
  }
  EXPECT_EQ(static_cast<std::size_t>(kThreads), jobs.size());
  // Every job hangs below the one program, and nothing else does.
  const std::vector<int32_t> below = world.instances();
  EXPECT_EQ(jobs, std::set<int32_t>(below.begin(), below.end()));
  EXPECT_EQ(static_cast<std::size_t>(kThreads), below.size());
}

}  // namespace
}  // namespace host_load
