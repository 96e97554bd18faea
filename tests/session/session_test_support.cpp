/*
 * Builds the fixed repository every session test starts from, plus scoped helpers that swap a
 * process-wide hook for the life of a test and put the previous one back when they end.
 * ProcessScope records requested sleeps under a mutex instead of waiting, sets the CMS name,
 * creates the supervisor session and can start the caching thread. ManualClock answers the clock
 * hook from an atomic that tests move by hand. The log and fault helpers turn captured records
 * into "E:"/"I:" strings and register sdk::FaultRule entries. FakeReportClients installs four free
 * functions as the report-client binding and counts their calls in static atomics.
 */
#include "session_test_support.h"

#include <gtest/gtest.h>

#include "quastelw/scrambler.h"
#include "session/report_client.h"
#include "session/session_test_hooks.h"

namespace session_testing {

sdk::RepositorySettings TestRepository::DefaultSettings() {
  sdk::RepositorySettings settings;
  settings.cmsName = kCmsName;
  return settings;
}

// The initialisers run in member declaration order (builder, repo, installed), so repo is taken
// from a finished builder and installed wraps that repo.
TestRepository::TestRepository(sdk::RepositorySettings settings, bool applicationObjects)
    : builder(std::move(settings)), repo(builder.repository()), installed(repo) {
  builder.setPassword(sdk::ids::kAdministratorUser, "admin-pw");
  alice = builder.user("alice", "alice-pw");
  bob = builder.user("bob", "bob-pw");
  carol = builder.user("carol", "carol-pw");
  // Ops holds bob, Admins-Nested holds Ops, and Administrators holds Admins-Nested, so bob is an
  // administrator only three group levels down.
  ops = builder.group("Ops", {bob.user});
  adminsNested = builder.group("Admins-Nested", {}, {ops});
  builder.addSubgroup(sdk::ids::kAdministratorsGroup, adminsNested);
  builder.registerToken("token-alice", alice.user);
  builder.registerToken("token-bob", bob.user);
  builder.registerToken("token-carol", carol.user);
  builder.registerToken(kSupervisorToken, sdk::ids::kAdministratorUser);
  // Without application objects, korvel, quenmar and tamsor keep their default id of 0.
  if (!applicationObjects) return;
  korvel = builder.applicationObject("Korvel", "Korvel");
  quenmar = builder.applicationObject("Quenmar", "Quenmar");
  tamsor = builder.applicationObject("Tamsor", "Tamsor");
  builder.setProperty(korvel, "SI_SESSION_CACHE_PERIOD", sdk::Value(std::string("600")));
}

ProcessScope::ProcessScope(bool cache) {
  // The hook may be called from other threads, such as the caching thread, so each push takes the
  // mutex; the previous hook is kept for the destructor.
  previousSleep_ = lqtools::test::SetSleepHook([this](unsigned seconds) {
    std::lock_guard<std::mutex> hold(mutex_);
    sleeps_.push_back(seconds);
  });
  NXSession::SetCMSName(QUASTEL_NS::SWCharString(u"TESTCMS"));
  // kSupervisorToken, which TestRepository registers for the Administrator user, is the CMS name
  // set above joined to this key by "@".
  NXSession::CreateSupervisorSession(QUASTEL_NS::SWCharString(kSupervisorRest));
  if (cache) {
    NXSession::CreateSessionCachingThread();
    // Returns once the thread runs: from then on token logons use the cache.
    EXPECT_TRUE(session_test::RunCacheCleanupPass());
  }
}

ProcessScope::~ProcessScope() {
  // The caching thread is ended whether or not it was started, and this happens before the sleep
  // hook is put back.
  NXSession::EndSessionCachingThread();
  lqtools::test::SetSleepHook(previousSleep_);
}

// Returns a copy taken under the lock, so callers can inspect it while other threads keep
// recording.
std::vector<unsigned> ProcessScope::sleeps() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return sleeps_;
}

ManualClock::ManualClock(std::int64_t start) : now_(start) {
  // The hook reads the atomic, so set and advance from a driver thread reach readers without a
  // lock.
  previous_ = lqtools::test::SetClockHook([this] { return now_.load(); });
}

ManualClock::~ManualClock() { lqtools::test::SetClockHook(previous_); }

// Records keep the capture's order; Error records get "E:" and every other kind gets "I:". For
// example, an error captioned "x" gives "E:x".
std::vector<std::string> Records(const lqtools::test::LogCapture& capture) {
  std::vector<std::string> out;
  for (const lqtools::LogRecord& r : capture.records()) {
    out.push_back((r.kind == lqtools::LogKind::Error ? "E:" : "I:") + r.caption);
  }
  return out;
}

bool HasRecord(const lqtools::test::LogCapture& capture, const std::string& record) {
  for (const std::string& r : Records(capture)) {
    if (r == record) return true;
  }
  return false;
}

sdk::FaultRule FaultOn(const std::string& operation, const std::string& text, int skip, int times) {
  sdk::FaultRule rule;
  rule.operation = operation;
  rule.textContains = text;
  rule.skip = skip;
  rule.times = times;
  return rule;
}

int FailOn(const sdk::RepositoryPtr& repo, const std::string& operation, const std::string& text, int skip,
           int times) {
  return repo->faults().add(FaultOn(operation, text, skip, times));
}

// For example, "query sub groups failed in _containUserInGroup" gives "E:query sub groups failed
// in _containUserInGroup. InfoSDK Error:Injected failure.".
std::string InjectedRecord(const std::string& context) {
  return "E:" + context + ". InfoSDK Error:Injected failure.";
}

// The returned error is discarded; the call is made only so the thread's pending error is taken
// away.
void ForgetThreadError() { NXSession::GetCOMError(); }

void UseTestKey() {
  QUASTEL_NS::SScrambler::SetKeyHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
}

// A failed encryption only fails the expectation, and whatever cipher holds is still returned.
std::string Encrypted(const std::string& clear) {
  UseTestKey();
  QUASTEL_NS::SWCharString cipher;
  EXPECT_TRUE(QUASTEL_NS::SScrambler::EncryptPasswordDB(
      QUASTEL_NS::SWCharString::fromUTF8String(zq_utf8string(clear)), cipher));
  return cipher.toUTF8String().str();
}

// ---- Fake report-server client --------------------------------------------------

std::atomic<int> FakeReportClients::created{0};
std::atomic<int> FakeReportClients::initialised{0};
std::atomic<int> FakeReportClients::closed{0};
std::atomic<int> FakeReportClients::destroyed{0};
std::atomic<int> FakeReportClients::initResult{0};
std::atomic<bool> FakeReportClients::throwOnInit{false};
std::atomic<bool> FakeReportClients::throwOnClose{false};
std::atomic<bool> FakeReportClients::throwOnDestroy{false};

namespace {

// The opaque OVVelisca pointer handed to the session is really one of these, and AsFake casts it
// back.
struct FakeClient {
  std::string token;
};

// The tokens of all clients created, in creation order; the mutex is needed because sessions
// create clients on many threads.
std::mutex g_tokensMutex;
std::vector<std::string> g_tokens;

FakeClient* AsFake(OVVelisca* client) { return reinterpret_cast<FakeClient*>(client); }

OVVelisca* CreateFake(const char* token) {
  ++FakeReportClients::created;
  {
    std::lock_guard<std::mutex> hold(g_tokensMutex);
    g_tokens.push_back(token);
  }
  // The token is copied into the client, so the caller's buffer need not outlive it.
  return reinterpret_cast<OVVelisca*>(new FakeClient{token});
}

// The call is counted before any throw, so a throwing init still shows in initialised.
int InitFake(OVVelisca*, zq_utf8string& err) {
  err = "";
  ++FakeReportClients::initialised;
  if (FakeReportClients::throwOnInit.load()) throw FakeReportClients::Failure{};
  return FakeReportClients::initResult.load();
}

int CloseFake(OVVelisca*, zq_utf8string& err) {
  err = "";
  ++FakeReportClients::closed;
  if (FakeReportClients::throwOnClose.load()) throw FakeReportClients::Failure{};
  return 0;
}

// The client is deleted before the optional throw, so it is freed either way, and destroyed counts
// both cases.
void DestroyFake(OVVelisca* client) {
  ++FakeReportClients::destroyed;
  delete AsFake(client);
  if (FakeReportClients::throwOnDestroy.load()) throw FakeReportClients::Failure{};
}

const ReportClientBinding kFakeBinding{CreateFake, InitFake, CloseFake, DestroyFake};

}  // namespace

// The counters are statics shared across tests, so each instance resets them and the token list
// before it installs the binding.
FakeReportClients::FakeReportClients() {
  created = initialised = closed = destroyed = 0;
  initResult = 0;
  throwOnInit = throwOnClose = throwOnDestroy = false;
  {
    std::lock_guard<std::mutex> hold(g_tokensMutex);
    g_tokens.clear();
  }
  session_test::SetReportClientBinding(&kFakeBinding);
}

FakeReportClients::~FakeReportClients() { session_test::SetReportClientBinding(nullptr); }

std::vector<std::string> FakeReportClients::tokens() {
  std::lock_guard<std::mutex> hold(g_tokensMutex);
  return g_tokens;
}

}  // namespace session_testing
