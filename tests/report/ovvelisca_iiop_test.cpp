// The report client end to end over real IIOP: the client finds its server
// through the client framework (the server registry set here), opens the
// server instance, calls through the retry proxy, fails over to a second
// report peer when the first one dies, and ends in the framework's exception
// when no server can serve it. The report peers are omniORB processes; the
// tests skip where omniORB was not found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LQCorbaGen/OVVSKServer_proxy.h"
#include "rendohelper/rendohelper.h"
#include "report/ovvelisca.h"
#include "support/report_peer_fixture.h"

namespace report_client_test {
namespace {

using QUASTEL_NS::CSmartRefCountPtr;
using RENDO_NS::ManagedService;
using RENDO_NS::RendoFrameworkException;
using RENDO_NS::ServerRegistry;
using tessaran_test::ReportPeer;
using tessaran_test::ReportPeerOptions;

constexpr const char* kServerName = "vsk-e2e";

ReportPeerOptions Script(const std::string& script) {
  ReportPeerOptions options;
  options.script = script;
  return options;
}

class ReportClientOverIiop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ReportPeer::available()) GTEST_SKIP() << "the report peer was not built (omniORB not found)";
    savedOrb_ = CORBA_ORB::settings();
    OBOrbSettings settings = savedOrb_;
    settings.connectTimeoutMs = 10000;
    settings.callTimeoutMs = 60000;
    CORBA_ORB::settings(settings);
    savedBound_ = ManagedService::INVOKE_LOOP_INSANITY;
    CSmartRefCountPtr<RENDO_NS::ServerSession> session;
    session.attach(new RENDO_NS::ServerSession(u"uri:user", u"framework-token"));
    RENDO_NS::SessionManager::setServerSession(session);
  }
  void TearDown() override {
    if (!ReportPeer::available()) return;
    ServerRegistry::removeServer(kServerName);
    RENDO_NS::SessionManager::setServerSession({});
    ManagedService::INVOKE_LOOP_INSANITY = savedBound_;
    CORBA_ORB::closeIdleConnections();
    CORBA_ORB::settings(savedOrb_);
  }

  // One ping by the calling convention: the answer's text, or the status
  // when the server reports failure.
  static std::string Ping(OVVelisca& client) {
    const report_call::Reply reply = report_call::Call(client.GetServer(), [](OVVSKServer_OVVSK& vsk,
                                                                              ASFTypes_UTF8String*& answer) {
      return vsk.ping(report_call::NoSessionKey(), report_call::Octets("a"), report_call::Octets(""), answer);
    });
    return reply.succeeded() ? reply.answer.str() : "status " + std::to_string(reply.status);
  }

  static std::string IsA() { return "_is_a id=" + ReportPeer::hex(OVVSKServer_OVVSK::_OB_id()); }
  static std::string PingLine() { return "ping in1= in2=61 in3="; }

 private:
  OBOrbSettings savedOrb_;
  int32_t savedBound_ = 0;
};

TEST_F(ReportClientOverIiop, OpensTheInstanceCallsThroughTheProxyAndFailsOverWhenThePeerDies) {
  ReportPeer first(Script("initInstance reply 0 text:<OK/>\nping reply 0 text:from first\n"));
  ReportPeer second(Script("ping reply 0 text:from second\ncloseInstance reply 0 empty\n"));
  ASSERT_TRUE(ServerRegistry::setServer(kServerName, {first.ior(), second.ior()}));

  const std::string token = std::string(kServerName) + "@logon&token";
  OVVelisca client(token.c_str());
  zq_utf8string err;
  ASSERT_EQ(0, client.InitInstance(err));
  EXPECT_EQ("", err);
  EXPECT_NE(nullptr, dynamic_cast<OVVSKServer_OVVSKProxy*>(client.GetServer().in()));
  EXPECT_EQ("from first", Ping(client));
  EXPECT_EQ("from first", Ping(client));

  first.stop();  // the server dies between two calls of the run
  EXPECT_EQ("from second", Ping(client));
  EXPECT_EQ("from second", Ping(client));
  EXPECT_EQ(0, client.CloseInstance(err));

  const std::string userInfo = "<USERINFO ORVIKSESSIONID=\"vsk-e2e@logon&amp;token\"/>";
  EXPECT_EQ((std::vector<std::string>{IsA(), "initInstance userInfo=" + ReportPeer::hex(userInfo), PingLine(),
                                      PingLine()}),
            first.calls());
  // The revalidation's probe, then the calls that followed.
  EXPECT_EQ((std::vector<std::string>{IsA(), PingLine(), PingLine(), "closeInstance in1="}),
            second.wait_for_calls(4));
}

TEST_F(ReportClientOverIiop, AServerThatKeepsFailingEndsInManualRetryAfterTheBound) {
  ManagedService::INVOKE_LOOP_INSANITY = 2;
  ReportPeer peer(Script("initInstance raise TRANSIENT 100 NO\n"));
  ASSERT_TRUE(ServerRegistry::setServer(kServerName, {peer.ior()}));
  OVVelisca client("vsk-e2e@t");
  zq_utf8string err;
  try {
    client.InitInstance(err);
    ADD_FAILURE() << "no exception";
  } catch (const RendoFrameworkException& e) {
    EXPECT_EQ(15, e.getErrorCode());
    EXPECT_EQ("Manually retry needed", e.getMessage());
    EXPECT_EQ(61310, e.getResourceId());
    ASSERT_EQ(1u, e.getParameters().size());
    EXPECT_EQ(u"OVVSK", e.getParameters()[0]);
  }
  // One attempt and two retries, each retry after a revalidation (its probe).
  const std::string initLine =
      "initInstance userInfo=" + ReportPeer::hex("<USERINFO ORVIKSESSIONID=\"vsk-e2e@t\"/>");
  EXPECT_EQ((std::vector<std::string>{IsA(), initLine, IsA(), initLine, IsA(), initLine, IsA()}),
            peer.wait_for_calls(7));
}

TEST_F(ReportClientOverIiop, WithNoServerLeftTheCallEndsInTheReconnectionFailureUntilOneIsRegistered) {
  auto peer = std::make_unique<ReportPeer>(Script("ping reply 0 text:pong\n"));
  ASSERT_TRUE(ServerRegistry::setServer(kServerName, {peer->ior()}));
  OVVelisca client("vsk-e2e@t");
  EXPECT_EQ("pong", Ping(client));
  peer->stop();

  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    try {
      Ping(client);
      ADD_FAILURE() << "no exception";
    } catch (const RendoFrameworkException& e) {
      EXPECT_EQ(16, e.getErrorCode());
      EXPECT_EQ("Failed to reconnect to another server bacause of rendoframework exception", e.getMessage());
      ASSERT_EQ(2u, e.getParameters().size());
      EXPECT_NE(std::string::npos, e.getParameters()[0].toUTF8String().str().find("(code 3,"));
      EXPECT_EQ(u"OVVSK", e.getParameters()[1]);
    }
  }

  // A server registered again serves the next call: the dead service is
  // revalidated once at the start of each call.
  ReportPeer replacement(Script("ping reply 0 text:pong again\n"));
  ASSERT_TRUE(ServerRegistry::setServer(kServerName, {replacement.ior()}));
  EXPECT_EQ("pong again", Ping(client));
}

}  // namespace
}  // namespace report_client_test
