// 32 threads log on (cached, uncached and with a password), copy, assign,
// use and destroy sessions while the clean-up thread expires entries and
// inserts evict them. Run it under ThreadSanitizer (-DTESSARAN_TSAN=ON) and
// AddressSanitizer (-DTESSARAN_SANITIZE=ON): it must report no race, no use
// after free and no leak.
#include <gtest/gtest.h>

#include <thread>

#include "com/test_hooks.h"
#include "session/session_test_hooks.h"
#include "session_test_support.h"

namespace {

using session_testing::FakeReportClients;
using session_testing::ManualClock;
using session_testing::ProcessScope;
using session_testing::TestRepository;

constexpr int kThreads = 32;
constexpr int kRounds = 12;
constexpr int kTokens = 8;

std::string TokenOf(int n) { return "stress-" + std::to_string(n % kTokens); }

OBVarSeq<ci_AuthObjIds> OneRecord(int32_t sourceId) {
  OBVarSeq<ci_AuthObjIds> seq;
  seq.length(1);
  seq[0].sourceId = sourceId;
  seq[0].bSourceAuth = true;
  seq[0].objectIds.length(1);
  seq[0].objectIds[0] = sourceId * 10;
  return seq;
}

bool Holds(const OBVarSeq<ci_AuthObjIds>& state, int32_t sourceId) {
  for (CORBA_ULong i = 0; i < state.length(); ++i) {
    if (state[i].sourceId == sourceId) return state[i].objectIds.length() == 1 && state[i].objectIds[0] == sourceId * 10;
  }
  return false;
}

TEST(SessionStressTest, ThirtyTwoThreadsLogOnCopyAndDestroy) {
  const int64_t objectsBefore = com_test::LiveObjectCount();
  {
    TestRepository world;
    // A short period and so a small limit: inserts evict and passes expire
    // entries while sessions adopt them.
    world.builder.setProperty(world.korvel, "SI_SESSION_CACHE_PERIOD", sdk::Value(std::string("4")));
    for (int i = 0; i < kTokens; ++i) world.builder.registerToken(TokenOf(i), i % 2 == 0 ? world.alice.user : world.bob.user);
    ManualClock clock;
    FakeReportClients clients;
    ProcessScope process(true);
    ASSERT_EQ(session_test::CacheMaxEntries(), 6u);

    std::atomic<bool> done{false};
    std::thread driver([&] {
      while (!done.load()) {
        clock.advance(1);
        session_test::RunCacheCleanupPass();
      }
    });
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < kRounds; ++round) {
          const std::string token = TokenOf(t + round);
          const int kind = (t + round) % 8;
          std::unique_ptr<NXSession> session;
          if (kind == 7) {
            zq_utf8string user("alice"), password("alice-pw"), cms("TESTCMS"), auth("secEnterprise");
            session = std::make_unique<NXSession>(user, password, cms, auth);
          } else {
            session = std::make_unique<NXSession>((token + "\nnode").c_str(), kind != 6);
          }
          if (!session->IsValid()) {
            ++failures;
            continue;
          }
          NXSession copy(*session);
          if (copy.getVSKServer() != session->getVSKServer()) ++failures;
          NXSession assigned("stress-0", true);
          assigned = copy;
          session.reset();
          if (assigned.GetUserId() <= 0) ++failures;
          zq_utf8string err;
          assigned.isLQSecCmdEnabled(270, err);
          if (assigned.getSessionStateLock() != nullptr) {
            const int32_t sourceId = t * 1000 + round;
            OBVarSeq<ci_AuthObjIds> state;
            if (!assigned.SetSessionState(OneRecord(sourceId), err) || !copy.GetSessionState(state, err) ||
                !Holds(state, sourceId)) {
              ++failures;
            }
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    done = true;
    driver.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(FakeReportClients::created.load(), 0);
    EXPECT_EQ(FakeReportClients::destroyed.load(), FakeReportClients::created.load());
    EXPECT_EQ(FakeReportClients::closed.load(), FakeReportClients::created.load());
  }
  // Every enterprise session, info store and info object went with the cache.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(com_test::LiveObjectCount(), objectsBefore);
}

}  // namespace
