// The stubs over real IIOP against an independent ORB: the omniORB report
// peer (tools/peers/report_peer), built from the project's own IDL files.
// Every test runs with GIOP 1.2 and with GIOP 1.0; every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ASFTypes/ASFTypes.h"
#include "OVVSKServer/OVVSKServer.h"
#include "norvex/giop/ob_giop_channel.h"
#include "ovvsk_operations.h"
#include "support/report_peer_fixture.h"

namespace idl_test {
namespace {

using tessaran_test::ReportPeer;
using tessaran_test::ReportPeerOptions;

// Parameterized by the GIOP version string, "1.2" or "1.0". The ORB settings are process-wide, so
// each test changes them and restores them afterwards.
class IdlInterop : public ::testing::TestWithParam<const char*> {
 protected:
  // Runs in this order: skip when the peer is missing, save the settings, cap the GIOP minor
  // version and set bounded timeouts, then drop idle connections.
  void SetUp() override {
    if (!ReportPeer::available()) GTEST_SKIP() << "the report peer was not built (omniORB not found)";
    saved_ = CORBA_ORB::settings();
    OBOrbSettings settings = saved_;
    // Both waits are bounded, so a peer that hangs fails the test instead of stalling it.
    settings.connectTimeoutMs = 10000;
    settings.callTimeoutMs = 60000;
    // For the "1.2" parameter the cap is minor 2; for "1.0" it is minor 0.
    settings.maxGiopMinor = giop12() ? 2 : 0;
    CORBA_ORB::settings(settings);
    // Drops pooled connections so no connection opened under earlier settings carries the first
    // call of this test.
    CORBA_ORB::closeIdleConnections();
  }
  void TearDown() override {
    // A skipped SetUp never filled `saved_`, so restoring it here would install default settings;
    // the early return prevents that.
    if (!ReportPeer::available()) return;
    CORBA_ORB::closeIdleConnections();
    CORBA_ORB::settings(saved_);
  }

  // Any parameter other than "1.2" is treated as GIOP 1.0.
  bool giop12() const { return std::string(GetParam()) == "1.2"; }

  // The peer's ORB is capped at the same GIOP version as ours, so neither side can negotiate above
  // the parameter.
  ReportPeerOptions options(const std::string& script = "") const {
    ReportPeerOptions o;
    o.script = script;
    o.orb_options = {"-ORBmaxGIOPVersion", GetParam()};
    return o;
  }

  // The report-server object of `peer`, narrowed (a remote "_is_a").
  OVVSKServer_OVVSK* server(const ReportPeer& peer) {
    CORBA_Object_var obj(CORBA_ORB::string_to_object(peer.ior().c_str()));
    OVVSKServer_OVVSK* narrowed = OVVSKServer_OVVSK::_narrow(obj.in());
    EXPECT_NE(nullptr, narrowed);
    if (narrowed != nullptr) {
      auto* giop = dynamic_cast<OBGiopChannel*>(narrowed->_OB_channel().get());
      EXPECT_NE(nullptr, giop);
      if (giop != nullptr) {
        EXPECT_EQ(giop12() ? 2 : 0, giop->giopMinor());
      }
    }
    return narrowed;
  }

  // The `ping` arguments "a", "" and "b" include an empty text. The answer is owned by a
  // unique_ptr, so it is freed even if a later expectation fails. An exception from the stub
  // propagates to the test.
  std::string ping(OVVSKServer_OVVSK* server, CORBA_ULong* result = nullptr) {
    ASFTypes_UTF8String* answer = nullptr;
    const CORBA_ULong status = server->ping(Text("a"), Text(""), Text("b"), answer);
    std::unique_ptr<ASFTypes_UTF8String> owned(answer);
    if (result != nullptr) *result = status;
    return TextOf(*owned);
  }

 private:
  // Copy of the process-wide settings from before SetUp, written back by TearDown.
  OBOrbSettings saved_;
};

// Every operation, with distinctive arguments, arrives at the server exactly
// as sent, and its answer comes back.
TEST_P(IdlInterop, EveryOperationArrivesAsSent) {
  // The second blob line has empty content, which `checkBlobs` expects to arrive as an empty
  // sequence.
  std::string script =
      ScriptAnsweringEveryOperation("getBlobs blob text/plain text:blob one\ngetBlobs blob x/y empty\n");
  ReportPeer peer(options(script));
  OVVSKServer_OVVSK_var vsk(server(peer));
  ASSERT_NE(nullptr, vsk.in());

  // The narrow in `server()` sends `_is_a` first, so it heads the expected log;
  // `CallEveryOperationAsScripted` appends one line per row.
  std::vector<std::string> expected = {"_is_a id=" + ReportPeer::hex(OVVSKServer_OVVSK::_OB_id())};
  CallEveryOperationAsScripted(
      *vsk.in(),
      [](const OVVSKServer_BlobSeq& blobs) {
        ASSERT_EQ(2u, blobs.length());
        EXPECT_EQ("text/plain", TextOf(blobs[0].mimeType));
        EXPECT_EQ("blob one", TextOf(blobs[0].blobContent));
        EXPECT_EQ("x/y", TextOf(blobs[1].mimeType));
        EXPECT_EQ("", TextOf(blobs[1].blobContent));
      },
      expected);
  // A failed ASSERT inside the blob lambda only returns from that lambda, so the fatal failure has
  // to be checked here to stop the test.
  if (HasFatalFailure()) return;

  // The oneway postMessage may be dispatched alongside the next call, so it
  // is found by content; every two-way call is in order.
  const std::vector<std::string> got = peer.wait_for_calls(expected.size());
  // The first comparison checks the two-way calls in order. The sorted comparison below checks
  // that postMessage arrived with its arguments and that nothing extra came.
  EXPECT_EQ(WithoutLinesOf(expected, "postMessage"), WithoutLinesOf(got, "postMessage"));
  std::vector<std::string> sortedGot = got;
  std::vector<std::string> sortedExpected = expected;
  std::sort(sortedGot.begin(), sortedGot.end());
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(sortedExpected, sortedGot);
}

TEST_P(IdlInterop, AnswersOfNoneOneAnd16MiBComeBackIntact) {
  // Three scripted replies, in order: an empty answer with status 0, one 0xff byte with status 1,
  // and 16 MiB of generated bytes with status 2.
  ReportPeer peer(options("ping reply 0 empty\nping reply 1 hex:ff\nping reply 2 gen:16M\n"));
  OVVSKServer_OVVSK_var vsk(server(peer));
  ASSERT_NE(nullptr, vsk.in());
  // Starting at 99 makes a status the stub never wrote visible.
  CORBA_ULong result = 99;
  EXPECT_EQ("", ping(vsk.in(), &result));
  EXPECT_EQ(0u, result);
  EXPECT_EQ("\xff", ping(vsk.in(), &result));
  EXPECT_EQ(1u, result);
  const std::string large = ping(vsk.in(), &result);
  EXPECT_EQ(2u, result);
  EXPECT_EQ(16u * 1024u * 1024u, large.size());
  // EXPECT_TRUE on `==` instead of EXPECT_EQ keeps a failure from printing two 16 MiB strings.
  EXPECT_TRUE(large == ReportPeer::generated_bytes(16u * 1024u * 1024u));
}

// The home object is asked about the report-server id and must refuse it, then asked about its own
// id and must accept. That gives exactly three `_is_a` calls in the peer's log.
TEST_P(IdlInterop, NarrowingAsksTheRemoteObject) {
  ReportPeer peer(options());
  OVVSKServer_OVVSK_var vsk(server(peer));
  EXPECT_NE(nullptr, vsk.in());
  CORBA_Object_var home(CORBA_ORB::string_to_object(peer.home_ior().c_str()));
  EXPECT_EQ(nullptr, OVVSKServer_OVVSK::_narrow(home.in()));
  ASFTypes_EntityHome_var entityHome(ASFTypes_EntityHome::_narrow(home.in()));
  EXPECT_NE(nullptr, entityHome.in());
  const std::string id = ReportPeer::hex(OVVSKServer_OVVSK::_OB_id());
  EXPECT_EQ((std::vector<std::string>{"_is_a id=" + id, "home._is_a id=" + id,
                                      "home._is_a id=" + ReportPeer::hex(ASFTypes_EntityHome::_OB_id())}),
            peer.wait_for_calls(3));
}

TEST_P(IdlInterop, TheInheritedOperationsAnswer) {
  // Only the scripted operations get fixed values; the peer fills the object infos itself, so they
  // are compared with its own pid and IOR.
  ReportPeer peer(
      options("getPpn value text:ppn-7\ngetProcessLoad value 0.25\nisObjectAvailable value false\n"
              "isProcessOverloaded value true\ngetEntityId value hex:00ff10\n"));
  OVVSKServer_OVVSK_var vsk(server(peer));
  ASSERT_NE(nullptr, vsk.in());
  CORBA_String_var ppn(vsk->getPpn());
  EXPECT_STREQ("ppn-7", ppn);
  EXPECT_FLOAT_EQ(0.25f, vsk->getProcessLoad());
  EXPECT_FALSE(vsk->isObjectAvailable());
  EXPECT_TRUE(vsk->isProcessOverloaded());
  std::unique_ptr<ASFTypes_EntityId> entityId(vsk->getEntityId());
  // The script's hex 00ff10 must arrive as three raw bytes. The explicit length keeps the embedded
  // NUL in the string.
  EXPECT_EQ(std::string("\x00\xff\x10", 3), TextOf(*entityId));
  std::unique_ptr<ASFTypes_ObjectInfos> infos(vsk->getObjectInfos());
  EXPECT_STREQ("127.0.0.1", infos->hostName);
  EXPECT_STREQ("report-peer", infos->platformId);
  EXPECT_EQ(static_cast<CORBA_ULong>(peer.pid()), infos->processId);
  EXPECT_EQ(peer.ior(), std::string(infos->objectIOR));
}

// The target is started first so its IOR file exists when the first peer's script names it.
// Permanent forwards exist only in GIOP 1.2, so 1.0 uses a temporary one.
TEST_P(IdlInterop, ForwardsAreFollowed) {
  ReportPeer target(options("ping reply 9 text:from the target\n"));
  ReportPeer first(
      options(std::string("ping forward 1 ") + (giop12() ? "perm " : "temp ") + target.ior_path() + "\n"));
  OVVSKServer_OVVSK_var vsk(server(first));
  ASSERT_NE(nullptr, vsk.in());
  CORBA_ULong result = 0;
  EXPECT_EQ("from the target", ping(vsk.in(), &result));
  EXPECT_EQ(9u, result);
  EXPECT_EQ("from the target", ping(vsk.in()));  // straight to the new target
  // `calls()` does not wait, because the two-way pings have already finished by the time this line
  // runs.
  EXPECT_EQ(2u, first.calls().size());           // "_is_a" and the forwarded ping
  EXPECT_EQ(2u, target.wait_for_calls(2).size());
}

TEST_P(IdlInterop, SystemExceptionsArriveAsTheirClasses) {
  // Each raise line names the exception, its minor code and its completion status; the catches
  // below check that all three arrive intact.
  ReportPeer peer(options(
      "ping raise TRANSIENT 1 NO 5\nping raise COMM_FAILURE 1 MAYBE 9\nping raise OBJECT_NOT_EXIST 1 YES 3\n"
      "ping raise BAD_PARAM 1 NO 0\nping reply 0 text:fine\n"));
  OVVSKServer_OVVSK_var vsk(server(peer));
  ASSERT_NE(nullptr, vsk.in());
  ASFTypes_UTF8String* answer = nullptr;
  auto call = [&] { vsk->ping(Text(""), Text(""), Text(""), answer); };
  try {
    call();
    ADD_FAILURE() << "no TRANSIENT";
  } catch (const CORBA_TRANSIENT& e) {
    EXPECT_EQ(5u, e.minor());
    EXPECT_EQ(CORBA_COMPLETED_NO, e.completed());
  }
  try {
    call();
    ADD_FAILURE() << "no COMM_FAILURE";
  } catch (const CORBA_COMM_FAILURE& e) {
    EXPECT_EQ(9u, e.minor());
    EXPECT_EQ(CORBA_COMPLETED_MAYBE, e.completed());
  }
  try {
    call();
    ADD_FAILURE() << "no OBJECT_NOT_EXIST";
  } catch (const CORBA_OBJECT_NOT_EXIST& e) {
    EXPECT_EQ(3u, e.minor());
    EXPECT_EQ(CORBA_COMPLETED_YES, e.completed());
  }
  EXPECT_THROW(call(), CORBA_BAD_PARAM);
  // No exception may leave an answer behind, and the final scripted reply shows the object still
  // answers after four failures.
  EXPECT_EQ(nullptr, answer);
  EXPECT_EQ("fine", ping(vsk.in()));
}

// The home's operations raise its declared user exceptions. The peer then logs seven calls:
// `_is_a`, `getEntityHomeName` and the five raising calls, so `calls[2]` is `getEntityById`.
TEST_P(IdlInterop, DeclaredUserExceptionsOfTheEntityHome) {
  ReportPeer peer(options());
  CORBA_Object_var obj(CORBA_ORB::string_to_object(peer.home_ior().c_str()));
  ASFTypes_EntityHome_var home(ASFTypes_EntityHome::_narrow(obj.in()));
  ASSERT_NE(nullptr, home.in());
  CORBA_String_var name(home->getEntityHomeName());
  EXPECT_STREQ("report-peer-home", name);
  EXPECT_THROW(home->getEntityById(Text("e1")), ASFTypes_EntityHome::EntityNotAvailable);
  EXPECT_THROW(home->createEntity(), ASFTypes_EntityHome::EntityNotAvailable);
  EXPECT_THROW(home->createEntityById(Text("")), ASFTypes_EntityHome::EntityNotAvailable);
  EXPECT_THROW(home->exposeEntityId(Text("e2")), ASFTypes_EntityHome::NotHostedEntity);
  EXPECT_THROW(home->unexposeEntityId(Text("e3")), ASFTypes_EntityHome::NotExposedEntity);
  const std::vector<std::string> calls = peer.wait_for_calls(7);
  ASSERT_EQ(7u, calls.size());
  EXPECT_EQ("home.getEntityById id=" + ReportPeer::hex("e1"), calls[2]);
}

// The client side of a connection the peer closed shows as CLOSE_WAIT (or is
// gone) in the kernel's table; waits, bounded, until no connection to `port`
// is established any more.
bool WaitUntilNoConnectionIsEstablished(uint16_t port, std::chrono::seconds timeout) {
  char wanted[8];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream table("/proc/self/net/tcp");
    std::string line;
    bool established = false;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      // The last five characters of the remote address are the colon and the port; comparing only
      // those matches any remote IP.
      if (remote.size() >= 5 && remote.compare(remote.size() - 5, 5, wanted) == 0 && state == "01") {
        established = true;
      }
    }
    if (!established) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_P(IdlInterop, ACallAfterThePeerDroppedAnIdleConnectionSucceeds) {
  // The peer is told to close idle connections. The second ping must then open a new connection
  // without the caller seeing an error.
  ReportPeerOptions o = options("ping reply 0 text:again\n");
  o.close_idle_connections = true;
  ReportPeer peer(o);
  OVVSKServer_OVVSK_var vsk(server(peer));
  ASSERT_NE(nullptr, vsk.in());
  EXPECT_EQ("again", ping(vsk.in()));
  OBIiopProfile profile;
  // The port is taken from the IOR's IIOP profile, which is the port the client connects to.
  ASSERT_TRUE(OBIor::fromString(peer.ior().c_str()).iiopProfile(profile));
  ASSERT_TRUE(WaitUntilNoConnectionIsEstablished(profile.port, std::chrono::seconds(30)))
      << "the peer kept its idle connection";
  EXPECT_EQ("again", ping(vsk.in()));
  // Three calls: the narrow's `_is_a` and the two pings.
  EXPECT_EQ(3u, peer.wait_for_calls(3).size());
}

// gtest allows only letters, digits and underscores in parameter names, so "1.2" and "1.0" are
// mapped to Giop12 and Giop10.
INSTANTIATE_TEST_SUITE_P(Giop, IdlInterop, ::testing::Values("1.2", "1.0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "1.2" ? "Giop12" : "Giop10";
                         });

}  // namespace
}  // namespace idl_test
