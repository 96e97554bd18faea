// The simulated server inside the omniORB report peer, over real IIOP: the
// main road of the reads (open, refresh, read rows) gives byte for byte the
// answers the server gives in-process, 100,000 rows included; a script still
// overrides single operations, and the call log still records every call.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client_forms.h"
#include "giop_client.h"
#include "report_sim/document_store.h"
#include "report_sim/server.h"
#include "support/report_peer_fixture.h"

namespace report_sim_test {
namespace {

using tessaran_test::ReportPeer;
using tessaran_test::ReportPeerOptions;

// One operation sent both ways: to the peer over IIOP and to a server of
// the same store in-process.
class BothWays {
 public:
  // remote_ connects to the peer, and local_ is a server over its own load of the sample
  // directory. Both start from the same documents but keep their tokens and instances apart, so
  // their answers match only while both get the same sequence of calls.
  explicit BothWays(const std::string& ior)
      : remote_(ior),
        local_(std::make_shared<const report_sim::DocumentStore>(
            report_sim::DocumentStore::load_directory(report_sim::sample_documents_directory()))) {}

  TextReply initInstance(const std::string& userInfo) {
    // The local call is an argument to Check, so it runs before the remote call goes out.
    return Check("initInstance", {Argument::Text(userInfo)}, local_.initInstance(userInfo));
  }
  TextReply openDocumentMDP(const std::string& doc_spec, const std::string& mode) {
    // The remote argument list must hold the same values, in the same order and of the same kinds,
    // as the local call, because GiopClient sends them by position.
    return Check("openDocumentMDP",
                 {Argument::Text(""), Argument::ULong(0), Argument::Text(doc_spec), Argument::Text(mode)},
                 local_.openDocumentMDP("", 0, doc_spec, mode));
  }
  TextReply processDPCommands(const std::string& token, const std::string& commands) {
    return Check("processDPCommands",
                 {Argument::Text(""), Argument::Text(token), Argument::ULong(0), Argument::Text(commands),
                  Argument::Boolean(true)},
                 local_.processDPCommands("", token, 0, commands, true));
  }
  TextReply getDPResults(const std::string& token) {
    return Check("getDPResults",
                 {Argument::Text(""), Argument::Text(token), Argument::Text("0"), Argument::Text("0"),
                  Argument::ULong(0)},
                 local_.getDPResults("", token, "0", "0", 0));
  }
  // ReadMedia() is built once for each side, so both get the same media text.
  TextReply submitReport(const std::string& token, const std::string& selector, const std::string& layout) {
    return Check("submitReport",
                 {Argument::Text(""), Argument::Text(token), Argument::ULong(0), Argument::Text(selector),
                  Argument::Text(ReadMedia()), Argument::Text(layout), Argument::Boolean(true),
                  Argument::Boolean(false), Argument::ULong(0)},
                 local_.submitReport("", token, 0, selector, ReadMedia(), layout, true, false, 0));
  }

  GiopClient& remote() { return remote_; }

 private:
  // EXPECT rather than ASSERT: a mismatch is reported, and the remote reply is still returned so
  // the test can go on. The answers are compared with == so that a difference in a 100,000-row
  // answer does not print both texts.
  TextReply Check(const std::string& operation, const std::vector<Argument>& arguments,
                  const report_sim::Reply& local) {
    const TextReply remote = remote_.call(operation, arguments);
    EXPECT_EQ(remote.status, local.status) << operation << ": " << remote.answer;
    EXPECT_TRUE(remote.answer == local.answer)
        << operation << ": the answers over IIOP and in-process differ";
    return remote;
  }

  // Declared first, so it is built first: a failed connection throws before the sample store is
  // loaded.
  GiopClient remote_;
  report_sim::Server local_;
};

class ReportSimPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the peer executable the test is skipped, not failed.
    if (!ReportPeer::available()) GTEST_SKIP() << "the report peer was not built (omniORB not found)";
  }

  // An empty script means no operation is overridden.
  static ReportPeerOptions WithSamples(const std::string& script = "") {
    ReportPeerOptions options;
    options.documents = report_sim::sample_documents_directory();
    options.script = script;
    return options;
  }
};

TEST_F(ReportSimPeer, MainRoadOverIiopMatchesTheServerInProcess) {
  ReportPeer peer(WithSamples());
  BothWays server(peer.ior());

  // Both sides open an instance, so later operations that require one are accepted on each side.
  ASSERT_EQ(server.initInstance(UserInfo("alice@cms")).status, 0u);
  const TextReply opened = server.openDocumentMDP(DocSpec(1001, "Tiny", "Samples"),
                                                  OutputMode({"documentdict", "report", "query"}));
  ASSERT_EQ(opened.status, 0u) << opened.answer;
  const TextReply refreshed = server.processDPCommands(
      DocToken(opened.answer), RunQuery(AttributeFrom(opened.answer, "DPID"), QueryBlock(opened.answer)));
  ASSERT_EQ(refreshed.status, 0u) << refreshed.answer;
  // Because both sides got the same calls so far, the token read from the remote answer is valid
  // on the local server as well.
  const TextReply rows = server.submitReport(DocToken(refreshed.answer), "2:1", DocumentBlock(opened.answer));
  ASSERT_EQ(rows.status, 0u) << rows.answer;
  EXPECT_EQ(TableRows(rows.answer), (std::vector<std::vector<std::string>>{
                                        {"City", "Revenue"}, {"Paris", "32.75"}, {"Lyon", "7"}, {"", "3"}}));
  const TextReply results = server.getDPResults(DocToken(rows.answer));
  // Four ROW elements come back for this document's data provider.
  EXPECT_EQ(Count(results.answer, "<ROW "), 4u);

  // A stale token and an unknown document fail the same way over the wire.
  EXPECT_EQ(server.getDPResults(DocToken(opened.answer)).status, 3u);
  // An unknown document gives status 2 as a normal reply over the wire, not as an exception.
  EXPECT_EQ(server.openDocumentMDP(DocSpec(4242, "Nowhere", ""), OutputMode({})).status, 2u);

  // The call log keeps recording every call.
  const std::vector<std::string> calls = peer.wait_for_calls(7);
  // Seven calls: initInstance, the open, the refresh, the submit, the good and the stale
  // getDPResults, and the failed open; failed calls are logged as well.
  ASSERT_EQ(calls.size(), 7u);
  // The second logged call starts with the 16 characters "openDocumentMDP ".
  EXPECT_EQ(calls[1].compare(0, 16, "openDocumentMDP "), 0) << calls[1];
}

// One reply carries all 100,000 rows, which receive_exactly reads in pieces as they arrive.
TEST_F(ReportSimPeer, HundredThousandRowsOverIiop) {
  ReportPeer peer(WithSamples());
  BothWays server(peer.ior());
  ASSERT_EQ(server.initInstance(UserInfo("alice@cms")).status, 0u);
  const TextReply opened =
      server.openDocumentMDP(DocSpec(1005, "Bulk rows", "Samples"), OutputMode({"documentdict", "query"}));
  ASSERT_EQ(opened.status, 0u) << opened.answer;
  const TextReply results = server.getDPResults(DocToken(opened.answer));
  ASSERT_EQ(results.status, 0u);
  EXPECT_EQ(Count(results.answer, "<ROW "), 100000u);
  // The last row is found right before "</ROWS>", so the answer arrived complete.
  EXPECT_NE(results.answer.find("<ROW F1=\"Row 100000\" F2=\"West\" F3=\"259.75\"/></ROWS>"),
            std::string::npos);
}

TEST_F(ReportSimPeer, ScriptRepliesStillWinAndOperationsNotSimulatedFail) {
  // The script overrides getGroupsAndDomains with status 9 and a fixed text, and makes
  // initInstance raise TRANSIENT, which reaches the client as a system exception and so throws.
  ReportPeer peer(
      WithSamples("getGroupsAndDomains reply 9 text:scripted groups\ninitInstance raise TRANSIENT 1 NO\n"));
  GiopClient client(peer.ior());

  EXPECT_THROW(client.call("initInstance", {Argument::Text(UserInfo("a"))}), std::runtime_error);
  // The second initInstance succeeds, so the raise affected only the first call.
  const TextReply opened = client.call("initInstance", {Argument::Text(UserInfo("a"))});
  EXPECT_EQ(opened.status, 0u) << opened.answer;
  const TextReply groups = client.call("getGroupsAndDomains", {Argument::Text("")});
  EXPECT_EQ(groups.status, 9u);
  EXPECT_EQ(groups.answer, "scripted groups");
  // An operation the server does not simulate comes back as a normal reply with status 5 and a
  // text, not as an exception.
  const TextReply ping = client.call("ping", {Argument::Text(""), Argument::Text(""), Argument::Text("")});
  EXPECT_EQ(ping.status, 5u);
  EXPECT_EQ(ping.answer, "Operation ping is not simulated by this server");
}

TEST_F(ReportSimPeer, ABadStoreStopsThePeerWithItsReason) {
  ReportPeerOptions options;
  options.documents = report_sim::sample_documents_directory() + "/no-such-directory";
  std::string error;
  try {
    // The peer is expected to throw from its constructor; if it does not, error stays empty and
    // both finds fail.
    ReportPeer peer(options);
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("exit status 2"), std::string::npos) << error;
  EXPECT_NE(error.find("the document store"), std::string::npos) << error;
}

}  // namespace
}  // namespace report_sim_test
