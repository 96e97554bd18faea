/*
 * Sets up the world the document tests run in: a simulated repository with its users, folders and
 * logon tokens, the CMS name and supervisor session, and, when asked for, an in-process simulated
 * report server whose saves land in that repository. The constructor's order matters: the
 * repository is installed before tokens are registered and sessions are created, and alice's
 * session is opened last, after any local server is installed.
 */
#include "documents_world.h"

#include <cstring>

#include "report_sim/repository_bridge.h"

namespace documents_test {

namespace {

sdk::RepositorySettings Settings() {
  sdk::RepositorySettings settings;
  settings.cmsName = "DOCCMS";
  return settings;
}

// Loaded once per process and kept for its whole life, so every world shares one store.
const report_sim::DocumentStore& SampleStore() {
  static const auto* store = new report_sim::DocumentStore(
      report_sim::DocumentStore::load_directory(report_sim::sample_documents_directory()));
  return *store;
}

}  // namespace

DocumentsWorld::DocumentsWorld(bool localServer)
    : builder_(Settings()), repository_(builder_.repository()), installed_(repository_) {
  aliceIds_ = builder_.user("alice", "alice-pw");
  bobIds_ = builder_.user("bob", "bob-pw");
  builder_.user("carol", "carol-pw");
  samples_ = builder_.folder("Samples");
  finance_ = builder_.folder("Finance");
  // Both tokens start with the CMS name set below, and each maps to the user the session acting on
  // it is expected to be.
  builder_.registerToken(kAliceToken, aliceIds_.user);
  builder_.registerToken("DOCCMS@supervisor-key", sdk::ids::kAdministratorUser);
  NXSession::SetCMSName(QUASTEL_NS::SWCharString(u"DOCCMS"));
  NXSession::CreateSupervisorSession(QUASTEL_NS::SWCharString(u"supervisor-key"));

  if (localServer) {
    // The store is static, so the shared pointer gets a deleter that does nothing.
    const std::shared_ptr<const report_sim::DocumentStore> store(&SampleStore(),
                                                                 [](const report_sim::DocumentStore*) {});
    auto simulator = std::make_shared<report_sim::Server>(store);
    // The simulator's saves become objects in this world's repository.
    report_sim::StoreSavesIn(*simulator, repository_);
    server_ = new RecordingLocalServer(simulator);
    installation_ = std::make_unique<report_sim::LocalServerInstallation>(server_.in());
  }
  alice_ = std::make_unique<NXSession>(kAliceSessionToken, false);
}

// The session goes first, while the local server is still installed, and the installation goes
// next, before server_ and the repository members are destroyed.
DocumentsWorld::~DocumentsWorld() {
  alice_.reset();
  installation_.reset();
}

Universe DocumentsWorld::SampleUniverse() {
  return Universe("AfEFashionUniverse01", "eFashion", "eFashion retail", 7, "Universes", 0);
}

std::vector<std::string> DocumentsWorld::Operations() const {
  std::vector<std::string> operations;
  // server_ is null unless the world was built with localServer, so this must not run then.
  for (const SeenCall& call : server_->calls()) operations.push_back(call.operation);
  return operations;
}

std::vector<std::string> DocumentsWorld::Errors() const {
  std::vector<std::string> texts;
  for (const lqtools::LogRecord& record : log_.records()) {
    if (record.kind == lqtools::LogKind::Error) texts.push_back(record.caption + " | " + record.text);
  }
  return texts;
}

std::string DocTokenOf(const std::string& answer) {
  const std::size_t element = answer.find("<DOCTOKEN VALUE=\"");
  if (element == std::string::npos) return "(none)";
  // For an answer holding <DOCTOKEN VALUE="t42"/>, start points at 't' and the next quote ends the
  // value, giving "t42"; with no closing quote the length is huge and substr takes the rest of the
  // answer.
  const std::size_t start = element + std::strlen("<DOCTOKEN VALUE=\"");
  return answer.substr(start, answer.find('"', start) - start);
}

}  // namespace documents_test
