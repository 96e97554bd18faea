// The host's per-request path: a token logon that a cached logon of the same
// token serves, against one that logs on to the CMS every time; on one thread
// and on eight at once. A cache hit should cost well under a microsecond and
// scale with threads (it takes the cache lock for reading only).
#include <benchmark/benchmark.h>

#include <string>

#include "sdk/sdk.h"
#include "session/session_test_hooks.h"
#include "tessaran/nxsession.h"

namespace {

constexpr char kToken[] = "bench-token\nnode-1";
constexpr int kMaxThreads = 8;

void BM_CachedTokenLogon(benchmark::State& state) {
  for (auto _ : state) {
    NXSession session(kToken, true);
    benchmark::DoNotOptimize(session.IsValid());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CachedTokenLogon)->Threads(1)->Threads(8)->UseRealTime();

// Each thread its own logon: the threads share nothing but the cache's read lock.
void BM_CachedTokenLogonPerThread(benchmark::State& state) {
  const std::string token = "bench-token-" + std::to_string(state.thread_index()) + "\nnode-1";
  for (auto _ : state) {
    NXSession session(token.c_str(), true);
    benchmark::DoNotOptimize(session.IsValid());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CachedTokenLogonPerThread)->Threads(1)->Threads(8)->UseRealTime();

void BM_UncachedTokenLogon(benchmark::State& state) {
  for (auto _ : state) {
    NXSession session(kToken, false);
    benchmark::DoNotOptimize(session.IsValid());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UncachedTokenLogon)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  sdk::testing::RepositoryBuilder builder;
  const auto user = builder.user("bench", "bench-pw");
  builder.registerToken("bench-token", user.user);
  for (int i = 0; i < kMaxThreads; ++i) builder.registerToken("bench-token-" + std::to_string(i), user.user);
  builder.registerToken("BENCH@supervisor", sdk::ids::kAdministratorUser);
  builder.applicationObject("Korvel", "Korvel");
  builder.applicationObject("Quenmar", "Quenmar");
  builder.applicationObject("Tamsor", "Tamsor");
  sdk::testing::ScopedRepository installed(builder.repository());

  NXSession::SetCMSName(QUASTEL_NS::SWCharString(u"BENCH"));
  NXSession::CreateSupervisorSession(QUASTEL_NS::SWCharString(u"supervisor"));
  NXSession::CreateSessionCachingThread();
  session_test::RunCacheCleanupPass();  // the cache runs from here on
  // Fill the entries the cached runs adopt.
  NXSession warm(kToken, true);
  if (!warm.IsValid()) return 1;
  for (int i = 0; i < kMaxThreads; ++i) {
    if (!NXSession(("bench-token-" + std::to_string(i)).c_str(), true).IsValid()) return 1;
  }

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  NXSession::EndSessionCachingThread();
  return 0;
}
