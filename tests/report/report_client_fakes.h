// In-process stand-ins around the report client: a report-server object, the
// managed service that lends it (the simulated server's, report_sim_local),
// and a service manager that records every lookup. The client and its retry
// proxy run unchanged on top of them.
#ifndef TESSARAN_TESTS_REPORT_REPORT_CLIENT_FAKES_H
#define TESSARAN_TESTS_REPORT_REPORT_CLIENT_FAKES_H

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "LQCorbaGen/OVVSK_helper.h"
#include "OVVSKServer/OVVSKServer.h"
#include "rendohelper/rendohelper.h"
#include "report_sim/local_server.h"

namespace report_client_test {

using report_sim::Bytes;
using report_sim::LocalService;
using report_sim::NewAnswer;

// A report-server object in this process. initInstance and closeInstance
// record what they were sent and answer (status, answer text) as scripted.
class LocalReportServer : public OVVSKServer_OVVSK {
 public:
  struct Answer {
    CORBA_ULong status = 0;
    std::string text;
  };
  Answer initAnswer;
  Answer closeAnswer;

  CORBA_ULong initInstance(const ASFTypes_UTF8String& userInfo, ASFTypes_UTF8String*& answer) override {
    record("initInstance " + Bytes(userInfo));
    answer = NewAnswer(initAnswer.text);
    return initAnswer.status;
  }
  CORBA_ULong closeInstance(const ASFTypes_UTF8String& sessionKey, ASFTypes_UTF8String*& answer) override {
    record("closeInstance " + Bytes(sessionKey));
    answer = NewAnswer(closeAnswer.text);
    return closeAnswer.status;
  }
  std::vector<std::string> calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

 private:
  void record(std::string call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// What one lookup was given.
struct Lookup {
  int32_t kind = 0;
  std::u16string serviceName;
  std::u16string clusterName;
  std::u16string serverKind;
  std::u16string serverName;
  bool failover = false;
  std::u16string userURI;
  std::u16string logonToken;
  bool factoryMakesReportServerHelpers = false;
};

// A service manager that records each lookup and answers with `answer`
// (which may throw). Installed as the process's manager while it lives.
class RecordingServiceMgr : public RENDO_NS::IServiceMgr {
 public:
  std::function<QUASTEL_NS::CSmartRefCountPtr<RENDO_NS::IManagedService>()> answer;

  void lookup(QUASTEL_NS::CSmartRefCountPtr<RENDO_NS::IManagedService>& service, int32_t kind,
              const QUASTEL_NS::SWCharString& serviceName,
              const QUASTEL_NS::CSmartRefCountPtr<RENDO_NS::ServerSpec>& spec,
              const QUASTEL_NS::SWCharString& userURI, const QUASTEL_NS::SWCharString& logonToken,
              RENDO_NS::IManagedService::IHelperFactory* factory) override {
    Lookup seen;
    seen.kind = kind;
    seen.serviceName = serviceName.str();
    if (spec) {
      seen.clusterName = spec->getClusterName().str();
      seen.serverKind = spec->getServerKind().str();
      seen.serverName = spec->getServerName().str();
      seen.failover = spec->getFailover();
    }
    seen.userURI = userURI.str();
    seen.logonToken = logonToken.str();
    if (factory != nullptr) {
      RENDO_NS::IManagedService::IStubHelper* helper = factory->create();
      seen.factoryMakesReportServerHelpers = dynamic_cast<OVVSK_Helper*>(helper) != nullptr;
      if (helper != nullptr) helper->release();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lookups_.push_back(seen);
    }
    service.reset();
    if (answer) service = answer();
  }

  std::vector<Lookup> lookups() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lookups_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Lookup> lookups_;
};

// Installs a RecordingServiceMgr for its own life and restores the
// framework's manager afterwards.
class InstalledServiceMgr {
 public:
  InstalledServiceMgr() {
    manager_.attach(new RecordingServiceMgr);
    previous_ = RENDO_NS::ServiceMgrFactory::setServiceMgr(manager_);
  }
  ~InstalledServiceMgr() { RENDO_NS::ServiceMgrFactory::setServiceMgr(previous_); }
  InstalledServiceMgr(const InstalledServiceMgr&) = delete;
  InstalledServiceMgr& operator=(const InstalledServiceMgr&) = delete;

  RecordingServiceMgr* operator->() const { return manager_.get(); }

 private:
  QUASTEL_NS::CSmartRefCountPtr<RecordingServiceMgr> manager_;
  QUASTEL_NS::CSmartRefCountPtr<RENDO_NS::IServiceMgr> previous_;
};

}  // namespace report_client_test

#endif  // TESSARAN_TESTS_REPORT_REPORT_CLIENT_FAKES_H
