// The world the document tests run in: a repository in the simulated
// platform (users alice, bob and carol; corporate folders Samples and
// Finance), the CMS and its supervisor session, the simulated report server
// in this process (recording its calls) whose saves become repository
// objects, and alice's logged-on session.
#ifndef TESSARAN_TESTS_REPORT_DOCUMENTS_WORLD_H
#define TESSARAN_TESTS_REPORT_DOCUMENTS_WORLD_H

#include <memory>
#include <string>
#include <vector>

#include "lqtools/log.h"
#include "recording_local_server.h"
#include "report_sim/document_store.h"
#include "sdk/sdk.h"
#include "tessaran/nxsession.h"
#include "tessaran/universe.h"

namespace documents_test {

using data_reads_test::RecordingLocalServer;
using data_reads_test::SeenCall;

constexpr char kAliceToken[] = "DOCCMS@alice-logon-key";
constexpr char kAliceSessionToken[] = "DOCCMS@alice-logon-key\nserver-affinity";

class DocumentsWorld {
 public:
  // Without `localServer` the report client finds its server as the host's
  // would (the client framework's registry, under the CMS name), and
  // server() must not be used.
  explicit DocumentsWorld(bool localServer = true);
  ~DocumentsWorld();

  // The sample universe new documents are built on (one prompt, "Which state?").
  static Universe SampleUniverse();

  NXSession& alice() { return *alice_; }
  RecordingLocalServer& server() { return *server_.in(); }
  const sdk::RepositoryPtr& repository() const { return repository_; }
  std::int32_t samples() const { return samples_; }
  std::int32_t finance() const { return finance_; }
  std::int32_t aliceUser() const { return aliceIds_.user; }
  std::int32_t bobInbox() const { return bobIds_.inbox; }

  // The operations of the calls the server saw, in order.
  std::vector<std::string> Operations() const;
  // Error records as "caption | text".
  std::vector<std::string> Errors() const;

 private:
  lqtools::test::LogCapture log_;
  sdk::testing::RepositoryBuilder builder_;
  sdk::RepositoryPtr repository_;
  sdk::testing::ScopedRepository installed_;
  sdk::testing::UserIds aliceIds_, bobIds_;
  std::int32_t samples_ = 0, finance_ = 0;
  OBObjVar<RecordingLocalServer> server_;
  std::unique_ptr<report_sim::LocalServerInstallation> installation_;
  std::unique_ptr<NXSession> alice_;
};

// The VALUE of an answer's <DOCTOKEN .../> element ("(none)" without one).
std::string DocTokenOf(const std::string& answer);

}  // namespace documents_test

#endif  // TESSARAN_TESTS_REPORT_DOCUMENTS_WORLD_H
