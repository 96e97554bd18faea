// One document's road over real IIOP: the session's report client finds the
// omniORB report peer (serving the simulated report server) through the
// client framework's registry under the CMS name; the document is built on
// the sample universe, its prompt answered, laid out and saved to the first
// corporate domain, then opened again as a repository document, refreshed
// with a new answer and read into a cube. Skipped where the peer was not
// built (omniORB not found).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cube_text.h"
#include "documents_world.h"
#include "rendohelper/rendohelper.h"
#include "report/ovvelisca.h"
#include "support/report_peer_fixture.h"
#include "tessaran/ov_doc_manager.h"

namespace documents_test {
namespace {

using tessaran_test::ReportPeer;
using tessaran_test::ReportPeerOptions;

TEST(DocumentsOverIiop, BuildSaveReopenRefreshAndRead) {
  if (!ReportPeer::available()) GTEST_SKIP() << "the report peer was not built (omniORB not found)";
  const OBOrbSettings savedOrb = CORBA_ORB::settings();
  OBOrbSettings settings = savedOrb;
  settings.connectTimeoutMs = 10000;
  settings.callTimeoutMs = 60000;
  CORBA_ORB::settings(settings);
  ReportPeerOptions options;
  options.documents = report_sim::sample_documents_directory();
  ReportPeer peer(options);
  ASSERT_TRUE(RENDO_NS::ServerRegistry::setServer("DOCCMS", {peer.ior()}));
  {
    DocumentsWorld world(/*localServer=*/false);
    OVVelisca* vsk = world.alice().getVSKServer();
    ASSERT_NE(vsk, nullptr);

    sVSKDocInfo doc;
    ASSERT_EQ(0, vsk->CreateEmptyDoc(DocumentsWorld::SampleUniverse(), doc));
    zq_utf8string answer;
    ASSERT_EQ(0, vsk->UpdateQuery({1, 2, 6}, {}, 0, "", "0", doc, answer)) << answer;
    ASSERT_NE(std::string::npos, answer.str().find(R"(<PROMPT PID="Which state?")"));
    zq_utf8string token = doc.docToken;
    ASSERT_EQ(0, vsk->AnswerPrompts(R"(<PROMPTDICT><PROMPT PID="Which state?"><CURRENTCHOICE><VALUE>Texas</VALUE>)"
                                    R"(</CURRENTCHOICE></PROMPT></PROMPTDICT>)",
                                    token))
        << token;
    ASSERT_EQ(0, vsk->SubmitDocument({1, 2, 6}, 1, token)) << token;
    ASSERT_EQ(0, vsk->SaveDocumentToCorporate(&world.alice(), "Texas revenue", "By year", "2026-12-14",
                                              "Texas revenue", false, false, token))
        << token;
    zq_utf8string id;
    ASSERT_EQ(0, vsk->GetDocumentId(token, id)) << id;

    // Reopened as a repository document of the domain it was saved to.
    std::unique_ptr<OVDocument> saved(OVDocManager::getDoc(
        {{"DOCEXT", "ovd"}, {"DOCID", id}, {"DOCNAME", "Texas revenue"}, {"DOMAIN", "Samples"}, {"REPOTYPE", "C"}},
        &world.alice()));
    ASSERT_TRUE(saved->Import());
    OVPromptsInfo answers;
    answers["Which state?"] = "Colorado";
    ASSERT_TRUE(saved->Refresh(answers));
    EXPECT_FALSE(saved->GetStorageToken().empty());

    sCube cube;
    ASSERT_TRUE(saved->GetDocumentView(id + "-Texas revenue.ovd", "Report 1", "Samples", false, cube));
    EXPECT_EQ((cube_text::Texts{"Year:d", "State:d", "Sales revenue:m"}), cube_text::HeaderOf(cube));
    const cube_text::Table rows = cube_text::RowsOf(cube);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ("2022", rows.front()[0]);
  }
  RENDO_NS::ServerRegistry::removeServer("DOCCMS");
  peer.stop();
  CORBA_ORB::closeIdleConnections();
  CORBA_ORB::settings(savedOrb);
}

}  // namespace
}  // namespace documents_test
