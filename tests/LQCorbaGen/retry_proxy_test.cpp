// The retry proxy over a scripted managed service: every branch of the retry
// protocol, with the exact exceptions, traces and assertion reports.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ASFTypes/exceptions.h"
#include "LQCorbaGen/OVVSKServer_proxy.h"
#include "quastelw/resstring.h"
#include "quastelw/sassert.h"
#include "quastelw/tracer.h"
#include "scripted_service.h"

namespace proxy_test {
namespace {

using idl_test::Text;
using idl_test::TextOf;
using QUASTEL_NS::CSmartRefCountPtr;
using QUASTEL_NS::SWCharString;
using RENDO_NS::IManagedService;
using RENDO_NS::ManagedService;
using RENDO_NS::RendoFrameworkException;

using Events = std::vector<std::string>;

// True when `text` ends with `tail`. The size check comes first so the compare never starts before
// the beginning, and an empty tail always matches.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Converts each SWCharString to its UTF-8 std::string, so parameter lists compare and print as
// plain strings in gtest messages.
std::vector<std::string> Wide(const std::vector<SWCharString>& texts) {
  std::vector<std::string> narrow;
  for (const SWCharString& t : texts) narrow.push_back(t.toUTF8String().str());
  return narrow;
}

// One scripted stub, one scripted service lending it, and one proxy over that service. The retry
// bound, the test-exception switch, the trace sink and the assertion log are set to known values
// for every test.
class RetryProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bound and the test switch are process-wide statics. They are saved here and restored in
    // TearDown, and the tests that change the bound rely on that.
    savedBound_ = ManagedService::INVOKE_LOOP_INSANITY;
    savedTests_ = ManagedService::TESTS_ENABLED;
    ManagedService::INVOKE_LOOP_INSANITY = 3;
    ManagedService::TESTS_ENABLED = false;
    // The service is built before the proxy because the proxy is given a counted reference to it;
    // stub_ is the object the service lends out.
    stub_ = new ScriptedStub;
    service_.attach(new ScriptedService(stub_.in()));
    proxy_ = new OVVSKServer_OVVSKProxy(CSmartRefCountPtr<IManagedService>(service_.get()));
    // Records are appended under tracesMutex_ because any thread that traces may call the sink.
    // traces() copies them under the same lock.
    savedSink_ = QUASTEL_NS::SetTraceSink([this](const QUASTEL_NS::STraceRecord& record) {
      std::lock_guard<std::mutex> lock(tracesMutex_);
      traces_.push_back(record);
    });
    // Tracing at level 0 is on for every test, so a test that expects no records shows the proxy
    // wrote none.
    QUASTEL_NS::EnableTracing(0);
    QUASTEL_NS::SetShouldAssert(true);
    // The log starts empty, so GetAssertCount and GetRecentAsserts count only what the test's own
    // calls raised.
    QUASTEL_NS::ResetAssertLog();
  }
  void TearDown() override {
    // Tracing is switched off before the previous sink is put back, so records stop before this
    // fixture's sink is replaced.
    QUASTEL_NS::DisableTracing();
    QUASTEL_NS::SetTraceSink(savedSink_);
    ManagedService::INVOKE_LOOP_INSANITY = savedBound_;
    ManagedService::TESTS_ENABLED = savedTests_;
  }

  // One ping through the proxy with `mode` (see ScriptedStub); the answer's
  // text, or "<untouched>" when the out pointer was not written.
  CORBA_ULong ping(const std::string& mode, std::string* answerText = nullptr) {
    // `untouched` is a sentinel: if the proxy leaves the out pointer alone, it still points here.
    // Only a pointer the proxy wrote is taken into ownership and freed.
    ASFTypes_UTF8String untouched;
    ASFTypes_UTF8String* answer = &untouched;
    const CORBA_ULong status = proxy_->ping(Text(mode), Text(""), Text(""), answer);
    std::unique_ptr<ASFTypes_UTF8String> owned(answer != &untouched ? answer : nullptr);
    if (answerText != nullptr) *answerText = owned ? TextOf(*owned) : "<untouched>";
    return status;
  }

  // The framework exception a ping ends with; the out pointer must stay untouched.
  RendoFrameworkException pingFailure(const std::string& mode) {
    // Returns the exception the ping threw. A ping that returns is a test failure, and the
    // INVALID_LOOKUP value after the try only gives the function something to return in that case.
    try {
      std::string answer;
      ping(mode, &answer);
      ADD_FAILURE() << "no exception; answer " << answer;
    } catch (const RendoFrameworkException& e) {
      return e;
    }
    return RendoFrameworkException(RendoFrameworkException::INVALID_LOOKUP, "none", 0);
  }

  // Returns a copy taken under the lock, so the test reads a stable list.
  std::vector<QUASTEL_NS::STraceRecord> traces() {
    std::lock_guard<std::mutex> lock(tracesMutex_);
    return traces_;
  }

  // Protected so that tests can script the stub and the service and call the proxy directly.
  OBObjVar<ScriptedStub> stub_;
  CSmartRefCountPtr<ScriptedService> service_;
  OBObjVar<OVVSKServer_OVVSKProxy> proxy_;

 private:
  int32_t savedBound_ = 0;
  bool savedTests_ = false;
  QUASTEL_NS::STraceSink savedSink_;
  std::mutex tracesMutex_;
  std::vector<QUASTEL_NS::STraceRecord> traces_;
};

// Expected order for a clean call: the proxy pulses, takes a reference and the session lock,
// checks the state and borrows the stub. It then gives back the lock and the reference in reverse
// order, and no reValidate appears.
TEST_F(RetryProxy, FirstAttemptThatSucceedsLocksOnceAndNeverRevalidates) {
  service_->recordRefs = true;
  std::string answer;
  EXPECT_EQ(7u, ping("ok", &answer));
  EXPECT_EQ("pong", answer);
  EXPECT_EQ((Events{"pulse", "addRef", "lock", "checkState", "getStub", "unlock", "release"}),
            service_->events());
  EXPECT_TRUE(proxy_->lastError().isEmpty());
  EXPECT_TRUE(traces().empty());
  EXPECT_EQ(0u, QUASTEL_NS::GetAssertCount());
}

// Mode "flaky" fails recoverably once, then succeeds. The events show the lock and reference
// released before reValidate, and the revalidation sees the state FAILED, set after isRecoverable.
TEST_F(RetryProxy, RecoverableFailureMarksFailedRevalidatesWithoutLockAndRetries) {
  service_->recordRefs = true;
  int32_t stateSeenByRevalidation = -1;
  service_->reValidateScript = [&] {
    stateSeenByRevalidation = service_->state;
    service_->state = ManagedService::ACTIVE;
  };
  std::string answer;
  EXPECT_EQ(7u, ping("flaky", &answer));
  EXPECT_EQ("pong", answer);  // written once, by the attempt that returned
  EXPECT_EQ(ManagedService::FAILED, stateSeenByRevalidation);
  EXPECT_EQ((Events{"pulse", "addRef", "lock", "checkState", "getStub", "isRecoverable", "unlock", "release",
                    "reValidate", "addRef", "lock", "checkState", "getStub", "unlock", "release"}),
            service_->events());
  EXPECT_EQ(2, stub_->pings.load());

  // Exactly one trace record comes from the one recoverable failure: level 0, flags 2, written
  // from the proxy's source file with the failure's text.
  const auto records = traces();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(0, records[0].level);
  EXPECT_EQ(2, records[0].flags);
  EXPECT_TRUE(EndsWith(records[0].file, "OVVSKServer_proxy.cpp")) << records[0].file;
  EXPECT_EQ("recoverable exception:peer went away", records[0].text);
}

// Mode "unknown" fails irrecoverably: one ping, no revalidation, the service left ACTIVE, and code
// 17. Its parameters are the cause's description followed by the service name.
TEST_F(RetryProxy, IrrecoverableFailureEndsWithCode17AndNoRevalidation) {
  const RendoFrameworkException e = pingFailure("unknown");
  EXPECT_EQ(17, e.getErrorCode());
  EXPECT_EQ(RendoFrameworkException::IRRECOVERABLE_CORBA_EXCEPTION, e.getErrorCode());
  EXPECT_EQ("CORBA system exception that is irrecovrable", e.getMessage());
  EXPECT_EQ(61312, e.getResourceId());
  EXPECT_STREQ("IDL:omg.org/CORBA/UNKNOWN:1.0", e.getCorbaExceptionId());
  const CORBA_UNKNOWN cause("user exception reply", 0, CORBA_COMPLETED_NO);
  EXPECT_EQ(
      (std::vector<std::string>{RendoFrameworkException::describe(cause).toUTF8String().str(), "OVVSK"}),
      Wide(e.getParameters()));
#ifndef TESSARAN_LINE32
  ASSERT_NE(nullptr, e.getSourceFile());
  EXPECT_TRUE(EndsWith(e.getSourceFile(), "OVVSKServer_proxy.cpp"));
#endif
  EXPECT_EQ(1, stub_->pings.load());
  EXPECT_EQ(0, service_->count("reValidate"));
  EXPECT_EQ(ManagedService::ACTIVE, service_->state.load());
  const Events events = service_->events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ("unlock", events.back());  // the lock is given back as the exception leaves

  const auto records = traces();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ("Irrecovrable exception:user exception reply", records[0].text);
}

// Exceptions that are not CORBA failures pass through unchanged, whether the stub call throws them
// (mode "other") or getStub does. Each takes the same unlock and release as a successful call.
TEST_F(RetryProxy, OtherExceptionsOfAnAttemptPassUnchangedAfterUnlockAndRelease) {
  service_->recordRefs = true;
  EXPECT_THROW(ping("other"), std::runtime_error);
  EXPECT_EQ((Events{"pulse", "addRef", "lock", "checkState", "getStub", "unlock", "release"}),
            service_->events());

  service_->clearEvents();
  service_->getStubScript = []() -> CORBA_Object* {
    throw RendoFrameworkException(RendoFrameworkException::NO_LIVE_SERVER, "from getStub", 1);
  };
  try {
    ping("ok");
    ADD_FAILURE() << "no exception";
  } catch (const RendoFrameworkException& e) {
    EXPECT_EQ("from getStub", e.getMessage());
  }
  EXPECT_EQ((Events{"pulse", "addRef", "lock", "checkState", "getStub", "unlock", "release"}),
            service_->events());
}

// With checkState always false, each attempt fails before getStub and is followed by a
// revalidation. Attempts are the bound plus one, never fewer than one: bound 3 gives 4, bound 1
// gives 2, and bounds 0 and -2 give 1. The service name is asked for once, only to build the
// exception.
TEST_F(RetryProxy, FailedStateCheckCountsAsAnAttemptUpToTheBound) {
  struct Case {
    int32_t bound;
    int revalidations;
  };
  for (const Case& c : {Case{3, 4}, Case{1, 2}, Case{0, 1}, Case{-2, 1}}) {
    SCOPED_TRACE(c.bound);
    ManagedService::INVOKE_LOOP_INSANITY = c.bound;
    // Events and scripts are reset per case. The single pulse per case shows one pulse per ping,
    // whatever the number of attempts.
    service_->clearEvents();
    service_->checkStateScript = [] { return false; };
    service_->reValidateScript = [] {};  // stays ACTIVE, never usable
    const RendoFrameworkException e = pingFailure("ok");
    EXPECT_EQ(15, e.getErrorCode());
    EXPECT_EQ("Manually retry needed", e.getMessage());
    EXPECT_EQ(61310, e.getResourceId());
    EXPECT_EQ((std::vector<std::string>{"OVVSK"}), Wide(e.getParameters()));
    EXPECT_EQ(nullptr, e.getCorbaException());
    EXPECT_EQ(c.revalidations, service_->count("reValidate"));
    EXPECT_EQ(c.revalidations, service_->count("checkState"));
    EXPECT_EQ(0, service_->count("getStub"));
    EXPECT_EQ(1, service_->count("pulse"));
    EXPECT_EQ(1, service_->count("name"));  // asked only to build the exception
  }
  EXPECT_EQ(0, stub_->pings.load());
}

// With no retries left after one revalidation, the state it leaves picks the code. ACTIVE or
// FAILED give 15 (retry by hand); DEAD or SUSPENDED give 16.
TEST_F(RetryProxy, BoundZeroGivesUpAfterOneRevalidationByTheStateLeft) {
  ManagedService::INVOKE_LOOP_INSANITY = 0;
  struct Case {
    int32_t stateAfterRevalidation;
    int32_t code;
    const char* message;
  };
  for (const Case& c :
       {Case{ManagedService::ACTIVE, 15, "Manually retry needed"},
        Case{ManagedService::FAILED, 15, "Manually retry needed"},
        Case{ManagedService::DEAD, 16, "Failed to do the reconnection as service as marked as dead"},
        Case{ManagedService::SUSPENDED, 16, "Failed to do the reconnection as service as marked as dead"}}) {
    SCOPED_TRACE(c.stateAfterRevalidation);
    service_->clearEvents();
    service_->state = ManagedService::ACTIVE;
    const int pingsBefore = stub_->pings;
    service_->reValidateScript = [&] { service_->state = c.stateAfterRevalidation; };
    const RendoFrameworkException e = pingFailure("transient");
    EXPECT_EQ(c.code, e.getErrorCode());
    EXPECT_EQ(c.message, e.getMessage());
    EXPECT_EQ(1, stub_->pings - pingsBefore);
    EXPECT_EQ(1, service_->count("reValidate"));
    if (c.code == 16) {
      EXPECT_EQ(61311, e.getResourceId());
      EXPECT_EQ((std::vector<std::string>{"", "OVVSK"}), Wide(e.getParameters()));  // no failure yet
    }
  }
}

// Two pings share one proxy. The first one's failed reconnection stores its text in lastError, and
// the second, finding DEAD, puts that text first in its parameters.
TEST_F(RetryProxy, DeadServiceAfterRevalidationStopsAtOnceAndCarriesTheEarlierFailure) {
  // A first call whose reconnection fails leaves its text on the proxy...
  service_->reValidateScript = [] {
    throw RendoFrameworkException(RendoFrameworkException::NO_LIVE_SERVER, "No live server", 61315, u"p");
  };
  const RendoFrameworkException first = pingFailure("transient");
  EXPECT_EQ("Failed to reconnect to another server bacause of rendoframework exception", first.getMessage());
  const SWCharString earlier = proxy_->lastError();
  EXPECT_FALSE(earlier.isEmpty());

  // ...and a later call that finds the service dead reports it.
  service_->clearEvents();
  service_->state = ManagedService::ACTIVE;
  service_->reValidateScript = [&] { service_->state = ManagedService::DEAD; };
  const RendoFrameworkException dead = pingFailure("transient");
  EXPECT_EQ(16, dead.getErrorCode());
  EXPECT_EQ("Failed to do the reconnection as service as marked as dead", dead.getMessage());
  EXPECT_EQ((std::vector<SWCharString>{earlier, u"OVVSK"}), dead.getParameters());
  EXPECT_EQ(1, service_->count("reValidate"));  // DEAD ends the retries, whatever the bound
}

// Bound 2 means three attempts, each followed by a revalidation that throws. The failure of the
// last one decides the message, the stored last error and the CORBA id. A user exception gets the
// same message as a system one.
TEST_F(RetryProxy, EachKindOfRevalidationFailureOnTheLastTry) {
  ManagedService::INVOKE_LOOP_INSANITY = 2;
  const RendoFrameworkException framework(RendoFrameworkException::NO_LIVE_SERVER, "No live server", 61315,
                                          u"first", u"second");
  const CORBA_COMM_FAILURE systemException("connection refused", 5, CORBA_COMPLETED_NO);
  const ASFTypes_TalkyNotAvailable userException;
  // The unknown case expects this resource string as its last error. Asserting that it is
  // non-empty keeps that case from passing on two empty texts.
  const SWCharString unknownText = QUASTEL_NS::SResString(50213, u'%').str();
  ASSERT_FALSE(unknownText.isEmpty());

  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* message;
    SWCharString lastError;
    const char* corbaId;  // of the CORBA form, "" for the plain form
    int unknownAssertions;
  };
  const std::vector<Case> cases = {
      {"framework", [&] { throw framework; },
       "Failed to reconnect to another server bacause of rendoframework exception", framework.toString(), "",
       0},
      {"system", [&] { throw systemException; },
       "Failed to reconnect to another server because of corba system exception",
       RendoFrameworkException::describe(systemException), "IDL:omg.org/CORBA/COMM_FAILURE:1.0", 0},
      {"user", [&] { userException._raise(); },
       "Failed to reconnect to another server because of corba system exception",
       RendoFrameworkException::describe(userException), userException._rep_id(), 0},
      {"unknown", [] { throw 42; }, "Failed to reconnect to another server bacause of unknown exception",
       unknownText, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_->clearEvents();
    QUASTEL_NS::ResetAssertLog();
    const int pingsBefore = stub_->pings;
    service_->reValidateScript = c.raise;
    const RendoFrameworkException e = pingFailure("transient");
    EXPECT_EQ(16, e.getErrorCode());
    EXPECT_EQ(c.message, e.getMessage());
    EXPECT_EQ(61311, e.getResourceId());
    EXPECT_EQ((std::vector<SWCharString>{c.lastError, u"OVVSK"}), e.getParameters());
    EXPECT_EQ(c.lastError, proxy_->lastError());
    EXPECT_STREQ(c.corbaId, e.getCorbaExceptionId());
    // Swallowed while retries remain: every retry was made.
    EXPECT_EQ(3, stub_->pings - pingsBefore);
    EXPECT_EQ(3, service_->count("reValidate"));
    EXPECT_EQ(1, service_->count("pulse"));
    // "unknown exception caught" is reported at every failed revalidation.
    const auto asserts = QUASTEL_NS::GetRecentAsserts();
    ASSERT_EQ(static_cast<size_t>(c.unknownAssertions), asserts.size());
    for (const auto& a : asserts) {
      EXPECT_EQ("false", a.expression);
      EXPECT_EQ("unknown exception caught", a.message);
      EXPECT_TRUE(EndsWith(a.file, "OVVSKServer_proxy.cpp"));
    }
  }
}

// The first revalidation throws CORBA_TRANSIENT, which is swallowed because retries remain.
// checkState succeeds only on the third attempt, within bound 3, so the call ends with the stub's
// answer after two revalidations.
TEST_F(RetryProxy, RevalidationFailureWhileRetriesRemainStartsTheNextAttempt) {
  int revalidations = 0;
  service_->reValidateScript = [&] {
    if (++revalidations == 1) throw CORBA_TRANSIENT("still down", 0, CORBA_COMPLETED_NO);
    service_->state = ManagedService::ACTIVE;
  };
  int attempts = 0;
  service_->checkStateScript = [&] { return ++attempts == 3; };
  EXPECT_EQ(7u, ping("ok"));
  EXPECT_EQ(2, revalidations);
  EXPECT_TRUE(proxy_->lastError().isEmpty());
}

// With TESTS_ENABLED, the trigger runs after checkState and before getStub. Its injected
// COMM_FAILURE goes through isRecoverable and is retried, so the stub is pinged once. recordRefs
// is off here, so no addRef or release events appear.
TEST_F(RetryProxy, TestExceptionsAreTriggeredBeforeTheStubAndRetriedLikeItsOwn) {
  ManagedService::TESTS_ENABLED = true;
  int triggers = 0;
  service_->triggerScript = [&] {
    if (++triggers == 1) throw CORBA_COMM_FAILURE("injected", 0, CORBA_COMPLETED_NO);
  };
  EXPECT_EQ(7u, ping("ok"));
  EXPECT_EQ((Events{"pulse", "lock", "checkState", "trigger", "isRecoverable", "unlock", "reValidate", "lock",
                    "checkState", "trigger", "getStub", "unlock"}),
            service_->events());
  EXPECT_EQ(1, stub_->pings.load());
}

// A null stub, then a stub of the wrong type, each fail the attempt with the same assertion report
// and a revalidation. Only the third lend, the real stub, is pinged.
TEST_F(RetryProxy, MissingOrForeignStubIsReportedAndRetriedNeverCalled) {
  OBObjVar<CORBA_Object> foreign(new CORBA_Object);
  int lends = 0;
  service_->getStubScript = [&]() -> CORBA_Object* {
    ++lends;
    if (lends == 1) return nullptr;
    if (lends == 2) return foreign.in();
    return stub_.in();
  };
  EXPECT_EQ(7u, ping("ok"));
  EXPECT_EQ(2, service_->count("reValidate"));
  EXPECT_EQ(1, stub_->pings.load());
  const auto asserts = QUASTEL_NS::GetRecentAsserts();
  ASSERT_EQ(2u, asserts.size());
  for (const auto& a : asserts) {
    EXPECT_EQ("stub != NULL", a.expression);
    EXPECT_EQ("the stub object shouldn't be null", a.message);
  }
}

// The oneway postMessage retries after a transient failure as the two-way calls do: two posts, one
// revalidation.
TEST_F(RetryProxy, OnewayPostMessageRetriesLikeTheOthers) {
  int posts = 0;
  stub_->postScript = [&] {
    if (++posts == 1) throw CORBA_TRANSIENT("refused", 0, CORBA_COMPLETED_NO);
  };
  proxy_->postMessage(Text("m"), 3, Text("x"));
  EXPECT_EQ(2, stub_->posts.load());
  EXPECT_EQ(1, service_->count("reValidate"));
}

// getPpn, declared on a base interface, also makes one pulse and one stub borrow.
TEST_F(RetryProxy, InheritedOperationsGoThroughTheProxy) {
  CORBA_String_var ppn(proxy_->getPpn());
  EXPECT_STREQ("ppn", ppn.in());
  EXPECT_EQ(1, service_->count("pulse"));
  EXPECT_EQ(1, service_->count("getStub"));
}

// A service whose getSessionLock throws: the exception reaches the caller, and the reference the
// attempt took is given back, so the count ends where it began.
TEST_F(RetryProxy, SessionLockFailureGivesTheAttemptReferenceBack) {
  struct LockFails : ScriptedService {
    void getSessionLock() override { throw std::runtime_error("no lock"); }
  };
  CSmartRefCountPtr<LockFails> failing;
  failing.attach(new LockFails);
  OBObjVar<OVVSKServer_OVVSKProxy> proxy(
      new OVVSKServer_OVVSKProxy(CSmartRefCountPtr<IManagedService>(failing.get())));
  const int32_t refs = failing->getRefCount();
  ASFTypes_UTF8String* answer = nullptr;
  EXPECT_THROW(proxy->ping(Text("ok"), Text(""), Text(""), answer), std::runtime_error);
  EXPECT_EQ(refs, failing->getRefCount());
}

// Each proxy holds one count on the service. _narrow returns the same object with one more count,
// so the service count drops only when the last of the two is released.
TEST_F(RetryProxy, TheProxyOwnsOneServiceReferenceUntilItsLastRelease) {
  const int32_t before = service_->getRefCount();
  OBObjVar<OVVSKServer_OVVSKProxy> second(
      new OVVSKServer_OVVSKProxy(CSmartRefCountPtr<IManagedService>(service_.get())));
  EXPECT_EQ(before + 1, service_->getRefCount());
  // Narrowing yields the proxy itself, with one more count.
  OBObjVar<OVVSKServer_OVVSK> narrowed(OVVSKServer_OVVSK::_narrow(second.in()));
  EXPECT_EQ(static_cast<OVVSKServer_OVVSK*>(second.in()), narrowed.in());
  second = static_cast<OVVSKServer_OVVSKProxy*>(nullptr);
  EXPECT_EQ(before + 1, service_->getRefCount());
  narrowed = static_cast<OVVSKServer_OVVSK*>(nullptr);
  EXPECT_EQ(before, service_->getRefCount());
}

// A counted service that is not the framework's managed service.
class ForeignService : public IManagedService {
 public:
  // Overrides only the service name; it is an IManagedService but not a ManagedService.
  SWCharString getServiceName() const override { return u"foreign"; }
};

// A null pointer and a non-managed service each leave the proxy without a managed service, and it
// keeps no reference. The call raises two assertion reports and throws code 16 without writing the
// out pointer or pinging the stub.
TEST_F(RetryProxy, WithoutAManagedServiceTheProxyReportsAndFailsInsteadOfCallingThroughNull) {
  CSmartRefCountPtr<ForeignService> foreign;
  foreign.attach(new ForeignService);
  for (IManagedService* given :
       {static_cast<IManagedService*>(nullptr), static_cast<IManagedService*>(foreign.get())}) {
    QUASTEL_NS::ResetAssertLog();
    OBObjVar<OVVSKServer_OVVSKProxy> empty(
        new OVVSKServer_OVVSKProxy(CSmartRefCountPtr<IManagedService>(given)));
    EXPECT_FALSE(empty->hasManagedService());
    EXPECT_EQ(1, foreign->getRefCount());  // nothing kept, nothing leaked
    ASFTypes_UTF8String* answer = nullptr;
    try {
      empty->ping(Text("ok"), Text(""), Text(""), answer);
      ADD_FAILURE() << "no exception";
    } catch (const RendoFrameworkException& e) {
      EXPECT_EQ(16, e.getErrorCode());
      EXPECT_EQ("Failed to do the reconnection as service as marked as dead", e.getMessage());
    }
    EXPECT_EQ(nullptr, answer);
    const auto asserts = QUASTEL_NS::GetRecentAsserts();
    ASSERT_EQ(2u, asserts.size());
    EXPECT_EQ("m_managedSvc != (const RENDOLIBHELPER_NAMESPACE::ManagedService *) NULL",
              asserts[0].expression);
    EXPECT_EQ("The managed service pointer should not be null", asserts[0].message);
    EXPECT_EQ("m_pointer != NULL", asserts[1].expression);
    EXPECT_EQ("The pointer shouldn't be null", asserts[1].message);
  }
  EXPECT_EQ(0, stub_->pings.load());
}

// With tracing off, neither a recoverable retry nor an irrecoverable failure leaves a trace
// record.
TEST_F(RetryProxy, SwitchedOffTracerWritesNothing) {
  QUASTEL_NS::DisableTracing();
  service_->reValidateScript = [&] { service_->state = ManagedService::ACTIVE; };
  EXPECT_EQ(7u, ping("flaky"));
  EXPECT_THROW(ping("unknown"), RendoFrameworkException);
  EXPECT_TRUE(traces().empty());
}

}  // namespace
}  // namespace proxy_test
