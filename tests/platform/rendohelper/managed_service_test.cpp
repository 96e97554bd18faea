/*
 * Tests ManagedService through the service manager's lookup and through direct construction.
 * Scripted GIOP peers play each server: they accept one connection, read one request, and then
 * answer yes or no, raise a system exception, or close. Each test points in-process ServerRegistry
 * entries at those peers. Tests move the service between ACTIVE, FAILED, DEAD and SUSPENDED by
 * setting state or calling reValidate, pulse, suspend and resume, then check the bound server
 * index, what each peer received, and which RendoFrameworkException codes come out. SetUp and
 * TearDown clear the registry and restore the ORB settings, so no test sees another's entries or
 * timeout.
 */
#include "rendohelper/managed_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lqtools/log.h"
#include "norvex/except/system_exceptions.h"
#include "norvex/object/corba_orb.h"
#include "rendohelper/abstract_stub_helper.h"
#include "rendohelper/framework_exception.h"
#include "rendohelper/server_registry.h"
#include "rendohelper/service_manager.h"
#include "support/giop_script_peer.h"

namespace {

using giop_test::CdrWriter;
using giop_test::GiopScriptPeer;
using QUASTEL_NS::CSmartRefCountPtr;
using QUASTEL_NS::SWCharString;
using RENDO_NS::IManagedService;
using RENDO_NS::ManagedService;
using RENDO_NS::RendoFrameworkException;
using RENDO_NS::ServerRegistry;
using RENDO_NS::ServerSpec;

// Repository id that PeerStubHelper asks the server about in its remote _is_a; the many-thread
// test also builds its references with it.
constexpr const char* kInterface = "IDL:Test/Peer:1.0";

// Narrows like generated code does for a remote reference: one remote _is_a.
class PeerStubHelper : public RENDO_NS::AbstractStubHelper {
 public:
  // Returns null for a null reference or when the server answers no to the single _is_a. Nothing
  // here catches, so whatever the remote call throws leaves narrow. On success it returns a
  // duplicate, so the stub is a reference separate from obj.
  CORBA_Object* narrow(CORBA_Object*& obj) override {
    if (obj == nullptr || !obj->_OB_remoteIsA(kInterface)) return nullptr;
    return CORBA_Object::_duplicate(obj);
  }
  // Releases through OBRelease and then nulls the caller's pointer, so that pointer no longer
  // refers to the released stub.
  void releaseStub(CORBA_Object*& stub) override {
    OBRelease(stub);
    stub = nullptr;
  }
  bool narrowProbesServer() override { return true; }
};

// Takes any reference as it is, without asking its server.
class LocalStubHelper : public RENDO_NS::AbstractStubHelper {
 public:
  // Duplicates whatever it gets without contacting a server, so the many-thread test can bind
  // references to ports where no peer is started.
  CORBA_Object* narrow(CORBA_Object*& obj) override { return CORBA_Object::_duplicate(obj); }
  void releaseStub(CORBA_Object*& stub) override {
    OBRelease(stub);
    stub = nullptr;
  }
  bool narrowProbesServer() override { return true; }
};

// Releases the stub, then throws: a service's helper is another component's
// code.
class ThrowingReleaseHelper : public PeerStubHelper {
 public:
  // The base release runs before the throw, so the stub is let go first; the destructor test then
  // looks for this message in the log.
  void releaseStub(CORBA_Object*& stub) override {
    PeerStubHelper::releaseStub(stub);
    throw std::runtime_error("helper broke while releasing");
  }
};

class ThrowingReleaseFactory : public IManagedService::IHelperFactory {
 public:
  // Each call to create makes a new ThrowingReleaseHelper.
  IManagedService::IStubHelper* create() override { return new ThrowingReleaseHelper; }
};

class PeerHelperFactory : public IManagedService::IHelperFactory {
 public:
  // With makesHelper false, create returns null, which lets a test see what lookup does without a
  // helper.
  explicit PeerHelperFactory(bool makesHelper = true) : makesHelper_(makesHelper) {}
  IManagedService::IStubHelper* create() override { return makesHelper_ ? new PeerStubHelper : nullptr; }

 private:
  bool makesHelper_;
};

// Peer scripts: one probe answered yes or no, refused by a system exception,
// or cut off (the connection closes under the request).
std::vector<GiopScriptPeer::Step> Answers(bool isA) {
  // The reply status 0 is a normal GIOP reply, and its body is the boolean answer to _is_a.
  return {GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
          GiopScriptPeer::reply(0, [isA](CdrWriter& w) { w.boolean(isA); })};
}
// Reply status 2 is a GIOP system exception. Its body is the repository id, minor code 0 and
// completion status 1, which is COMPLETED_NO in the CORBA enum. That makes OBJECT_NOT_EXIST here
// recoverable, so revalidation goes on to the next reference.
std::vector<GiopScriptPeer::Step> Raises(const std::string& repId) {
  return {GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
          GiopScriptPeer::reply(2, [repId](CdrWriter& w) { w.string(repId).ulong(0).ulong(1); })};
}
// The connection closes after the request is read, so the probe gets no reply; the failover test
// expects COMM_FAILURE from this.
std::vector<GiopScriptPeer::Step> Hangs() {
  return {GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
          GiopScriptPeer::closeConnection()};
}

// Each test starts with an empty in-process registry and a bounded call timeout. The previous ORB
// settings are saved and put back, so the change does not reach other tests.
class ManagedServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerRegistry::clearServers();
    // A safety net only: no test waits for a timeout.
    OBOrbSettings settings = CORBA_ORB::settings();
    savedSettings_ = settings;
    settings.callTimeoutMs = 10000;
    CORBA_ORB::settings(settings);
  }
  void TearDown() override {
    ServerRegistry::clearServers();
    CORBA_ORB::settings(savedSettings_);
  }

  // Builds a ServerSpec naming the server to look up, with failover on unless a caller turns it
  // off.
  static CSmartRefCountPtr<ServerSpec> Spec(const char16_t* serverName, bool failover = true) {
    CSmartRefCountPtr<ServerSpec> spec;
    spec.attach(new ServerSpec(u"", u"orvikserver", serverName, failover));
    return spec;
  }

  // The report client's lookup, on server "cms01".
  static CSmartRefCountPtr<ManagedService> Lookup(bool failover = true) {
    // The factory lives only for this call. The downcast lets tests read state and
    // boundServerIndex; a null service, or one of another type, gives a null pointer.
    PeerHelperFactory factory;
    CSmartRefCountPtr<IManagedService> service;
    RENDO_NS::ServiceMgrFactory::getServiceMgr()->lookup(service, IManagedService::LB_ID, u"OVVSK",
                                                         Spec(u"cms01", failover), u"user-uri",
                                                         u"secret-token", &factory);
    return CSmartRefCountPtr<ManagedService>(dynamic_cast<ManagedService*>(service.get()));
  }

  // Runs call and returns the RendoFrameworkException it throws. If nothing is thrown, the test is
  // marked failed and an INVALID_LOOKUP placeholder is returned so the caller's checks still run.
  // Exceptions of other types pass straight through.
  template <class Call>
  static RendoFrameworkException Catch(Call call) {
    try {
      call();
    } catch (const RendoFrameworkException& e) {
      return e;
    }
    ADD_FAILURE() << "no framework exception";
    return RendoFrameworkException(RendoFrameworkException::INVALID_LOOKUP, "none", 0);
  }

  OBOrbSettings savedSettings_;
};

using ExceptionMaker = std::function<std::unique_ptr<CORBA_SystemException>(CORBA_CompletionStatus)>;

TEST_F(ManagedServiceTest, OnlyUncompletedTransientCommFailureAndObjectNotExistAreRecoverable) {
  std::vector<std::pair<std::string, ExceptionMaker>> kinds;
// The X-macro expands once per listed system exception. It pairs the name as text with a maker of
// that class at a given completion status; the expected value is decided by comparing against that
// name text.
#define RENDO_TEST_KIND(NAME)                                                                        \
  kinds.emplace_back(#NAME, [](CORBA_CompletionStatus c) -> std::unique_ptr<CORBA_SystemException> { \
    return std::make_unique<CORBA_##NAME>("", 0, c);                                                 \
  });
  NORVEX_SYSTEM_EXCEPTIONS(RENDO_TEST_KIND)
#undef RENDO_TEST_KIND

  CSmartRefCountPtr<IManagedService::IStubHelper> helper;
  helper.attach(new PeerStubHelper);
  CSmartRefCountPtr<ManagedService> withHelper;
  withHelper.attach(new ManagedService(u"OVVSK", Spec(u"cms01"), helper));
  CSmartRefCountPtr<ManagedService> withoutHelper;
  // With no spec and no helper, isRecoverable must decide from the exception alone, and the answer
  // must match the service that has both.
  withoutHelper.attach(new ManagedService(u"OVVSK", nullptr, nullptr));

  // Every listed exception is tried in all three completion statuses. Only TRANSIENT, COMM_FAILURE
  // or OBJECT_NOT_EXIST with COMPLETED_NO counts as recoverable; for example, TRANSIENT with
  // COMPLETED_MAYBE does not.
  for (const auto& [name, make] : kinds) {
    for (CORBA_CompletionStatus status : {CORBA_COMPLETED_YES, CORBA_COMPLETED_NO, CORBA_COMPLETED_MAYBE}) {
      std::unique_ptr<CORBA_SystemException> e = make(status);
      const bool expected = status == CORBA_COMPLETED_NO &&
                            (name == "TRANSIENT" || name == "COMM_FAILURE" || name == "OBJECT_NOT_EXIST");
      EXPECT_EQ(withHelper->isRecoverable(*e), expected) << name << " completed " << status;
      EXPECT_EQ(withoutHelper->isRecoverable(*e), expected) << name << " completed " << status;
    }
  }
}

TEST_F(ManagedServiceTest, LookupRejectsWhatItCannotUseAndNeverNamesTheServerOrToken) {
  lqtools::test::LogCapture log;
  auto manager = RENDO_NS::ServiceMgrFactory::getServiceMgr();
  PeerHelperFactory factory;
  CSmartRefCountPtr<IManagedService> service;

  // The server name is the logon token up to its '@': it may be the whole token.
  const RendoFrameworkException unknown = Catch([&] {
    manager->lookup(service, IManagedService::LB_ID, u"OVVSK", Spec(u"secret-token"), u"user-uri",
                    u"secret-token", &factory);
  });
  EXPECT_EQ(unknown.getErrorCode(), RendoFrameworkException::SERVER_NOT_FOUND);
  EXPECT_EQ(unknown.getResourceId(), RendoFrameworkException::RES_SERVER_NOT_FOUND);
  // Searching the message for "secret" covers both the server name and the token, since in this
  // call both contain it.
  EXPECT_EQ(unknown.toString().find(SWCharString(u"secret")), SWCharString::npos);
  EXPECT_TRUE(service.isNull());

  EXPECT_EQ(Catch([&] {
              // Any id other than LB_ID is an invalid lookup. So are a null factory and a null
              // spec below, each checked on its own.
              manager->lookup(service, IManagedService::LB_ID + 1, u"OVVSK", Spec(u"cms01"), u"", u"",
                              &factory);
            }).getErrorCode(),
            RendoFrameworkException::INVALID_LOOKUP);
  EXPECT_EQ(Catch([&] {
              manager->lookup(service, IManagedService::LB_ID, u"OVVSK", Spec(u"cms01"), u"", u"", nullptr);
            }).getErrorCode(),
            RendoFrameworkException::INVALID_LOOKUP);
  EXPECT_EQ(Catch([&] {
              manager->lookup(service, IManagedService::LB_ID, u"OVVSK", nullptr, u"", u"", &factory);
            }).getErrorCode(),
            RendoFrameworkException::INVALID_LOOKUP);

  // A factory that makes no helper gives no service, and no exception.
  PeerHelperFactory barren(false);
  manager->lookup(service, IManagedService::LB_ID, u"OVVSK", Spec(u"cms01"), u"", u"", &barren);
  EXPECT_TRUE(service.isNull());

  // Covers every record from all five lookups in this test, the failing ones included.
  for (const lqtools::LogRecord& record : log.records()) {
    EXPECT_EQ(record.text.find("secret"), std::string::npos) << record.text;
  }
}

// The first reference closes under the probe and the second answers yes. Lookup therefore binds
// index 1, and the live peer sees exactly one request, the _is_a.
TEST_F(ManagedServiceTest, LookupSkipsADeadServerAndBindsTheNextLiveOne) {
  GiopScriptPeer dead;
  GiopScriptPeer live;
  dead.run(Hangs());
  live.run(Answers(true));
  ASSERT_TRUE(ServerRegistry::setServer("cms01", {dead.ior(), live.ior()}));

  CSmartRefCountPtr<ManagedService> service = Lookup();
  ASSERT_TRUE(service);
  EXPECT_EQ(service->state.load(), ManagedService::ACTIVE);
  EXPECT_EQ(service->boundServerIndex(), 1);
  EXPECT_EQ(service->getServiceName(), u"OVVSK");
  // checkState and getStub are read under the session lock, as the callers in the many-thread test
  // do.
  service->getSessionLock();
  EXPECT_TRUE(service->checkState());
  EXPECT_NE(service->getStub(), nullptr);
  service->releaseSessionLock();
  EXPECT_EQ(dead.finish(), "");
  EXPECT_EQ(live.finish(), "");
  ASSERT_EQ(live.requests().size(), 1u);
  EXPECT_EQ(live.requests()[0].operation, "_is_a");
}

// The service's destructor hands its stub back to the helper; what the helper
// throws there is logged with its reason instead of ending the process.
TEST_F(ManagedServiceTest, AHelperThatThrowsWhileReleasingIsLoggedWhenTheServiceGoes) {
  GiopScriptPeer live;
  live.run(Answers(true));
  ASSERT_TRUE(ServerRegistry::setServer("cms01", {live.ior()}));
  lqtools::test::LogCapture capture;
  {
    ThrowingReleaseFactory factory;
    CSmartRefCountPtr<IManagedService> service;
    RENDO_NS::ServiceMgrFactory::getServiceMgr()->lookup(service, IManagedService::LB_ID, u"OVVSK", Spec(u"cms01"),
                                                         u"user-uri", u"secret-token", &factory);
    ASSERT_TRUE(service);
  }
  EXPECT_EQ(live.finish(), "");
  bool logged = false;
  for (const lqtools::LogRecord& record : capture.records()) {
    logged = logged || record.text.find("helper broke while releasing") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

// With failover off, the first reference's COMM_FAILURE ends the lookup with NO_LIVE_SERVER, and
// the second peer is never connected to.
TEST_F(ManagedServiceTest, WithoutFailoverOnlyTheFirstReferenceIsTried) {
  GiopScriptPeer dead;
  GiopScriptPeer unused;
  dead.run(Hangs());
  ASSERT_TRUE(ServerRegistry::setServer("cms01", {dead.ior(), unused.ior()}));

  const RendoFrameworkException e = Catch([] { Lookup(false); });
  EXPECT_EQ(e.getErrorCode(), RendoFrameworkException::NO_LIVE_SERVER);
  EXPECT_STREQ(e.getCorbaExceptionId(), "IDL:omg.org/CORBA/COMM_FAILURE:1.0");
  EXPECT_EQ(dead.finish(), "");
  EXPECT_EQ(unused.connections(), 0);
}

TEST_F(ManagedServiceTest, ReValidateMovesToTheNextServerWhenTheBoundOneDies) {
  // The first peer is held on the heap so reset can destroy it between steps.
  auto first = std::make_unique<GiopScriptPeer>();
  GiopScriptPeer second;
  first->run(Answers(true));
  second.run(Answers(true));
  ASSERT_TRUE(ServerRegistry::setServer("cms01", {first->ior(), second.ior()}));

  CSmartRefCountPtr<ManagedService> service = Lookup();
  ASSERT_TRUE(service);
  EXPECT_EQ(service->boundServerIndex(), 0);
  EXPECT_EQ(first->finish(), "");
  first.reset();  // the first server dies; a call through it failed recoverably
  service->state = ManagedService::FAILED;

  // Index 0's peer is gone, so the service binds index 1, and the second peer records its one
  // probe.
  service->reValidate();
  EXPECT_EQ(service->state.load(), ManagedService::ACTIVE);
  EXPECT_EQ(service->boundServerIndex(), 1);
  EXPECT_EQ(second.finish(), "");
  EXPECT_EQ(second.requests().size(), 1u);

  // Once another caller has revalidated, a late one finds the service usable
  // and probes nothing.
  service->reValidate();
  EXPECT_EQ(second.requests().size(), 1u);
  EXPECT_EQ(service->boundServerIndex(), 1);
}

TEST_F(ManagedServiceTest, NoLiveServerMakesTheServiceDeadUntilAPulseGivesItAnotherTry) {
  GiopScriptPeer bound;
  bound.run(Answers(true));
  ASSERT_TRUE(ServerRegistry::setServer("cms01", {bound.ior()}));
  CSmartRefCountPtr<ManagedService> service = Lookup();
  ASSERT_TRUE(service);
  EXPECT_EQ(bound.finish(), "");

  // The servers are replaced by one that refuses and one of another interface.
  GiopScriptPeer refuses;
  GiopScriptPeer other;
  // The refusal is OBJECT_NOT_EXIST with COMPLETED_NO, which is recoverable, so revalidation goes
  // on to the second reference. That one answers false, leaving no server to bind.
  refuses.run(Raises("IDL:omg.org/CORBA/OBJECT_NOT_EXIST:1.0"));
  other.run(Answers(false));
  ASSERT_TRUE(ServerRegistry::setServer("cms01", {refuses.ior(), other.ior()}));
  service->state = ManagedService::FAILED;
  const RendoFrameworkException none = Catch([&] { service->reValidate(); });
  EXPECT_EQ(none.getErrorCode(), RendoFrameworkException::NO_LIVE_SERVER);
  // The exception carries the id from the refusing server, even though the last server tried
  // answered no rather than raising.
  EXPECT_STREQ(none.getCorbaExceptionId(), "IDL:omg.org/CORBA/OBJECT_NOT_EXIST:1.0");
  // The service name is the last parameter of the exception.
  EXPECT_EQ(none.getParameters().back(), u"OVVSK");
  EXPECT_EQ(service->state.load(), ManagedService::DEAD);
  // A DEAD service answers false from checkState and hands out no stub.
  service->getSessionLock();
  EXPECT_FALSE(service->checkState());
  EXPECT_EQ(service->getStub(), nullptr);
  service->releaseSessionLock();
  EXPECT_EQ(refuses.finish(), "");
  EXPECT_EQ(other.finish(), "");

  // A new call revives it; a server that answers again takes it back.
  GiopScriptPeer back;
  back.run(Answers(true));
  ASSERT_TRUE(ServerRegistry::setServer("cms01", {back.ior()}));
  // pulse moves DEAD back to FAILED. Only the reValidate after it probes the new server and makes
  // the service ACTIVE.
  service->pulse();
  EXPECT_EQ(service->state.load(), ManagedService::FAILED);
  service->reValidate();
  EXPECT_EQ(service->state.load(), ManagedService::ACTIVE);
  EXPECT_EQ(back.finish(), "");

  // A server the registry no longer knows ends it as well.
  ServerRegistry::removeServer("cms01");
  // reValidate acts only on a FAILED service here, so the state is set first; a missing registry
  // entry then gives SERVER_NOT_FOUND and DEAD.
  service->state = ManagedService::FAILED;
  EXPECT_EQ(Catch([&] { service->reValidate(); }).getErrorCode(), RendoFrameworkException::SERVER_NOT_FOUND);
  EXPECT_EQ(service->state.load(), ManagedService::DEAD);
}

// cms01 is not registered, so any revalidation that ran would throw SERVER_NOT_FOUND. While the
// service is suspended, pulse and reValidate throw nothing and leave the state alone.
TEST_F(ManagedServiceTest, ASuspendedServiceIsNotRevalidatedUntilResumed) {
  CSmartRefCountPtr<IManagedService::IStubHelper> helper;
  helper.attach(new PeerStubHelper);
  CSmartRefCountPtr<ManagedService> service;
  service.attach(new ManagedService(u"OVVSK", Spec(u"cms01"), helper));  // cms01 is not registered

  service->suspend();
  service->pulse();
  service->reValidate();
  EXPECT_EQ(service->state.load(), ManagedService::SUSPENDED);

  // resume leaves the service FAILED rather than ACTIVE, so the next reValidate does the lookup
  // and, finding no server, marks it DEAD.
  service->resume();
  EXPECT_EQ(service->state.load(), ManagedService::FAILED);
  EXPECT_EQ(Catch([&] { service->reValidate(); }).getErrorCode(), RendoFrameworkException::SERVER_NOT_FOUND);
  EXPECT_EQ(service->state.load(), ManagedService::DEAD);
}

// Eight threads of 200 attempts each share one service. No peer listens on ports 1001 to 1003, but
// LocalStubHelper never contacts them, so each revalidation can bind, and the service must end
// ACTIVE.
TEST_F(ManagedServiceTest, CallersAndRevalidationsOnManyThreadsShareOneService) {
  std::vector<std::string> references;
  for (uint16_t port : {1001, 1002, 1003}) {
    giop_test::ProfileSpec profile;
    profile.port = port;
    references.push_back(giop_test::IorString(kInterface, {profile}));
  }
  ASSERT_TRUE(ServerRegistry::setServer("cms01", references));
  CSmartRefCountPtr<IManagedService::IStubHelper> helper;
  helper.attach(new LocalStubHelper);
  CSmartRefCountPtr<ManagedService> service;
  service.attach(new ManagedService(u"OVVSK", Spec(u"cms01"), helper));

  // Each caller makes attempts the way the retry proxy does; some fail, and
  // the stub is replaced while other callers hold it under the session lock.
  std::vector<std::thread> callers;
  for (int t = 0; t < 8; ++t) {
    callers.emplace_back([&service, t] {
      for (int i = 0; i < 200; ++i) {
        service->pulse();
        service->getSessionLock();
        if (service->checkState()) {
          // The stub is a duplicated plain reference that was never narrowed, so it reports the
          // generic Object repository id rather than kInterface.
          EXPECT_STREQ(service->getStub()->_OB_repositoryId(), "IDL:omg.org/CORBA/Object:1.0");
          // About one attempt in seven fails. For example, thread 3 marks the service failed at i
          // = 4, 11, 18 and so on.
          if ((i + t) % 7 == 0) service->state = ManagedService::FAILED;
        }
        service->releaseSessionLock();
        // State is read outside the session lock, so several threads may call reValidate for one
        // failure; a late call must find the service usable.
        if (service->state.load() != ManagedService::ACTIVE) service->reValidate();
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(service->state.load(), ManagedService::ACTIVE);
}

// Injected exceptions come out one per trigger, in the order they were injected. A trigger with
// nothing left, or with nothing injected yet, returns normally.
TEST_F(ManagedServiceTest, TriggerTestExceptionsThrowsEachInjectedExceptionOnce) {
  CSmartRefCountPtr<ManagedService> service;
  service.attach(new ManagedService(u"OVVSK", nullptr, nullptr));
  service->triggerTestExceptions();  // nothing injected
  service->injectTestException(CORBA_TRANSIENT("injected", 3, CORBA_COMPLETED_NO));
  service->injectTestException(CORBA_NO_PERMISSION("injected", 4, CORBA_COMPLETED_YES));
  EXPECT_THROW(service->triggerTestExceptions(), CORBA_TRANSIENT);
  EXPECT_THROW(service->triggerTestExceptions(), CORBA_NO_PERMISSION);
  service->triggerTestExceptions();
}

}  // namespace
