// The scheduler client's members that need no repository: the default
// command per job and launch type, the server-time text, the CMS name and
// copies, and the marker that finds a new instance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lqtools/clock.h"
#include "scheduling/default_command.h"
#include "scheduling/job_marker.h"
#include "scheduling/server_time.h"
#include "tessaran/scheduler.h"

namespace {

struct CommandCase {
  int32_t jobType;
  int32_t launchType;
  const char* given;
  const char* expected;
};

TEST(DefaultCommand, FollowsTheJobAndLaunchTypes) {
  const CommandCase cases[] = {
      {0, 1, "", "LQ_rulesEngine FireRuleNRet xml "},
      {0, 1, "my args", "my args"},
      {1, 0, "", "LQ_probeEngine RefreshProbeList probeListDef "},
      {2, 0, "", "LQ_queryManager RefreshSet params "},
      {4, 0, "", "LQ_queryManager RefreshGroup groupID "},
      {6, 1, "", "LQ_miningEngine RefreshModel xml "},
      {7, 0, "", "LQ_portfolioEngine RefreshAnalytic xml "},
      {8, 0, "", "LQ_spcEngine RefreshCC xml "},
      {9, 0, "", "LQ_portfolioEngine ProcessQuery xml "},
      // Types without a command and launch types outside 0..1 give nothing,
      // whatever the caller gave.
      {3, 0, "given", ""},
      {5, 0, "given", ""},
      {10, 0, "given", ""},
      {-1, 0, "given", ""},
      {0, 2, "given", ""},
      {8, -1, "", ""},
  };
  for (const CommandCase& c : cases) {
    EXPECT_EQ(scheduling::DefaultCommand(c.jobType, c.launchType, zq_utf8string(c.given)), c.expected)
        << "type " << c.jobType << ", launch " << c.launchType << ", given '" << c.given << "'";
  }
}

// Runs a case in a fixed time zone and puts the process's zone back.
class FixedTimeZone {
 public:
  explicit FixedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    if (old != nullptr) old_ = old;
    hadOld_ = old != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~FixedTimeZone() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

TEST(ServerTime, IsLocalTimeWithoutLeadingZeros) {
  FixedTimeZone utc("UTC");
  // 3 June 2011 09:05:07 UTC.
  EXPECT_EQ(scheduling::ServerTimeText(1307091907), "6/3/2011 9:5:7");
  // Two-digit fields stay whole: 31 December 2030 23:59:58.
  EXPECT_EQ(scheduling::ServerTimeText(1924991998), "12/31/2030 23:59:58");
  {
    FixedTimeZone tokyo("Asia/Tokyo");  // UTC+9: the same instant is 18:05:07 local
    EXPECT_EQ(scheduling::ServerTimeText(1307091907), "6/3/2011 18:5:7");
  }
  // The member reads the library's clock.
  auto previous = lqtools::test::SetClockHook([] { return int64_t{1307091907}; });
  itSchedulerClnt client(reinterpret_cast<const unsigned char*>("srv"));
  zq_utf8string text;
  EXPECT_EQ(client.getServerTime(text), 0);
  EXPECT_EQ(text, "6/3/2011 9:5:7");
  lqtools::test::SetClockHook(previous);
}

TEST(SchedulerClient, NamesItsCmsWithATrailingTabAndCopiesWhole) {
  itSchedulerClnt client(reinterpret_cast<const unsigned char*>("srv"));
  EXPECT_EQ(client.cmsName, "srv\t");
  client.setCMSName(reinterpret_cast<const unsigned char*>("a"));
  EXPECT_EQ(client.cmsName, "a\t");

  itSchedulerClnt copy(client);
  EXPECT_EQ(copy.cmsName, "a\t");
  itSchedulerClnt other(reinterpret_cast<const unsigned char*>("other"));
  other = client;
  EXPECT_EQ(other.cmsName, "a\t");
}

TEST(JobMarker, DiffersAcrossCallsAndThreads) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  std::vector<std::vector<std::string>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&seen, t] {
      for (int i = 0; i < kPerThread; ++i) seen[t].push_back(scheduling::NewJobMarker().str());
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::string> all;
  for (const auto& list : seen) {
    for (const std::string& marker : list) {
      EXPECT_FALSE(marker.empty());
      EXPECT_EQ(marker.find_first_not_of("0123456789"), std::string::npos) << marker;
      EXPECT_NE(marker[0], '0') << marker;
      all.insert(marker);
    }
  }
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

}  // namespace
