// Name lookups within the connect deadline: a name server that stalls holds
// neither the caller past its deadline nor more than a few lookup threads.
#include <gtest/gtest.h>
#include <dirent.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "norvex/except/system_exceptions.h"
#include "norvex/iiop/ob_resolver.h"
#include "norvex/iiop/ob_resolver_test_hooks.h"

namespace {

// Threads of this process, as the system counts them.
int ProcessThreads() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) {
      if (entry->d_name[0] != '.') ++count;
    }
    closedir(tasks);
  }
  return count;
}

// A name server that answers nothing until the test opens the gate.
struct StalledNameServer {
  static std::mutex mutex;
  static std::condition_variable opened;
  static bool open;
  static int calls;

  static int Lookup(const char*, const char*, const addrinfo*, addrinfo**) {
    std::unique_lock<std::mutex> hold(mutex);
    ++calls;
    opened.wait(hold, [] { return open; });
    return EAI_AGAIN;
  }
};
std::mutex StalledNameServer::mutex;
std::condition_variable StalledNameServer::opened;
bool StalledNameServer::open = false;
int StalledNameServer::calls = 0;

template <class Done>
bool Eventually(Done done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

TEST(Resolver, AStalledNameServerNeitherHoldsCallersNorPilesUpThreads) {
  // A first thread brings up whatever helper threads the run time keeps (a
  // thread checker's, say), so that they are counted before.
  std::thread([] {}).join();
  const int before = ProcessThreads();
  const norvex_test::HostLookup previous = norvex_test::SetHostLookup(&StalledNameServer::Lookup);
  constexpr int kCallers = 8;
  constexpr int kRounds = 4;
  std::vector<std::thread> callers;
  std::mutex results;
  int transient = 0;
  std::chrono::milliseconds longest{0};
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&, c] {
      for (int r = 0; r < kRounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        bool refused = false;
        try {
          OBResolve("stalled-" + std::to_string(c) + "-" + std::to_string(r) + ".invalid", 4700,
                    OBDeadline::after(50));
        } catch (const CORBA_TRANSIENT& e) {
          refused = e.completed() == CORBA_COMPLETED_NO;
        }
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::lock_guard<std::mutex> hold(results);
        transient += refused ? 1 : 0;
        longest = std::max(longest, took);
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(transient, kCallers * kRounds);
  EXPECT_LT(longest.count(), 1000) << "every caller leaves at its deadline";
  // 32 names were asked for; only the lookup threads' few are stuck.
  EXPECT_LE(norvex_test::LookupThreadCount(), kLookupThreads);
  EXPECT_LE(ProcessThreads(), before + static_cast<int>(kLookupThreads));
  {
    std::lock_guard<std::mutex> hold(StalledNameServer::mutex);
    EXPECT_LE(StalledNameServer::calls, static_cast<int>(kLookupThreads))
        << "names whose callers left are never looked up";
    StalledNameServer::open = true;
  }
  StalledNameServer::opened.notify_all();
  // Once the name server answers, the lookup threads end.
  EXPECT_TRUE(Eventually([] { return norvex_test::LookupThreadCount() == 0; }));
  norvex_test::SetHostLookup(previous);
}

// A name that resolves within the deadline is answered, and the lookup thread
// then ends.
TEST(Resolver, ANameIsResolvedWithinTheDeadline) {
  const OBAddressList addresses = OBResolve("localhost", 4700, OBDeadline::after(5000));
  ASSERT_NE(addresses.first(), nullptr);
  EXPECT_TRUE(Eventually([] { return norvex_test::LookupThreadCount() == 0; }));
}

}  // namespace
