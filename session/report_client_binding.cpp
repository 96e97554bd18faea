// The session core's binding to the report-requests subsystem's per-session
// report-server client, OVVelisca.
#include "report/ovvelisca.h"
#include "session/report_client.h"

namespace {

OVVelisca* CreateClient(const char* logonToken) { return new OVVelisca(logonToken); }
int InitClient(OVVelisca* client, zq_utf8string& err) { return client->InitInstance(err); }
int CloseClient(OVVelisca* client, zq_utf8string& err) { return client->CloseInstance(err); }
void DestroyClient(OVVelisca* client) { delete client; }

}  // namespace

const ReportClientBinding& LibraryReportClientBinding() {
  static const ReportClientBinding binding{CreateClient, InitClient, CloseClient, DestroyClient};
  return binding;
}
