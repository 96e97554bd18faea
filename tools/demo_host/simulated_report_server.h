// The report server of the demo: the simulated report server, serving the
// sample documents over IIOP on 127.0.0.1 from its own process (the test
// peer), registered under the CMS's name so that sessions of that CMS find
// it. Stopped when the object goes.
#ifndef TESSARAN_DEMO_SIMULATED_REPORT_SERVER_H
#define TESSARAN_DEMO_SIMULATED_REPORT_SERVER_H

#include <memory>
#include <string>

namespace tessaran_test {
class ReportPeer;
}

namespace demo {

class SimulatedReportServer {
 public:
  // Throws std::runtime_error when the server was not built or cannot start.
  SimulatedReportServer(const std::string& cmsName, const std::string& documentsDirectory);
  ~SimulatedReportServer();
  SimulatedReportServer(const SimulatedReportServer&) = delete;
  SimulatedReportServer& operator=(const SimulatedReportServer&) = delete;

  // Whether this build has the server (it needs omniORB).
  static bool available();

 private:
  std::string cmsName_;
  std::unique_ptr<tessaran_test::ReportPeer> peer_;
};

}  // namespace demo

#endif  // TESSARAN_DEMO_SIMULATED_REPORT_SERVER_H
