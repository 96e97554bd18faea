// The demo host: a short example of how an application server uses the
// library, over the embedded simulated platform (the sample repository) and
// the simulated report server, reached over IIOP on 127.0.0.1.
//
// It follows the host's calling order: the CMS name and the supervisor
// session first, then the session-cache thread, then per-request sessions
// (a password logon that browses the repository and reads a report into a
// cube, then cached token logons), and at the end the shutdown that stops the
// cache thread and releases the supervisor and the session manager.
#include <openssl/rand.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cube_table.h"
#include "dashboard_scene.h"
#include "document_scene.h"
#include "scene_outcome.h"
#include "scheduling_scene.h"
#include "storage_scene.h"
#include "sdk/sdk.h"
#include "simulated_report_server.h"
#include "universe_scene.h"
#include "tessaran/cube.h"
#include "tessaran/nxsession.h"
#include "tessaran/ovvelisca.h"

namespace {

// The sample repository holds no password; this host makes one per run.
std::string RandomSecret() {
  unsigned char bytes[12];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    std::fprintf(stderr, "no random bytes for the demo's passwords\n");
    std::exit(1);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

void PrintIdentity(const char* heading, NXSession& session) {
  std::printf("%s: valid=%s user=%s id=%d locale=%s GMT%+.1f\n", heading, session.IsValid() ? "yes" : "no",
              reinterpret_cast<const char*>(session.GetUserNameW()), session.GetUserId(), session.GetLocale(),
              session.GetGMTOffset());
}

// The library's records go to a file of their own, so that the console tells
// only the scenes' story: TESSARAN_LOG_FILE when the caller set it, else a new
// file in the temporary folder ($TMPDIR, else /tmp). Set before the library
// writes its first record, which is when it opens the log.
std::string SendTheLogToAFile() {
  if (const char* set = std::getenv("TESSARAN_LOG_FILE"); set != nullptr && *set != '\0') return set;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return std::string();  // the records stay on standard error
  std::string path = (folder / "tessaran-demo-log-XXXXXX").string();
  const int fd = mkstemp(&path[0]);
  if (fd < 0) return std::string();  // the records stay on standard error
  close(fd);
  setenv("TESSARAN_LOG_FILE", path.c_str(), 1);
  return path;
}

const Folder* FindFolder(const std::vector<Folder>& folders, const char* name) {
  for (const Folder& folder : folders) {
    if (folder.name == name) return &folder;
  }
  return nullptr;
}

// One request of a user: what a host does with a session between its logon
// and its end.
void BrowseAndRead(NXSession& session) {
  zq_utf8string err;
  std::vector<Folder> folders;
  if (!session.GetCorporateFolders(folders, err)) {
    demo::Failed("folders: FAILED (%s)\n", err.c_str());
    return;
  }
  std::printf("\ncorporate folders:\n");
  for (const Folder& folder : folders) {
    std::printf("  #%-4d %-18s in #%d\n", folder.id, folder.name.c_str(), folder.parentId);
  }

  const Folder* finance = FindFolder(folders, "Finance");
  if (finance == nullptr) return;
  zq_utf8string folderId(std::to_string(finance->id));
  std::vector<Document> documents;
  if (!session.GetCorporateDocuments(documents, folderId, err)) {
    demo::Failed("documents: FAILED (%s)\n", err.c_str());
    return;
  }
  std::printf("\ndocuments in %s:\n", finance->name.c_str());
  const Document* report = nullptr;
  for (const Document& doc : documents) {
    std::printf("  #%-4d %-12s kind %-2d .%-4s %s\n", doc.id, doc.name.c_str(), doc.docType, doc.ext.c_str(),
                doc.description.c_str());
    if (doc.docType == DocTypeOrvik) report = &doc;
  }
  if (report == nullptr) return;

  // The report server's client belongs to the session: made, and its server
  // instance opened, on first use; closed when the session goes.
  OVVelisca* reportServer = session.getVSKServer();
  if (reportServer == nullptr) {
    demo::Failed("report server: not reachable\n");
    return;
  }
  sCube cube;
  const zq_utf8string reportName("Margins"), repository("Finance");
  if (reportServer->GetDocView(report->id, report->name, reportName, repository, /*refresh=*/true, cube) != 0) {
    demo::Failed("report %s: FAILED (see the log)\n", reportName.c_str());
    return;
  }
  std::printf("\nreport \"%s\" of %s, refreshed, read over IIOP:\n", reportName.c_str(), report->name.c_str());
  demo::PrintCube(cube, 20);
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // keep our lines in order with the log's
  const std::string logFile = SendTheLogToAFile();
  std::printf("tessaran demo host\n\n");

  // The embedded platform: the sample repository, with passwords of this run.
  const std::string alicePassword = RandomSecret();
  sdk::RepositoryPtr repository = sdk::LoadRepositoryFile(
      TESSARAN_SAMPLE_REPOSITORY, [&](const std::string& user) -> std::optional<std::string> {
        if (user == "alice") return alicePassword;
        return std::nullopt;
      });
  const std::string supervisorKey = RandomSecret();
  repository->directory().registerToken("demo-cms@" + supervisorKey, sdk::ids::kAdministratorUser);
  sdk::InstallRepository(repository);

  // The report server the documents live on, found by the CMS name that
  // starts every logon token of this CMS.
  std::unique_ptr<demo::SimulatedReportServer> reportServer;
  if (demo::SimulatedReportServer::available()) {
    reportServer = std::make_unique<demo::SimulatedReportServer>("demo-cms", TESSARAN_DEMO_DOCUMENTS);
  } else {
    std::printf("(the simulated report server was not built: omniORB is missing)\n");
  }

  // 1. Start-up: the CMS name, then the supervisor session.
  NXSession::SetCMSName(QUASTEL_NS::SWCharString(u"demo-cms"));
  QUASTEL_NS::SWCharString key;
  key.fromUTF8(supervisorKey.c_str());
  if (NXSession::CreateSupervisorSession(key)) {
    std::printf("supervisor session: created\n");
  } else {
    demo::Failed("supervisor session: FAILED\n");
  }
  NXSession::CreateSessionCachingThread();

  // 2. A request with a user name and password.
  zq_utf8string user("alice"), password(alicePassword), cms("demo-cms"), auth("secEnterprise");
  std::string token;
  {
    NXSession alice(user, password, cms, auth);
    PrintIdentity("password logon", alice);
    BrowseAndRead(alice);
    demo::ShowDashboards(alice, repository);
    token = alice.GetToken();
  }  // the session ends with its request, closing its report-server instance

  std::printf("\n");
  // 3. Requests that carry alice's logon token: the first logs on, the
  //    second is answered from the session cache without a logon.
  const auto logonsBefore = repository->activity().tokenLogons();
  {
    NXSession first(token.c_str(), true);
    NXSession second(token.c_str(), true);
    PrintIdentity("cached token logon", second);
    demo::ShowStorage(second, repository);
  }
  std::printf("token logons sent to the platform for two cached requests: %lld\n",
              static_cast<long long>(repository->activity().tokenLogons() - logonsBefore));
  demo::RunUniverseScene(token);

  demo::BuildSaveAndReadDocument("alice", alicePassword);

  demo::ScheduleListAndRemove(repository, "alice");

  // 4. Shutdown: stops the cache thread, releases the supervisor session,
  //    the application objects and the session manager.
  NXSession::EndSessionCachingThread();
  sdk::InstallRepository(nullptr);
  reportServer.reset();
  std::printf("\nshut down\n");
  if (logFile.empty()) {
    std::printf("the library's log went to standard error\n");
  } else {
    std::printf("the library's log: %s\n", logFile.c_str());
  }
  if (demo::Failures() == 0) {
    std::printf("every scene ran; the refusals above marked \"meant\" are the demo's own\n");
    return 0;
  }
  std::printf("%d step(s) of the scenes FAILED; the log says why\n", demo::Failures());
  return 1;
}
