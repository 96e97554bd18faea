// Name lookups within the connect deadline: a name server that stalls holds
// neither the caller past its deadline nor more than a few lookup threads.
#include <dirent.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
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
  {
    std::lock_guard<std::mutex> hold(StalledNameServer::mutex);
    StalledNameServer::calls = 0;
    StalledNameServer::open = false;
  }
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

// A name service that never answers names beginning "stalled" until the
// test opens the gate, throws for names beginning "throwing", and answers
// every other name with the loopback address.
class NameServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      open_ = false;
      calls_.clear();
    }
    previous_ = norvex_test::SetHostLookup(&Lookup);
  }
  void TearDown() override {
    Open();
    EXPECT_TRUE(Eventually([] { return norvex_test::LookupThreadCount() == 0; }));
    norvex_test::SetHostLookup(previous_);
  }

  static void Open() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  static int Calls(const std::string& host) {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_[host];
  }
  // The reason of the TRANSIENT (COMPLETED_NO) that resolving fails with,
  // or what went otherwise.
  static std::string Refusal(const std::string& host, CORBA_UShort port, CORBA_ULong ms) {
    try {
      OBResolve(host, port, OBDeadline::after(ms));
      return "resolved";
    } catch (const CORBA_TRANSIENT& e) {
      return e.completed() == CORBA_COMPLETED_NO ? e.reason() : "not COMPLETED_NO";
    }
  }

 private:
  static int Lookup(const char* host, const char* service, const addrinfo* hints, addrinfo** found) {
    {
      std::unique_lock<std::mutex> hold(mutex_);
      ++calls_[host];
      if (std::strncmp(host, "stalled", 7) == 0) {
        opened_.wait(hold, [] { return open_; });
        return EAI_AGAIN;
      }
    }
    if (std::strncmp(host, "throwing", 8) == 0) throw std::runtime_error("name service failed");
    return getaddrinfo("127.0.0.1", service, hints, found);
  }

  static std::mutex mutex_;
  static std::condition_variable opened_;
  static bool open_;
  static std::map<std::string, int> calls_;
  norvex_test::HostLookup previous_ = nullptr;
};
std::mutex NameServiceTest::mutex_;
std::condition_variable NameServiceTest::opened_;
bool NameServiceTest::open_ = false;
std::map<std::string, int> NameServiceTest::calls_;

const char kUnresolved[] = "cannot resolve the server's host";
const char kTimedOut[] = "cannot resolve the server's host within the connect timeout";

// Callers of a name the name service never answers, more of them than there
// are lookup threads and on two ports, hold one lookup thread between them:
// another name is answered within its deadline. A caller that gives up
// leaves the lookup for the others, whether it runs or waits in the line,
// and they all get its answer.
TEST_F(NameServiceTest, CallersOfAStalledNameShareOneLookupAndOtherNamesGoOn) {
  const auto start = [](std::vector<std::thread>& callers, std::vector<std::string>& refusals,
                        CORBA_UShort port) {
    for (std::string& refusal : refusals) {
      callers.emplace_back([&refusal, port] { refusal = Refusal("stalled.test", port, 30000); });
    }
  };
  // Port 4700's lookup runs first; port 4701's then waits in the line, as
  // only one lookup of a name runs at a time.
  std::vector<std::thread> callers;
  std::vector<std::string> running(4), waiting(2);
  start(callers, running, 4700);
  EXPECT_TRUE(
      Eventually([] { return norvex_test::WaitingResolveCallers() == 4 && Calls("stalled.test") == 1; }));
  start(callers, waiting, 4701);
  EXPECT_TRUE(Eventually([] { return norvex_test::WaitingResolveCallers() == 6; }));

  EXPECT_EQ(kTimedOut, Refusal("stalled.test", 4701, 50));
  EXPECT_EQ(6u, norvex_test::WaitingResolveCallers()) << "the waiting lookup stays for its other callers";
  EXPECT_EQ(kTimedOut, Refusal("stalled.test", 4700, 50));
  EXPECT_EQ("resolved", Refusal("answered.test", 4700, 5000)) << "another name waits for no stalled one";
  EXPECT_EQ(1, Calls("stalled.test")) << "one lookup of the name at a time";

  Open();
  for (std::thread& caller : callers) caller.join();
  for (const std::string& refusal : running) EXPECT_EQ(kUnresolved, refusal);
  for (const std::string& refusal : waiting) EXPECT_EQ(kUnresolved, refusal);
  EXPECT_EQ(2, Calls("stalled.test")) << "one lookup for each port";
}

// A lookup that throws fails its callers at once (they are not left waiting
// for their deadline) and gives its thread's place back: more such lookups
// than there are lookup threads leave names still resolvable.
TEST_F(NameServiceTest, ALookupThatThrowsFailsItsCallersAndGivesItsThreadBack) {
  for (unsigned i = 0; i < 2 * kLookupThreads + 1; ++i) {
    EXPECT_EQ(kUnresolved, Refusal("throwing-" + std::to_string(i) + ".test", 4700, 2000)) << i;
  }
  EXPECT_EQ("resolved", Refusal("answered.test", 4700, 2000));
}

}  // namespace
