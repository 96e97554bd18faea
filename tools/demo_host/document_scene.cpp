// Here the simulated report server runs in this process and stores what it
// saves in the embedded repository, as a real report server stores into its
// platform's, so the saved document shows in the folder listing.
#include "document_scene.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cube_table.h"
#include "report_sim/local_server.h"
#include "report_sim/repository_bridge.h"
#include "scene_outcome.h"
#include "sdk/sdk.h"
#include "tessaran/nxsession.h"
#include "tessaran/ov_doc_manager.h"
#include "tessaran/ovvelisca.h"

namespace demo {

void BuildSaveAndReadDocument(const std::string& userName, const std::string& userPassword) {
  std::printf("\nbuilding a document:\n");
  OBObjVar<report_sim::LocalServer> server = report_sim::LocalServer::FromDocuments(TESSARAN_DEMO_DOCUMENTS);
  report_sim::StoreSavesIn(server->simulator(), sdk::CurrentRepository());
  report_sim::LocalServerInstallation installed(server.in());

  zq_utf8string user(userName), password(userPassword), cms("demo-cms"), auth("secEnterprise");
  NXSession session(user, password, cms, auth);
  OVVelisca* reportServer = session.getVSKServer();
  if (reportServer == nullptr) {
    demo::Failed("  report server: not reachable\n");
    return;
  }

  // A new document on the eFashion universe, querying Year, State and Sales revenue.
  const Universe universe("AfEFashionUniverse01", "eFashion", "eFashion retail", 0, "", 0);
  sVSKDocInfo doc;
  zq_utf8string answer;
  if (reportServer->CreateEmptyDoc(universe, doc) != 0 ||
      reportServer->UpdateQuery({1, 2, 6}, {}, 0, "", "0", doc, answer) != 0) {
    demo::Failed("  create and query: FAILED (see the log)\n");
    return;
  }
  std::printf("  created on universe %s, query run; it asks \"Which state?\"\n", universe.name.c_str());
  zq_utf8string token = doc.docToken;
  const zq_utf8string prompts(
      "<PROMPTDICT><PROMPT PID=\"Which state?\"><CURRENTCHOICE><VALUE>Texas</VALUE></CURRENTCHOICE></PROMPT>"
      "</PROMPTDICT>");
  if (reportServer->AnswerPrompts(prompts, token) != 0 || reportServer->SubmitDocument({1, 2, 6}, 1, token) != 0 ||
      reportServer->SaveDocumentToCorporate(&session, "Texas revenue", "Sales revenue of Texas by year",
                                            "2026-12-14", "Texas revenue", false, false, token) != 0) {
    demo::Failed("  prompt, layout and save: FAILED (see the log)\n");
    return;
  }
  std::printf("  answered Texas, laid out as one table, saved to the first corporate folder\n");

  // The folder it was saved to, as any user of the repository lists it.
  zq_utf8string err;
  std::vector<Folder> domains;
  std::vector<Document> documents;
  if (!session.GetCorporateDomains(domains, err) || domains.empty()) {
    demo::Failed("  domains: FAILED (%s)\n", err.c_str());
    return;
  }
  zq_utf8string folderId(std::to_string(domains[0].id));
  if (!session.GetCorporateDocuments(documents, folderId, err)) {
    demo::Failed("  listing: FAILED (%s)\n", err.c_str());
    return;
  }
  std::printf("\ndocuments in %s:\n", domains[0].name.c_str());
  const Document* saved = nullptr;
  for (const Document& listed : documents) {
    std::printf("  #%-4d %-16s kind %-2d .%-4s by %s\n", listed.id, listed.name.c_str(), listed.docType,
                listed.ext.c_str(), listed.owner.c_str());
    if (listed.name == "Texas revenue") saved = &listed;
  }
  if (saved == nullptr) return;

  // Read back as a repository document: its first report, refreshed, into a cube.
  std::unique_ptr<OVDocument> document(OVDocManager::getDoc(
      {{"DOCEXT", "ovd"}, {"DOCID", std::to_string(saved->id)}, {"DOCNAME", saved->name},
       {"DOMAIN", domains[0].name}, {"REPOTYPE", "C"}},
      &session));
  sCube cube;
  const zq_utf8string key(std::to_string(saved->id) + "-" + saved->name.str() + ".ovd");
  if (!document->GetDocumentView(key, "Report 1", domains[0].name, true, cube)) {
    demo::Failed("  read back: FAILED (see the log)\n");
    return;
  }
  std::printf("\nreport \"Report 1\" of %s, read back:\n", saved->name.c_str());
  PrintCube(cube, 10);
}

}  // namespace demo
