// Shared set-up of the session tests: a repository with known users, groups,
// tokens and application objects; the process's life around a test (CMS name,
// supervisor, cache, shutdown); a manual clock, a recorded sleep, log
// queries and a fake report-server client.
#ifndef TESTS_SESSION_SESSION_TEST_SUPPORT_H
#define TESTS_SESSION_SESSION_TEST_SUPPORT_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "lqtools/clock.h"
#include "lqtools/log.h"
#include "sdk/sdk.h"
#include "tessaran/nxsession.h"

namespace session_testing {

constexpr char kCmsName[] = "TESTCMS";
constexpr char16_t kSupervisorRest[] = u"supervisor-key";
constexpr char kSupervisorToken[] = "TESTCMS@supervisor-key";

// The repository every test starts from:
//  - alice (plain user), bob (administrator through Ops -> Admins-Nested ->
//    Administrators), carol (plain user), with tokens "token-alice",
//    "token-bob", "token-carol" and passwords "<name>-pw";
//  - the supervisor token for the Administrator user;
//  - the application objects Korvel (also the configuration object, with
//    SI_SESSION_CACHE_PERIOD "600"), Quenmar and Tamsor.
struct TestRepository {
  // Without `applicationObjects` the repository has no Korvel, Quenmar or
  // Tamsor object (and so no configuration object).
  explicit TestRepository(sdk::RepositorySettings settings = DefaultSettings(), bool applicationObjects = true);
  static sdk::RepositorySettings DefaultSettings();

  sdk::testing::RepositoryBuilder builder;
  sdk::RepositoryPtr repo;
  sdk::testing::ScopedRepository installed;
  sdk::testing::UserIds alice, bob, carol;
  std::int32_t adminsNested = 0;
  std::int32_t ops = 0;
  std::int32_t korvel = 0;
  std::int32_t quenmar = 0;
  std::int32_t tamsor = 0;
};

// The process around a test: the CMS name and the supervisor (and, with
// `cache`, the clean-up thread, started and seen running); shutdown at the
// end. Sleeps are recorded instead of waited for.
class ProcessScope {
 public:
  explicit ProcessScope(bool cache);
  ~ProcessScope();
  ProcessScope(const ProcessScope&) = delete;
  ProcessScope& operator=(const ProcessScope&) = delete;

  std::vector<unsigned> sleeps() const;

 private:
  mutable std::mutex mutex_;
  std::vector<unsigned> sleeps_;
  std::function<void(unsigned)> previousSleep_;
};

// A clock that moves only when told (seconds since the epoch).
class ManualClock {
 public:
  explicit ManualClock(std::int64_t start = 1700000000);
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  std::int64_t now() const { return now_.load(); }
  void set(std::int64_t seconds) { now_.store(seconds); }
  void advance(std::int64_t seconds) { now_.fetch_add(seconds); }

 private:
  std::atomic<std::int64_t> now_;
  std::function<std::int64_t()> previous_;
};

// Records of a capture, as "E:caption" / "I:caption" texts in order.
std::vector<std::string> Records(const lqtools::test::LogCapture& capture);
bool HasRecord(const lqtools::test::LogCapture& capture, const std::string& record);

// What a session reports when it finds no logged-on session.
constexpr char kInvalidSession[] = "Invalid enterprise session.";

// A fault on every later call of `operation` whose text holds `text`, after
// `skip` calls that pass, `times` times (-1: without end), failing with the
// injector's own description ("Injected failure.").
sdk::FaultRule FaultOn(const std::string& operation, const std::string& text = "", int skip = 0,
                       int times = -1);
// Adds FaultOn(...) to the repository's faults; the rule's id.
int FailOn(const sdk::RepositoryPtr& repo, const std::string& operation, const std::string& text = "",
           int skip = 0, int times = -1);
// The record a member leaves when a step fails on an injected fault: the
// step's context text and the injector's description.
std::string InjectedRecord(const std::string& context);

// A failed SDK call leaves its description on the thread; a case calls this
// first so that its reports show only what the case itself caused.
void ForgetThreadError();

// The tool library's encrypted form of a password (sets a test key).
std::string Encrypted(const std::string& clear);
void UseTestKey();

// A fake report-server client in place of the library's, counting what the
// session does with it. Only one lives at a time.
class FakeReportClients {
 public:
  FakeReportClients();
  ~FakeReportClients();
  FakeReportClients(const FakeReportClients&) = delete;
  FakeReportClients& operator=(const FakeReportClients&) = delete;

  static std::atomic<int> created;
  static std::atomic<int> initialised;
  static std::atomic<int> closed;
  static std::atomic<int> destroyed;
  static std::atomic<int> initResult;     // what InitInstance answers
  static std::atomic<bool> throwOnInit;   // InitInstance throws instead
  static std::atomic<bool> throwOnClose;  // CloseInstance throws
  static std::atomic<bool> throwOnDestroy;  // freeing the client throws (after freeing it)
  static std::vector<std::string> tokens();

  struct Failure {};  // what InitInstance throws
};

}  // namespace session_testing

#endif  // TESTS_SESSION_SESSION_TEST_SUPPORT_H
