// The report client object: its token, finding the server through the
// client framework, opening and closing the server instance, copies, and the
// one-step first binding. The server is an in-process object behind the real
// retry proxy; the service manager records what the client asks it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LQCorbaGen/OVVSKServer_proxy.h"
#include "lqtools/log.h"
#include "report/ovvelisca.h"
#include "report_client_fakes.h"

namespace report_client_test {
namespace {

using QUASTEL_NS::CSmartRefCountPtr;
using RENDO_NS::IManagedService;

// The token is inserted exactly as given, with no escaping. Tests use it only for tokens without
// XML special characters, to predict what the server records.
std::string UserInfo(const std::string& token) { return "<USERINFO ORVIKSESSIONID=\"" + token + "\"/>"; }

// SetUp makes one in-process server, wraps it in a service that every lookup returns, and installs
// a framework session whose user and token differ from any client token. TearDown removes that
// session so it does not carry over into later tests.
class ReportClient : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = new LocalReportServer;
    service_.attach(new LocalService(server_.in()));
    // Tests replace this callback to script failing or foreign lookups.
    manager_->answer = [this] { return CSmartRefCountPtr<IManagedService>(service_.get()); };
    CSmartRefCountPtr<RENDO_NS::ServerSession> session;
    session.attach(new RENDO_NS::ServerSession(u"uri:framework-user", u"framework-token"));
    RENDO_NS::SessionManager::setServerSession(session);
  }
  void TearDown() override { RENDO_NS::SessionManager::setServerSession({}); }

  InstalledServiceMgr manager_;
  OBObjVar<LocalReportServer> server_;
  CSmartRefCountPtr<LocalService> service_;
};

TEST_F(ReportClient, TheFirstNeedLooksTheServiceUpWithTheFrameworkSessionAndWrapsItInTheProxy) {
  OVVelisca client("cms.example:6400@token-part");
  // Counted around the first two GetServer calls. Only one lookup happens, so both
  // framework-session reads come from the first binding.
  const uint64_t sessionRequests = RENDO_NS::SessionManager::serverSessionRequests();
  OBObjVar<OVVSKServer_OVVSK>& held = client.GetServer();
  EXPECT_NE(nullptr, dynamic_cast<OVVSKServer_OVVSKProxy*>(held.in()));
  EXPECT_EQ(&held, &client.GetServer());  // the same holder, no second lookup
  EXPECT_EQ(2u, RENDO_NS::SessionManager::serverSessionRequests() - sessionRequests);

  const std::vector<Lookup> lookups = manager_->lookups();
  ASSERT_EQ(1u, lookups.size());
  EXPECT_EQ(IManagedService::LB_ID, lookups[0].kind);
  EXPECT_EQ(u"OVVSK", lookups[0].serviceName);
  EXPECT_EQ(u"", lookups[0].clusterName);
  EXPECT_EQ(u"orvikserver", lookups[0].serverKind);
  // The part of the client token before its '@'.
  EXPECT_EQ(u"cms.example:6400", lookups[0].serverName);
  EXPECT_TRUE(lookups[0].failover);
  EXPECT_EQ(u"uri:framework-user", lookups[0].userURI);
  EXPECT_EQ(u"framework-token", lookups[0].logonToken);  // the framework's, not the client's
  EXPECT_TRUE(lookups[0].factoryMakesReportServerHelpers);
}

// CreatePromptXml appends to `out`, keeping "<PROMPTDICT>", and escapes '&' in the answer. A
// question that is not in the prompts gives -1. CreateSecuredFilter empties the text it is given.
// The negative sort argument is checked only through the "desc" SORT element it yields.
TEST_F(ReportClient, TheRequestBuildersAreMembersThatNeverReachTheServer) {
  OVVelisca client("cms.example:6400@token-part");
  zq_utf8string prompts(R"(<PROMPTS><PROMPT QUESTION="Which year?" PID="P2" RESPONSE="list"/></PROMPTS>)");
  zq_utf8string out("<PROMPTDICT>");
  EXPECT_EQ(client.CreatePromptXml("Which year?", prompts, "2024 & 2025", out), 0);
  EXPECT_EQ(out.str(),
            R"(<PROMPTDICT><PROMPT PID="P2" RESPONSE="list" PERSISTENT="" CONSTRAINED="" TYPE="">)"
            R"(<QUESTION>Which year?</QUESTION><DEFAULT/><CURRENTCHOICE><VALUE>2024 &amp; 2025</VALUE>)"
            R"(</CURRENTCHOICE></PROMPT>)");
  EXPECT_EQ(client.CreatePromptXml("Which month?", prompts, "May", out), -1);

  zq_utf8string text("old");
  EXPECT_EQ(client.CreateSecuredFilter(0, "x", text), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(client.CreateDocMedia(text), 0);
  EXPECT_EQ(text.str(), R"(<MEDIA><PROPERTY NAME="output.selected">xml</PROPERTY>)"
                        R"(<PROPERTY NAME="output.dpi">96</PROPERTY></MEDIA>)");
  EXPECT_EQ(client.CreatePropertiesForDoc("Ann", "N", "D", "2024-01-02", "T", false, text), 0);
  EXPECT_NE(text.str().find(R"(<DOCUMENTOPTION NAME="refreshonopen" ACTIVE="FALSE"></DOCUMENTOPTION>)"),
            std::string::npos)
      << text;
  EXPECT_EQ(client.CreateQuerySpec({26, 255}, {}, 0, "", "0", text), 0);
  EXPECT_NE(text.str().find("DO1a"), std::string::npos) << text;
  EXPECT_EQ(client.CreateReportSpec({5, 9, 5}, -5, text), 0);
  EXPECT_NE(text.str().find(R"(<SORT SIGN="desc" EXPR="f301$a3" />)"), std::string::npos) << text;
  EXPECT_TRUE(manager_->lookups().empty()) << "building a text looks no server up";
}

TEST_F(ReportClient, TheServerNameIsTheTokenUpToItsFirstAtSign) {
  struct Case {
    std::string token;
    std::u16string serverName;
  };
  // A token with no '@' is the whole server name. A leading '@' gives an empty name, and only the
  // first '@' splits. UTF-8 bytes are read as UTF-16, so "gr\xc3\xbc\xc3\x9f" becomes "grüß". The
  // 300-'n' token is cut to 255 bytes before the split, so no '@' is left and the name is those
  // 255 'n's.
  const std::vector<Case> cases = {
      {"no-at-sign", u"no-at-sign"},
      {"@leading", u""},
      {"a@b@c", u"a"},
      {"gr\xc3\xbc\xc3\x9f@x", u"gr\u00fc\u00df"},
      {std::string(300, 'n') + "@late", std::u16string(255, u'n')},  // taken from the kept 255 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    OVVelisca client(c.token.c_str());
    client.GetServer();
    ASSERT_FALSE(manager_->lookups().empty());
    // The manager keeps every lookup across the loop, so the newest one is the last entry.
    EXPECT_EQ(c.serverName, manager_->lookups().back().serverName);
  }
}

TEST_F(ReportClient, ALongTokenIsCutTo255BytesAndTheCutIsLoggedWithoutTheToken) {
  // 5 + 295 = 300 bytes, over the 255 kept. The check for "sss" shows the log record does not
  // quote the token's tail.
  const std::string token = "host@" + std::string(295, 's');
  lqtools::test::LogCapture log;
  OVVelisca client(token.c_str());
  const auto records = log.records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ("OVVelisca::OVVelisca", records[0].caption);
  EXPECT_EQ(std::string::npos, records[0].text.find("sss"));

  // The kept token is what the server instance is opened with.
  lqtools::test::LogCapture quiet;
  // Exactly 255 bytes needs no cut and logs nothing. A null token opens the instance with an empty
  // session id.
  OVVelisca exact(std::string(255, 'e').c_str());
  OVVelisca none(nullptr);
  zq_utf8string err;
  for (OVVelisca* c : {&client, &exact, &none}) EXPECT_EQ(0, c->InitInstance(err));
  EXPECT_EQ((std::vector<std::string>{"initInstance " + UserInfo(token.substr(0, 255)),
                                      "initInstance " + UserInfo(std::string(255, 'e')),
                                      "initInstance " + UserInfo("")}),
            server_->calls());
  EXPECT_TRUE(quiet.records().empty());
}

// '&', '"' and '<' in the token reach the server as &amp;, &quot; and &lt;. On success err is
// emptied. A nonzero status gives -1 and err holds the answer text.
TEST_F(ReportClient, InitInstanceSendsTheEscapedTokenAndAnswersByStatus) {
  OVVelisca client("srv@a&b\"c<d");
  zq_utf8string err = "left over";
  server_->initAnswer = {0, "<OK/>"};
  EXPECT_EQ(0, client.InitInstance(err));
  EXPECT_EQ("", err);
  EXPECT_EQ("initInstance <USERINFO ORVIKSESSIONID=\"srv@a&amp;b&quot;c&lt;d\"/>", server_->calls().at(0));

  server_->initAnswer = {5, "<ERROR>refused</ERROR>"};
  EXPECT_EQ(-1, client.InitInstance(err));
  EXPECT_EQ("<ERROR>refused</ERROR>", err);

  // err still ends empty even though it held "left over" before the call.
  server_->initAnswer = {1, ""};  // a failure with an empty answer gives an empty text
  err = "left over";
  EXPECT_EQ(-1, client.InitInstance(err));
  EXPECT_EQ("", err);
}

// A client that never looked its server up closes with 0 and an empty err, without any lookup or
// server call. Once bound, each close sends an empty session key, and status 3 gives -1 with the
// answer in err.
TEST_F(ReportClient, CloseInstanceSendsAnEmptySessionKeyOnlyWhenTheServerWasReached) {
  OVVelisca unused("srv@t");
  zq_utf8string err = "left over";
  EXPECT_EQ(0, unused.CloseInstance(err));
  EXPECT_EQ("", err);
  EXPECT_TRUE(manager_->lookups().empty());  // no lookup for it
  EXPECT_TRUE(server_->calls().empty());

  OVVelisca client("srv@t");
  EXPECT_EQ(0, client.InitInstance(err));
  EXPECT_EQ(0, client.CloseInstance(err));
  server_->closeAnswer = {3, "not open"};
  EXPECT_EQ(-1, client.CloseInstance(err));
  EXPECT_EQ("not open", err);
  EXPECT_EQ((std::vector<std::string>{"initInstance <USERINFO ORVIKSESSIONID=\"srv@t\"/>", "closeInstance ",
                                      "closeInstance "}),
            server_->calls());
}

// The first lookup's framework exception passes out of InitInstance. The second lookup finds no
// service and throws the text "no VSK available". The client stays unbound, so CloseInstance looks
// nothing up; the count of 3 shows that only the last InitInstance made the third lookup.
TEST_F(ReportClient, AFailedLookupLeavesTheClientUnboundAndTheNextCallLooksUpAgain) {
  int lookups = 0;
  manager_->answer = [&]() -> CSmartRefCountPtr<IManagedService> {
    if (++lookups == 1) {
      throw RENDO_NS::RendoFrameworkException(RENDO_NS::RendoFrameworkException::NO_LIVE_SERVER,
                                              "No live server", 61315);
    }
    if (lookups == 2) return {};  // no service
    return CSmartRefCountPtr<IManagedService>(service_.get());
  };
  OVVelisca client("srv@t");
  zq_utf8string err;
  EXPECT_THROW(client.InitInstance(err), RENDO_NS::RendoFrameworkException);
  try {
    client.InitInstance(err);
    ADD_FAILURE() << "no exception";
  } catch (const char* text) {
    EXPECT_STREQ("no VSK available", text);
  }
  EXPECT_EQ(0, client.CloseInstance(err));  // still unbound: nothing to close
  EXPECT_EQ(0, client.InitInstance(err));
  EXPECT_EQ(3, lookups);
}

// The service has the right name but is not the kind the client can use, so GetServer throws "no
// VSK available". Asserts are turned off only around that call. The final reference count of 1
// shows the client kept no reference to the service.
TEST_F(ReportClient, AServiceThatIsNotAManagedServiceMakesNoServer) {
  struct Foreign : IManagedService {
    QUASTEL_NS::SWCharString getServiceName() const override { return u"OVVSK"; }
  };
  CSmartRefCountPtr<Foreign> foreign;
  foreign.attach(new Foreign);
  manager_->answer = [&] { return CSmartRefCountPtr<IManagedService>(foreign.get()); };
  QUASTEL_NS::SetShouldAssert(false);
  OVVelisca client("srv@t");
  try {
    client.GetServer();
    ADD_FAILURE() << "no exception";
  } catch (const char* text) {
    EXPECT_STREQ("no VSK available", text);
  }
  QUASTEL_NS::SetShouldAssert(true);
  EXPECT_EQ(1, foreign->getRefCount());
}

// Copies and assignments share one proxy and add a reference to it instead of looking the server
// up again. Assignment also copies the token. The proxy outlives whichever holder ends first.
// Reassigning the last holder from an unbound client drops the last reference, which frees the
// proxy and returns the service's count to where it started.
TEST_F(ReportClient, CopiesShareTheServerObjectAndOutliveEachOther) {
  const int32_t serviceRefs = service_->getRefCount();
  auto first = std::make_unique<OVVelisca>("srv@first");
  OVVSKServer_OVVSK* proxy = first->GetServer().in();
  EXPECT_EQ(serviceRefs + 1, service_->getRefCount());  // the proxy's own reference

  {
    OVVelisca copy(*first);
    EXPECT_EQ(proxy, copy.GetServer().in());
    EXPECT_EQ(2, proxy->_OB_getRef());
  }
  zq_utf8string err;
  EXPECT_EQ(0, first->InitInstance(err));  // the copy's end left the first usable

  OVVelisca other("srv@other");
  other = *first;
  EXPECT_EQ(proxy, other.GetServer().in());
  EXPECT_EQ(0, other.InitInstance(err));  // with the token it copied
  other = *first;                         // the same object: nothing changes
  EXPECT_EQ(2, proxy->_OB_getRef());
  EXPECT_EQ(1u, manager_->lookups().size());  // `other` never looked up

  first.reset();
  EXPECT_EQ(1, proxy->_OB_getRef());
  // The last server call was `other`'s InitInstance, made with the token copied from `first`.
  EXPECT_EQ(UserInfo("srv@first"), server_->calls().back().substr(std::strlen("initInstance ")));
  other = OVVelisca("srv@unbound");
  EXPECT_EQ(serviceRefs, service_->getRefCount());  // the last release freed the proxy and its service
}

// Each thread waits until all eight are running, so the GetServer calls overlap. They still
// produce one lookup, and every thread sees the same proxy.
TEST_F(ReportClient, ManyThreadsBindingOneClientMakeOneLookupAndOneProxy) {
  OVVelisca client("srv@t");
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<OVVSKServer_OVVSK*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      seen[i] = client.GetServer().in();
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(1u, manager_->lookups().size());
  for (OVVSKServer_OVVSK* s : seen) EXPECT_EQ(seen[0], s);
}

TEST_F(ReportClient, NoLogRecordCarriesTheLogonToken) {
  // "SECRET" falls inside the 255 bytes that are kept. The failing open and close below log their
  // answers, and no record text or caption may include it.
  const std::string secret = "srv@SECRET-TOKEN-" + std::string(300, 'z');
  lqtools::test::LogCapture log;
  OVVelisca client(secret.c_str());
  zq_utf8string err;
  server_->initAnswer = {4, "refused"};
  EXPECT_EQ(-1, client.InitInstance(err));
  server_->closeAnswer = {4, "refused"};
  EXPECT_EQ(-1, client.CloseInstance(err));
  for (const auto& record : log.records()) {
    EXPECT_EQ(std::string::npos, record.text.find("SECRET")) << record.text;
    EXPECT_EQ(std::string::npos, record.caption.find("SECRET")) << record.caption;
  }
}

}  // namespace
}  // namespace report_client_test
