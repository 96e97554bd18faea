// The session cache: its arithmetic, cached logons, eviction, expiry by the
// clean-up thread and the thread's start and shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "session/session_cache.h"
#include "session/session_test_hooks.h"
#include "session_test_support.h"

namespace {

using session_testing::ManualClock;
using session_testing::ProcessScope;
using session_testing::Records;
using session_testing::TestRepository;
using Tokens = std::vector<std::string>;

// ---- Arithmetic ----------------------------------------------------------------------

TEST(SessionCacheArithmeticTest, PeriodsAndLimits) {
  struct PeriodCase {
    const char* setting;
    uint32_t period;
    uint32_t limit;
  };
  const PeriodCase periods[] = {
      {"600", 600, 900},
      {"0", 600, 900},
      {"-1", 600, 900},
      {"-600", 600, 900},
      {"abc", 600, 900},
      {"15", 15, 22},
      {" 42", 42, 63},
      {"1", 2, 3},
      {"2147483647", 2147483647u, 3221225470u},
      {"99999999999", 2147483647u, 3221225470u},
  };
  for (const PeriodCase& c : periods) {
    const uint32_t period = session_cache::PeriodFromSetting(c.setting);
    EXPECT_EQ(period, c.period) << c.setting;
    EXPECT_EQ(session_cache::InitialLimit(period), c.limit) << c.setting;
  }
  // Each pass that took a whole period lowers the limit by 20, never below the period.
  std::vector<uint32_t> limits;
  for (uint32_t limit = 900, n = 0; n < 17; ++n) limits.push_back(limit = session_cache::LoweredLimit(limit, 600));
  EXPECT_EQ(limits.front(), 880u);
  EXPECT_EQ(limits[13], 620u);
  EXPECT_EQ(limits[14], 600u);
  EXPECT_EQ(limits.back(), 600u);
  EXPECT_EQ(session_cache::LoweredLimit(22, 15), 15u);
  EXPECT_EQ(session_cache::LoweredLimit(35, 15), 15u);
  EXPECT_EQ(session_cache::LoweredLimit(36, 15), 16u);
}

// A map of entries idle for the given seconds at `kNow`.
constexpr int64_t kNow = 1700000000;

SessionCacheMap MapOf(const std::vector<std::pair<std::string, int64_t>>& idle) {
  SessionCacheMap map;
  for (const auto& [key, seconds] : idle) {
    SessionCacheEntryRef entry;
    entry.attach(new NXSessionInfo);
    entry->lastAccess = kNow - seconds;
    map[key] = entry;
  }
  return map;
}

Tokens KeysOf(const SessionCacheMap& map) {
  Tokens keys;
  for (const auto& item : map) keys.push_back(item.first);
  return keys;
}

TEST(SessionCacheArithmeticTest, EvictionRemovesAtMostTwo) {
  struct Case {
    const char* name;
    uint32_t period;
    std::vector<std::pair<std::string, int64_t>> idle;
    Tokens kept;
  };
  const Case cases[] = {
      {"none half idle: the most idle goes", 600, {{"a", 0}, {"b", 10}, {"c", 20}}, {"a", "b"}},
      {"ties keep the first in key order", 600, {{"a", 5}, {"b", 20}, {"c", 20}}, {"a", "c"}},
      {"one half idle: two go", 600, {{"a", 400}, {"b", 10}, {"c", 0}}, {"c"}},
      {"exactly half counts", 600, {{"a", 300}, {"b", 0}, {"c", 299}}, {"b"}},
      {"two half idle: no candidate on top", 600, {{"a", 300}, {"b", 0}, {"c", 500}, {"d", 1}}, {"b", "d"}},
      {"the walk stops after two", 600, {{"a", 300}, {"b", 301}, {"c", 302}, {"d", 0}}, {"c", "d"}},
      {"this second's entries are never candidates", 600, {{"a", 0}, {"b", 0}}, {"a", "b"}},
      {"a clock gone back counts as no idle time", 600, {{"a", -50}, {"b", 0}}, {"a", "b"}},
      {"period 1: half a second is none", 1, {{"a", 0}, {"b", 0}, {"c", 0}}, {"c"}},
  };
  for (const Case& c : cases) {
    SessionCacheMap map = MapOf(c.idle);
    std::vector<SessionCacheEntryRef> removed;
    session_cache::EvictEntries(map, kNow, c.period, removed);
    EXPECT_EQ(KeysOf(map), c.kept) << c.name;
    EXPECT_EQ(removed.size() + map.size(), c.idle.size()) << c.name;
  }
}

TEST(SessionCacheArithmeticTest, ExpiryRemovesEntriesIdleForAWholePeriod) {
  SessionCacheMap map = MapOf({{"a", 600}, {"b", 599}, {"c", 601}, {"d", -5}});
  std::vector<SessionCacheEntryRef> removed;
  session_cache::RemoveExpiredEntries(map, kNow, 600, removed);
  EXPECT_EQ(KeysOf(map), (Tokens{"b", "d"}));
  EXPECT_EQ(removed.size(), 2u);
}

// ---- Cached logons -------------------------------------------------------------------

TEST(SessionCacheTest, ManyConcurrentLogonsOfATokenLogOnOnce) {
  TestRepository world;
  ProcessScope process(true);
  world.repo->activity().clear();
  // The filler's logon waits until every thread has started, so most of
  // them find the entry being filled (and the rest find it filled).
  std::promise<void> allStarted;
  std::shared_future<void> started = allStarted.get_future().share();
  sdk::FaultRule hold;
  hold.operation = "ISessionMgr::LogonWithToken";
  hold.hresult = 0;
  hold.times = 1;
  hold.action = [started] { started.wait(); };
  world.repo->faults().add(hold);

  constexpr int kThreads = 16;
  std::vector<std::unique_ptr<NXSession>> sessions(kThreads);
  std::atomic<int> running{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      if (++running == kThreads) allStarted.set_value();
      sessions[i] = std::make_unique<NXSession>(("token-alice\nnode-" + std::to_string(i)).c_str(), true);
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(world.repo->activity().tokenLogons(), 1);
  CComPtr<ISEnterpriseSession> first;
  ASSERT_TRUE(sessions[0]->GetEnterpriseSession(&first));
  zq_utf8string commands0, err;
  ASSERT_TRUE(sessions[0]->ToolsGetUserSecurityCmds(commands0, err));
  const auto rightQueries = world.repo->activity().calls("ISRightsAdmin::QueryRight");
  for (const auto& s : sessions) {
    CComPtr<ISEnterpriseSession> mine;
    ASSERT_TRUE(s->GetEnterpriseSession(&mine));
    EXPECT_EQ(mine.p, first.p);
    zq_utf8string commands;
    EXPECT_TRUE(s->ToolsGetUserSecurityCmds(commands, err));
    EXPECT_EQ(commands, commands0);
    EXPECT_NE(s->getSessionStateLock(), nullptr);
  }
  EXPECT_EQ(world.repo->activity().calls("ISRightsAdmin::QueryRight"), rightQueries)
      << "adopted sessions take the entry's letters";
  EXPECT_EQ(session_test::CachedLogonTokens(), (Tokens{"token-alice"}));
}

// While one user's logon is held (here refused after a long wait), a second
// logon of that user waits for the filler; the cached logons of everyone else,
// a new user's as well as a cached user's hit, must not wait behind it.
TEST(SessionCacheTest, AHeldLogonStallsNoOtherUsersCachedLogon) {
  TestRepository world;
  ProcessScope process(true);
  NXSession carolFirst("token-carol", true);
  ASSERT_TRUE(session_test::CacheEntryInitialized("token-carol"));

  // The filler's first attempt waits until released and is refused; its
  // second attempt is refused too. Token logons are told apart by their
  // order only, so the second refusal is armed on the release.
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  sdk::FaultRule held = session_testing::FaultOn("ISessionMgr::LogonWithToken", "", 0, 1);
  // The rule lives in the repository, so it holds the repository weakly.
  held.action = [&entered, released, weakRepo = std::weak_ptr<sdk::Repository>(world.repo)] {
    entered.set_value();
    released.wait();
    if (const sdk::RepositoryPtr repo = weakRepo.lock()) {
      session_testing::FailOn(repo, "ISessionMgr::LogonWithToken", "", 0, 1);
    }
  };
  world.repo->faults().add(held);
  lqtools::test::LogCapture capture;

  std::unique_ptr<NXSession> filler, waiter;
  std::thread fillerThread([&] { filler = std::make_unique<NXSession>("token-alice", true); });
  entered.get_future().wait();

  // The waiter's lookup reads the clock once it holds lock 0 and has found
  // the entry being filled; nothing else reads it meanwhile.
  const int64_t now = lqtools::now();
  std::atomic<int> clockReads{0};
  auto previousClock = lqtools::test::SetClockHook([&] {
    ++clockReads;
    return now;
  });
  std::thread waiterThread([&] { waiter = std::make_unique<NXSession>("token-alice", true); });
  while (clockReads.load() == 0) std::this_thread::yield();

  // A new user's logon (which needs lock 0 for writing) and a cached user's
  // hit, both while the filler is still held.
  auto bob = std::async(std::launch::async, [] { return std::make_unique<NXSession>("token-bob", true); });
  auto carol = std::async(std::launch::async, [] { return std::make_unique<NXSession>("token-carol", true); });
  const auto bound = std::chrono::seconds(20);  // the stall lasts as long as the filler is held
  const bool bobDone = bob.wait_for(bound) == std::future_status::ready;
  const bool carolDone = carol.wait_for(bound) == std::future_status::ready;
  release.set_value();
  fillerThread.join();
  waiterThread.join();
  lqtools::test::SetClockHook(previousClock);
  EXPECT_TRUE(bobDone) << "a new user's logon waited for another user's fill";
  EXPECT_TRUE(carolDone) << "a cache hit waited for another user's fill";
  EXPECT_TRUE(bob.get()->IsValid());
  EXPECT_TRUE(carol.get()->IsValid());

  // What callers see is unchanged: the refused filler tried twice with a
  // sleep after each attempt, and the waiter logged on itself with a warning.
  EXPECT_FALSE(filler->IsValid());
  EXPECT_TRUE(waiter->IsValid());
  EXPECT_EQ(waiter->GetUserId(), world.alice.user);
  EXPECT_EQ(process.sleeps(), (std::vector<unsigned>{1, 1}));
  EXPECT_TRUE(session_testing::HasRecord(capture, "I:Warning: can not get cached NXSessionInfo"));
  EXPECT_TRUE(session_test::CacheEntryInitialized("token-alice"));
  EXPECT_EQ(session_test::CachedLogonTokens(), (Tokens{"token-alice", "token-bob", "token-carol"}));
}

TEST(SessionCacheTest, AFailedFillIsRetriedByTheNextLogonWithAWarning) {
  TestRepository world;
  ProcessScope process(true);
  sdk::FaultRule refuse;
  refuse.operation = "ISessionMgr::LogonWithToken";
  refuse.times = 2;
  world.repo->faults().add(refuse);
  NXSession failed("token-alice", true);
  EXPECT_FALSE(failed.IsValid());
  EXPECT_EQ(session_test::CachedLogonTokens(), (Tokens{"token-alice"}));
  EXPECT_FALSE(session_test::CacheEntryInitialized("token-alice"));

  lqtools::test::LogCapture capture;
  NXSession retried("token-alice", true);
  EXPECT_TRUE(retried.IsValid());
  EXPECT_EQ(Records(capture), (Tokens{"I:Warning: can not get cached NXSessionInfo", "I:Logon with token"}));
  EXPECT_TRUE(session_test::CacheEntryInitialized("token-alice"));
}

TEST(SessionCacheTest, TokensDifferingInLetterCaseAreTwoEntries) {
  TestRepository world;
  world.builder.registerToken("TOKEN-alice", world.alice.user);
  ProcessScope process(true);
  NXSession lower("token-alice", true);
  NXSession upper("TOKEN-alice", true);
  EXPECT_EQ(session_test::CachedLogonTokens(), (Tokens{"TOKEN-alice", "token-alice"}));
}

TEST(SessionCacheTest, WithoutARunningCacheTokenLogonsGoUncached) {
  TestRepository world;
  {
    ProcessScope process(false);
    NXSession before("token-alice", true);
    EXPECT_TRUE(before.IsValid());
    EXPECT_EQ(before.getSessionStateLock(), nullptr);
    NXSession::CreateSessionCachingThread();
    ASSERT_TRUE(session_test::RunCacheCleanupPass());
    NXSession during("token-alice", true);
    NXSession::EndSessionCachingThread();
    NXSession after("token-alice", true);
    EXPECT_TRUE(after.IsValid());
    EXPECT_TRUE(session_test::CachedLogonTokens().empty());
    EXPECT_NE(during.getSessionStateLock(), nullptr) << "an adopted logon outlives the cache";
  }
  EXPECT_EQ(world.repo->activity().tokensReceived(),
            (Tokens{session_testing::kSupervisorToken, "token-alice", "token-aliceONEOFF", "token-alice"}));
}

TEST(SessionCacheTest, AnInsertOverTheLimitEvicts) {
  TestRepository world;
  world.builder.setProperty(world.korvel, "SI_SESSION_CACHE_PERIOD", sdk::Value(std::string("2")));
  for (int i = 1; i <= 4; ++i) world.builder.registerToken("tok-" + std::to_string(i), world.alice.user);
  ManualClock clock;
  ProcessScope process(true);
  ASSERT_EQ(session_test::CachePeriod(), 2u);
  ASSERT_EQ(session_test::CacheMaxEntries(), 3u);
  NXSession one("tok-1", true);
  clock.advance(1);
  NXSession two("tok-2", true);
  NXSession three("tok-3", true);
  EXPECT_EQ(session_test::CachedLogonTokens(), (Tokens{"tok-1", "tok-2", "tok-3"}));
  NXSession four("tok-4", true);  // idle for half the period: tok-1 goes; no other is older than now
  EXPECT_EQ(session_test::CachedLogonTokens(), (Tokens{"tok-2", "tok-3", "tok-4"}));
  EXPECT_TRUE(one.IsValid()) << "eviction never invalidates a session";
  EXPECT_EQ(one.GetUserId(), world.alice.user);
}

TEST(SessionCacheTest, APeriodOfOneSecondStillKeepsANewEntry) {
  TestRepository world;
  world.builder.setProperty(world.korvel, "SI_SESSION_CACHE_PERIOD", sdk::Value(std::string("1")));
  for (int i = 1; i <= 3; ++i) world.builder.registerToken("tok-" + std::to_string(i), world.alice.user);
  ManualClock clock;
  ProcessScope process(true);
  EXPECT_EQ(session_test::CachePeriod(), session_cache::kMinimumPeriod);
  NXSession one("tok-1", true);
  NXSession two("tok-2", true);
  NXSession three("tok-3", true);
  EXPECT_EQ(session_test::CachedLogonTokens(), (Tokens{"tok-1", "tok-2", "tok-3"}));
  // Within the period a logon of a cached token adopts its entry.
  const auto logons = world.repo->activity().tokenLogons();
  NXSession again("tok-3", true);
  EXPECT_EQ(world.repo->activity().tokenLogons(), logons);
  EXPECT_TRUE(again.IsValid());
}

TEST(SessionCacheTest, TheCleanUpThreadExpiresIdleEntries) {
  TestRepository world;
  ManualClock clock;
  ProcessScope process(true);
  ASSERT_EQ(session_test::CachePeriod(), 600u);
  auto alice = std::make_unique<NXSession>("token-alice", true);
  clock.advance(300);
  NXSession carol("token-carol", true);
  clock.advance(299);
  ASSERT_TRUE(session_test::RunCacheCleanupPass());
  EXPECT_EQ(session_test::CachedLogonTokens(), (Tokens{"token-alice", "token-carol"}));
  clock.advance(1);
  ASSERT_TRUE(session_test::RunCacheCleanupPass());
  EXPECT_EQ(session_test::CachedLogonTokens(), (Tokens{"token-carol"}));
  // The session that adopted the expired entry keeps its logon and state.
  zq_utf8string err;
  OBVarSeq<ci_AuthObjIds> state;
  EXPECT_TRUE(alice->GetSessionState(state, err)) << err;
  EXPECT_EQ(alice->GetUserId(), world.alice.user);
  alice.reset();
  // A later logon of the expired token logs on anew and fills a new entry.
  const auto logons = world.repo->activity().tokenLogons();
  NXSession again("token-alice", true);
  EXPECT_EQ(world.repo->activity().tokenLogons(), logons + 1);
}

TEST(SessionCacheTest, ThePeriodSettingAndTheSlowPassLimit) {
  struct Case {
    const char* setting;
    uint32_t period;
    uint32_t limit;
  };
  for (const Case& c : {Case{"0", 600, 900}, Case{"-5", 600, 900}, Case{"15", 15, 22}}) {
    TestRepository world;
    world.builder.setProperty(world.korvel, "SI_SESSION_CACHE_PERIOD", sdk::Value(std::string(c.setting)));
    ProcessScope process(true);
    EXPECT_EQ(session_test::CachePeriod(), c.period) << c.setting;
    EXPECT_EQ(session_test::CacheMaxEntries(), c.limit) << c.setting;
  }

  // A pass that takes a whole period is reported and lowers the limit, here
  // from 22 to the period, 15, where it stays.
  TestRepository world;
  world.builder.setProperty(world.korvel, "SI_SESSION_CACHE_PERIOD", sdk::Value(std::string("15")));
  std::atomic<bool> slow{false};
  std::atomic<int64_t> seconds{1700000000};
  auto previous = lqtools::test::SetClockHook([&] { return slow ? seconds += 20 : seconds.load(); });
  {
    ProcessScope process(true);
    lqtools::test::LogCapture capture;
    slow = true;
    ASSERT_TRUE(session_test::RunCacheCleanupPass());
    slow = false;
    ASSERT_TRUE(session_test::RunCacheCleanupPass());
    EXPECT_EQ(session_test::CacheMaxEntries(), 15u);
    EXPECT_TRUE(session_testing::HasRecord(capture, "I:Session Cache clean up too slow"));
  }
  lqtools::test::SetClockHook(previous);
}

// The clean-up thread reads its period through the SDK when it starts; a read
// that throws must not leave the thread (which would end the process): the
// thread logs the reason, keeps the period it has and runs the cache.
TEST(SessionCacheTest, AThrowingPeriodReadKeepsTheCleanUpThreadRunning) {
  TestRepository world;
  world.builder.setProperty(world.korvel, "SI_SESSION_CACHE_PERIOD", sdk::Value(std::string("37")));
  sdk::FaultRule throwing = session_testing::FaultOn("ISInfoObject::GetPropertyValue", "SI_SESSION_CACHE_PERIOD");
  throwing.action = [] { throw std::runtime_error("the configuration store went away"); };
  world.repo->faults().add(throwing);
  const uint32_t periodBefore = session_test::CachePeriod();
  lqtools::test::LogCapture capture;
  {
    ProcessScope process(true);
    EXPECT_EQ(session_test::CachePeriod(), periodBefore);
    NXSession alice("token-alice", true);
    EXPECT_TRUE(alice.IsValid());
    EXPECT_EQ(session_test::CachedLogonTokens(), (Tokens{"token-alice"}));
    EXPECT_TRUE(session_test::RunCacheCleanupPass());
  }
  bool logged = false;
  for (const lqtools::LogRecord& r : capture.records()) {
    if (r.kind == lqtools::LogKind::Error && r.text == "the configuration store went away") logged = true;
  }
  EXPECT_TRUE(logged) << "the record keeps the reason";
}

TEST(SessionCacheTest, ShutdownNeverWaitsForThePeriod) {
  TestRepository world;
  ProcessScope process(false);
  // A stop that comes before the thread has started, or while it is not
  // waiting, is not lost: each round ends at once (a lost stop would leave
  // the join waiting for the 600-second period).
  for (int round = 0; round < 50; ++round) {
    NXSession::CreateSessionCachingThread();
    if (round % 2 == 1) {
      ASSERT_TRUE(session_test::RunCacheCleanupPass());
    }
    NXSession::EndSessionCachingThread();
    EXPECT_EQ(NXSession::m_cleanCacheThread, nullptr);
    EXPECT_FALSE(session_test::RunCacheCleanupPass());
    NXSession::CreateSupervisorSession(QUASTEL_NS::SWCharString(session_testing::kSupervisorRest));
  }
  // A second start while one runs starts nothing.
  NXSession::CreateSessionCachingThread();
  void* const thread = NXSession::m_cleanCacheThread;
  NXSession::CreateSessionCachingThread();
  EXPECT_EQ(NXSession::m_cleanCacheThread, thread);
  // A shutdown without a start still frees the supervisor.
  NXSession::EndSessionCachingThread();
  NXSession::EndSessionCachingThread();
  EXPECT_EQ(NXSession::GetSupervisorSession(), nullptr);
}

}  // namespace

// A thread that logs on with one token again and again finds its entry
// without searching the map; once the entry has gone (expired, or the cache
// restarted), the next logon must log on anew rather than adopt what it found
// before.
TEST(SessionCacheTest, ARepeatedLogonAfterItsEntryWentLogsOnAnew) {
  TestRepository world;
  ManualClock clock;
  {
    ProcessScope process(false);
    NXSession::CreateSessionCachingThread();
    ASSERT_TRUE(session_test::RunCacheCleanupPass());
    const auto logons = world.repo->activity().tokenLogons();
    { NXSession first("token-alice", true); }
    { NXSession again("token-alice", true); }
    NXSession adopted("token-alice", true);
    EXPECT_EQ(world.repo->activity().tokenLogons(), logons + 1);

    clock.advance(600);
    ASSERT_TRUE(session_test::RunCacheCleanupPass());
    ASSERT_TRUE(session_test::CachedLogonTokens().empty());
    NXSession afterExpiry("token-alice", true);
    EXPECT_TRUE(afterExpiry.IsValid());
    EXPECT_EQ(world.repo->activity().tokenLogons(), logons + 2);
    EXPECT_EQ(session_test::CachedLogonTokens(), (Tokens{"token-alice"}));
    EXPECT_TRUE(session_test::CacheEntryInitialized("token-alice"));

    NXSession::EndSessionCachingThread();
    NXSession::CreateSessionCachingThread();
    ASSERT_TRUE(session_test::RunCacheCleanupPass());
    NXSession afterRestart("token-alice", true);
    EXPECT_TRUE(afterRestart.IsValid());
    EXPECT_EQ(world.repo->activity().tokenLogons(), logons + 3);
    EXPECT_EQ(session_test::CachedLogonTokens(), (Tokens{"token-alice"}));
    EXPECT_EQ(adopted.GetUserId(), world.alice.user) << "sessions outlive their entries";
  }
}

// Threads that keep adopting one token's entry while clean-up passes expire
// it: every session is whole, whichever entry it adopted.
TEST(SessionCacheTest, RepeatedLogonsStayWholeWhileTheirEntryExpires) {
  TestRepository world;
  ManualClock clock;
  ProcessScope process(true);
  constexpr int kThreads = 4;
  constexpr int kLogons = 200;
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kLogons; ++i) {
        NXSession session("token-alice", true);
        if (!session.IsValid() || session.GetInfoStore() == nullptr || session.getSessionStateLock() == nullptr) {
          failed = true;
        }
      }
    });
  }
  for (int pass = 0; pass < 20; ++pass) {
    clock.advance(600);
    ASSERT_TRUE(session_test::RunCacheCleanupPass());
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(failed.load());
}
