#include "simulated_report_server.h"

#include "rendohelper/server_registry.h"
#include "support/report_peer_fixture.h"

namespace demo {

bool SimulatedReportServer::available() { return tessaran_test::ReportPeer::available(); }

SimulatedReportServer::SimulatedReportServer(const std::string& cmsName, const std::string& documentsDirectory)
    : cmsName_(cmsName) {
  tessaran_test::ReportPeerOptions options;
  options.documents = documentsDirectory;
  peer_ = std::make_unique<tessaran_test::ReportPeer>(options);
  // A session's report client looks its server up by the name its logon
  // token starts with: the CMS the user logged on to.
  RENDO_NS::ServerRegistry::setServer(cmsName_, {peer_->ior()});
}

SimulatedReportServer::~SimulatedReportServer() { RENDO_NS::ServerRegistry::removeServer(cmsName_); }

}  // namespace demo
