// A first host program: logs a user on against a repository file, lists a
// corporate folder, reads a report of one of its documents into a cube from
// the report server registered for the CMS, and catches what the library
// throws.
//
//   first_host <repository.xml> <password>
//
// The report server is found through the setting TESSARAN_REPORT_SERVERS
// ("<cms name>=<IOR>"); see docs/USING.md.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "rendohelper/framework_exception.h"  // the client framework's exception
#include "sdk/sdk.h"                          // the repository the enterprise SDK logs on to
#include "tessaran/config.h"
#include "tessaran/cube.h"
#include "tessaran/nxsession.h"
#include "tessaran/ovvelisca.h"

namespace {

int Run(const std::string& repositoryFile, const std::string& password) {
  // 1. The repository: the platform's enterprise SDK logs on against it.
  //    The file holds no password; the host supplies alice's.
  sdk::InstallRepository(sdk::LoadRepositoryFile(
      repositoryFile, [&](const std::string& user) -> std::optional<std::string> {
        if (user == "alice") return password;
        return std::nullopt;
      }));

  // 2. A password logon to the CMS "demo-cms". A refused logon throws
  //    nothing: the session is simply not valid.
  zq_utf8string user("alice"), secret(password), cms("demo-cms"), auth("secEnterprise");
  NXSession session(user, secret, cms, auth);
  if (!session.IsValid()) {
    std::fprintf(stderr, "logon refused\n");
    return 1;
  }
  std::printf("logged on as %s\n", reinterpret_cast<const char*>(session.GetUserNameW()));

  // 3. The corporate folders, then the documents of the folder "Finance".
  zq_utf8string err;
  std::vector<Folder> folders;
  if (!session.GetCorporateFolders(folders, err)) {
    std::fprintf(stderr, "folders: %s\n", err.c_str());
    return 1;
  }
  const Folder* finance = nullptr;
  for (const Folder& folder : folders) {
    if (folder.name == "Finance") finance = &folder;
  }
  if (finance == nullptr) return 1;
  std::vector<Document> documents;
  zq_utf8string folderId(std::to_string(finance->id));
  if (!session.GetCorporateDocuments(documents, folderId, err)) {
    std::fprintf(stderr, "documents: %s\n", err.c_str());
    return 1;
  }
  const Document* report = nullptr;
  for (const Document& doc : documents) {
    std::printf("document #%d %s\n", doc.id, doc.name.c_str());
    if (doc.docType == DocTypeOrvik) report = &doc;
  }
  if (report == nullptr) return 1;

  // 4. The report "Margins" of that document, read into a cube by the
  //    report server of the session's CMS. The reads answer 0 or -1 (the
  //    reason is in the log); finding no server at all throws.
  OVVelisca* reportServer = session.getVSKServer();
  if (reportServer == nullptr) return 1;
  sCube cube;
  const zq_utf8string reportName("Margins"), repository("Finance");
  if (reportServer->GetDocView(report->id, report->name, reportName, repository, /*refresh=*/true, cube) != 0) {
    std::fprintf(stderr, "report: failed (see the log)\n");
    return 1;
  }
  std::printf("report %s: %zu columns, %zu rows\n", reportName.c_str(), cube.header->size(), cube.rows->size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: first_host <repository.xml> <password>\n");
    return 2;
  }
  std::printf("tessaran %s (line %d)\n", tessaran::LibraryVersion(), TESSARAN_LINE);
  int status = 1;
  try {
    status = Run(argv[1], argv[2]);
  } catch (const RENDO_NS::RendoFrameworkException& e) {
    // No server registered or none answering: the framework's exception.
    std::fprintf(stderr, "report server: %s\n", e.toString().toUTF8String().c_str());
  } catch (const char* text) {
    std::fprintf(stderr, "report server: %s\n", text);  // "no VSK available"
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
  }
  sdk::InstallRepository(nullptr);
  return status;
}
