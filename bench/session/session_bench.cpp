// The host's per-request path, a token logon that a cached logon of the same
// token serves, beside its anchor: a lookup in an ordered map of tokens under
// a shared mutex, the least a cache of logons can do. Rounds interleave the
// two (paired_rounds.h) and each line prints the median ratio:
//
//   cached logon / map lookup          one thread
//   8 threads / 1 thread               the same token on eight threads at once,
//                                      as throughput against one thread's
//   8 threads, own tokens              each thread its own token
//   uncached logon / cached logon      what the cache saves
//   cached logon / least work          against the least a hit must do (below)
//   least work, 8 threads / 1 thread   that work on one token's shared counts
//   least work, own counts             the same with each thread's own counts
//
// The least work of a hit: lock 0 taken and given back for reading, a search
// of the map, the session's own reference on the entry's enterprise session,
// info store and state holder (three counts on three cache lines, each
// counted up on adoption and down when the session ends), and the session's
// own copies of its token texts and of the three command strings. On one
// token from many threads the three counts are shared by all of them, so
// every adoption moves their cache lines between cores: the 8-thread figure
// of this anchor bounds the cached logon's own.
//
// Run with --rounds=N (41 by default), --quick (one short round), --first
// (the first line alone, to profile) or --least (the line against the least
// work alone, to profile both sides of it).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/session/paired_rounds.h"
#include "lqtools/named_lock.h"
#include "sdk/sdk.h"
#include "session/session_test_hooks.h"
#include "tessaran/nxsession.h"

namespace {

constexpr char kToken[] = "bench-token\nnode-1";
constexpr int kThreads = 8;

std::string OwnToken(int thread) { return "bench-token-" + std::to_string(thread) + "\nnode-1"; }

void CachedLogons(const char* token, int count) {
  for (int i = 0; i < count; ++i) {
    NXSession session(token, true);
    benchmark::DoNotOptimize(session.IsValid());
  }
}

void UncachedLogons(const char* token, int count) {
  for (int i = 0; i < count; ++i) {
    NXSession session(token, false);
    benchmark::DoNotOptimize(session.IsValid());
  }
}

// The anchor: as many tokens as the cache holds, each to a shared entry.
struct AnchorMap {
  std::shared_mutex mutex;
  std::map<std::string, std::shared_ptr<int>> entries;
};

void AnchorLookups(AnchorMap& anchor, const std::string& token, int count) {
  for (int i = 0; i < count; ++i) {
    std::shared_lock<std::shared_mutex> hold(anchor.mutex);
    auto it = anchor.entries.find(token);
    benchmark::DoNotOptimize(it);
  }
}

// The reference counts a hit takes on the objects of one cached logon, each
// on its own cache line as in objects of their own.
struct SharedCounts {
  struct alignas(64) Count {
    std::atomic<int32_t> value{1};
  };
  Count session, infoStore, stateInfo;
};

// The texts a session holds of its logon, as a hit makes them.
struct LogonTexts {
  std::string token = kToken;
  std::string logonToken = "bench-token";
  std::u16string affinity = u"node-1";
  std::string quenmar = std::string(51, 'E');
  std::string korvel = std::string(75, 'E');
  std::string hvr = std::string(9, 'E');
};

// The least a hit must do (see the top of this file), `count` times.
void LeastWork(AnchorMap& anchor, const std::string& key, SharedCounts& counts, const LogonTexts& texts,
               int count) {
  constexpr int kLockId = 9041;  // a lock of its own, as costly as lock 0
  thread_local CISemaphore lock(kLockId);
  for (int i = 0; i < count; ++i) {
    lock.read_lock();
    auto it = anchor.entries.find(key);
    benchmark::DoNotOptimize(it);
    counts.session.value.fetch_add(1, std::memory_order_relaxed);
    counts.infoStore.value.fetch_add(1, std::memory_order_relaxed);
    counts.stateInfo.value.fetch_add(1, std::memory_order_relaxed);
    LogonTexts copy{texts.token, texts.logonToken, texts.affinity, texts.quenmar, texts.korvel, texts.hvr};
    lock.unlock();
    benchmark::DoNotOptimize(copy);
    counts.stateInfo.value.fetch_sub(1, std::memory_order_acq_rel);
    counts.infoStore.value.fetch_sub(1, std::memory_order_acq_rel);
    counts.session.value.fetch_sub(1, std::memory_order_acq_rel);
  }
}

// Runs `work(thread)` on `threads` threads at once.
void OnThreads(int threads, const std::function<void(int)>& work) {
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) running.emplace_back(work, t);
  for (std::thread& thread : running) thread.join();
}

void PrintScaling(const std::string& what, const paired_rounds::Pair& pair) {
  // a: kThreads threads each doing the batch; b: one thread doing it.
  std::vector<double> scaling;
  for (double ratio : pair.ratio) scaling.push_back(kThreads / ratio);
  std::printf("%-34s throughput of %d threads / 1 thread: %.2fx (min %.2f max %.2f, %zu rounds)\n", what.c_str(),
              kThreads, paired_rounds::Median(scaling), *std::min_element(scaling.begin(), scaling.end()),
              *std::max_element(scaling.begin(), scaling.end()), scaling.size());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Short batches in many rounds: on a busy machine a batch that outlasts a
  // scheduler slice measures the other processes too.
  const paired_rounds::Options options = paired_rounds::ParseOptions(argc, argv, 41);
  const int batch = options.quick ? 1000 : 20000;
  bool leastOnly = false;
  for (int i = 1; i < argc; ++i) leastOnly = leastOnly || std::strcmp(argv[i], "--least") == 0;

  sdk::testing::RepositoryBuilder builder;
  const auto user = builder.user("bench", "bench-pw");
  builder.registerToken("bench-token", user.user);
  for (int i = 0; i < kThreads; ++i) builder.registerToken("bench-token-" + std::to_string(i), user.user);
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
  for (int i = 0; i < kThreads; ++i) {
    if (!NXSession(OwnToken(i).c_str(), true).IsValid()) return 1;
  }

  AnchorMap anchor;
  for (const std::string& token : session_test::CachedLogonTokens()) anchor.entries[token] = std::make_shared<int>(0);
  const std::string anchorKey = "bench-token";

  using paired_rounds::Print;
  using paired_rounds::Run;
  SharedCounts shared;
  std::vector<SharedCounts> own(kThreads);
  const LogonTexts texts;
  const auto printAgainstLeastWork = [&] {
    Print("cached logon / least work, 1 thread", "cached logon", "least work",
          Run(options.rounds, [&] { CachedLogons(kToken, batch); },
              [&] { LeastWork(anchor, anchorKey, shared, texts, batch); }),
          batch, "ns");
  };
  if (leastOnly) {
    printAgainstLeastWork();
    NXSession::EndSessionCachingThread();
    return 0;
  }
  Print("cached token logon, 1 thread", "cached logon", "map lookup",
        Run(options.rounds, [&] { CachedLogons(kToken, batch); }, [&] { AnchorLookups(anchor, anchorKey, batch); }),
        batch, "ns");
  if (options.firstOnly) {
    NXSession::EndSessionCachingThread();
    return 0;
  }
  PrintScaling("cached token logon, one token",
               Run(options.rounds, [&] { OnThreads(kThreads, [&](int) { CachedLogons(kToken, batch); }); },
                   [&] { CachedLogons(kToken, batch); }));
  PrintScaling("cached token logon, own tokens",
               Run(options.rounds,
                   [&] {
                     OnThreads(kThreads, [&](int t) { CachedLogons(OwnToken(t).c_str(), batch); });
                   },
                   [&] { CachedLogons(OwnToken(0).c_str(), batch); }));
  PrintScaling("map lookup, one token",
               Run(options.rounds,
                   [&] { OnThreads(kThreads, [&](int) { AnchorLookups(anchor, anchorKey, batch); }); },
                   [&] { AnchorLookups(anchor, anchorKey, batch); }));
  const int uncached = options.quick ? 100 : 2000;
  Print("uncached / cached token logon", "uncached logon", "cached logon",
        Run(options.rounds, [&] { UncachedLogons(kToken, uncached); }, [&] { CachedLogons(kToken, uncached); }),
        uncached, "ns");

  printAgainstLeastWork();
  PrintScaling("least work, one token's counts",
               Run(options.rounds,
                   [&] {
                     OnThreads(kThreads, [&](int) { LeastWork(anchor, anchorKey, shared, texts, batch); });
                   },
                   [&] { LeastWork(anchor, anchorKey, shared, texts, batch); }));
  PrintScaling("least work, own counts",
               Run(options.rounds,
                   [&] {
                     OnThreads(kThreads, [&](int t) { LeastWork(anchor, anchorKey, own[t], texts, batch); });
                   },
                   [&] { LeastWork(anchor, anchorKey, own[0], texts, batch); }));

  NXSession::EndSessionCachingThread();
  return 0;
}
