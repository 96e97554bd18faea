// Every operation of the retry proxy reaches a real report server (the
// omniORB report peer, over IIOP) as the same operation with the same
// arguments, and gives back what the server answered. The service is looked
// up through the client framework with the report server's stub helper.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LQCorbaGen/OVVSKServer_proxy.h"
#include "LQCorbaGen/OVVSK_helper.h"
#include "idl/ovvsk_operations.h"
#include "rendohelper/rendohelper.h"
#include "support/report_peer_fixture.h"

namespace proxy_test {
namespace {

using idl_test::CallEveryOperationAsScripted;
using idl_test::ExpectedLogLine;
using idl_test::Operation;
using idl_test::OvvskOperations;
using idl_test::ScriptAnsweringEveryOperation;
using idl_test::TextOf;
using idl_test::WithoutLinesOf;
using QUASTEL_NS::CSmartRefCountPtr;
using QUASTEL_NS::SWCharString;
using RENDO_NS::IManagedService;
using RENDO_NS::ServerRegistry;
using tessaran_test::ReportPeer;
using tessaran_test::ReportPeerOptions;

constexpr const char* kServerName = "proxy-ops-server";

class ProxyOverIiop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ReportPeer::available()) GTEST_SKIP() << "the report peer was not built (omniORB not found)";
    saved_ = CORBA_ORB::settings();
    OBOrbSettings settings = saved_;
    settings.connectTimeoutMs = 10000;
    settings.callTimeoutMs = 60000;
    CORBA_ORB::settings(settings);
  }
  void TearDown() override {
    if (!ReportPeer::available()) return;
    ServerRegistry::removeServer(kServerName);
    CORBA_ORB::closeIdleConnections();
    CORBA_ORB::settings(saved_);
  }

  // The managed "OVVSK" service of the registered server, as the report
  // client looks it up.
  static CSmartRefCountPtr<IManagedService> LookUp() {
    OVVSK_HelperFactory factory;
    CSmartRefCountPtr<RENDO_NS::ServerSpec> spec;
    spec.attach(new RENDO_NS::ServerSpec(SWCharString(), u"orvikserver", u"proxy-ops-server", true));
    CSmartRefCountPtr<IManagedService> service;
    RENDO_NS::ServiceMgrFactory::getServiceMgr()->lookup(service, IManagedService::LB_ID, u"OVVSK", spec,
                                                         u"uri", u"token", &factory);
    return service;
  }

 private:
  OBOrbSettings saved_;
};

TEST_F(ProxyOverIiop, EveryOperationReachesTheServerAsTheSameCallWithTheSameArguments) {
  std::string script = ScriptAnsweringEveryOperation("getBlobs blob text/plain text:blob one\n");
  script +=
      "getPpn value text:ppn-7\ngetProcessLoad value 0.25\nisObjectAvailable value false\n"
      "isProcessOverloaded value true\ngetEntityId value hex:00ff10\n";
  ReportPeerOptions options;
  options.script = script;
  ReportPeer peer(options);
  ASSERT_TRUE(ServerRegistry::setServer(kServerName, {peer.ior()}));

  CSmartRefCountPtr<IManagedService> service = LookUp();
  ASSERT_TRUE(service);
  OBObjVar<OVVSKServer_OVVSK> proxy(new OVVSKServer_OVVSKProxy(service));

  // The lookup's probe: the helper's narrowing asks the server.
  std::vector<std::string> expected = {"_is_a id=" + ReportPeer::hex(OVVSKServer_OVVSK::_OB_id())};
  CallEveryOperationAsScripted(
      *proxy.in(),
      [](const OVVSKServer_BlobSeq& blobs) {
        ASSERT_EQ(1u, blobs.length());
        EXPECT_EQ("blob one", TextOf(blobs[0].blobContent));
      },
      expected);
  if (HasFatalFailure()) return;

  CORBA_String_var ppn(proxy->getPpn());
  EXPECT_STREQ("ppn-7", ppn.in());
  EXPECT_FLOAT_EQ(0.25f, proxy->getProcessLoad());
  EXPECT_FALSE(proxy->isObjectAvailable());
  EXPECT_TRUE(proxy->isProcessOverloaded());
  std::unique_ptr<ASFTypes_EntityId> entityId(proxy->getEntityId());
  EXPECT_EQ(std::string("\x00\xff\x10", 3), TextOf(*entityId));
  std::unique_ptr<ASFTypes_ObjectInfos> infos(proxy->getObjectInfos());
  EXPECT_EQ(peer.ior(), std::string(infos->objectIOR));
  for (const char* inherited : {"getPpn", "getProcessLoad", "isObjectAvailable", "isProcessOverloaded",
                                "getEntityId", "getObjectInfos"}) {
    expected.push_back(inherited);
  }

  // The oneway postMessage may be dispatched alongside the next call, so it
  // is found by content; every two-way call is in order.
  const std::vector<std::string> got = peer.wait_for_calls(expected.size());
  EXPECT_EQ(WithoutLinesOf(expected, "postMessage"), WithoutLinesOf(got, "postMessage"));
  for (const Operation& op : OvvskOperations()) {
    if (op.oneway) {
      EXPECT_NE(got.end(), std::find(got.begin(), got.end(), ExpectedLogLine(op)));
    }
  }
}

TEST_F(ProxyOverIiop, TheHelperNarrowsOnlyObjectsWhoseServerAffirmsTheInterface) {
  ReportPeer peer;
  OVVSK_HelperFactory factory;
  CSmartRefCountPtr<IManagedService::IStubHelper> helper;
  helper.attach(factory.create());

  CORBA_Object_var server(CORBA_ORB::string_to_object(peer.ior().c_str()));
  CORBA_Object* serverObject = server.in();
  CORBA_Object* stub = helper->narrow(serverObject);
  ASSERT_NE(nullptr, dynamic_cast<OVVSKServer_OVVSK*>(stub));
  EXPECT_EQ(1, server->_OB_getRef());  // the argument's count is not changed
  helper->releaseStub(stub);
  EXPECT_EQ(nullptr, stub);

  CORBA_Object_var home(CORBA_ORB::string_to_object(peer.home_ior().c_str()));
  CORBA_Object* homeObject = home.in();
  EXPECT_EQ(nullptr, helper->narrow(homeObject));
}

}  // namespace
}  // namespace proxy_test
