// Test doubles for the retry proxy: a managed service whose every step is
// scripted and logged, and a local report-server stub whose calls are
// scripted by their arguments.
#ifndef TESSARAN_TESTS_LQCORBAGEN_SCRIPTED_SERVICE_H
#define TESSARAN_TESTS_LQCORBAGEN_SCRIPTED_SERVICE_H

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "OVVSKServer/OVVSKServer.h"
#include "idl/ovvsk_operations.h"
#include "rendohelper/rendohelper.h"

namespace proxy_test {

// A managed service with no server of its own: each step does what the test
// scripted (defaults: usable, recoverable as the framework decides,
// revalidation makes it ACTIVE) and is logged by name.
//
// The log holds "pulse", "lock", "unlock", "checkState", "trigger",
// "getStub", "isRecoverable", "reValidate", "name", and, while
// recordRefs is set, "addRef" and "release". A revalidation made while the
// calling thread holds the session lock is logged as "reValidate(locked)".
class ScriptedService : public RENDO_NS::ManagedService {
 public:
  explicit ScriptedService(CORBA_Object* stub = nullptr)
      : RENDO_NS::ManagedService(u"OVVSK", {}, {}), stub_(stub) {
    state = ACTIVE;
  }

  std::function<bool()> checkStateScript;
  std::function<CORBA_Object*()> getStubScript;
  std::function<bool(CORBA_SystemException&)> isRecoverableScript;
  std::function<void()> reValidateScript;
  std::function<void()> triggerScript;
  std::atomic<bool> recordRefs{false};

  std::vector<std::string> events() const {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    return events_;
  }
  int count(const std::string& event) const {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    int n = 0;
    for (const std::string& e : events_) n += e == event ? 1 : 0;
    return n;
  }
  void clearEvents() {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    events_.clear();
  }

  void pulse() override { log("pulse"); }
  void getSessionLock() override {
    sessionLock_.lock();
    ++lockDepthOnThisThread;
    log("lock");
  }
  void releaseSessionLock() override {
    log("unlock");
    --lockDepthOnThisThread;
    sessionLock_.unlock();
  }
  bool checkState() override {
    log("checkState");
    return checkStateScript ? checkStateScript() : true;
  }
  CORBA_Object* getStub() override {
    log("getStub");
    return getStubScript ? getStubScript() : stub_;
  }
  bool isRecoverable(CORBA_SystemException& e) override {
    log("isRecoverable");
    return isRecoverableScript ? isRecoverableScript(e) : RENDO_NS::IsRecoverableFailure(e);
  }
  void reValidate() override {
    log(lockDepthOnThisThread > 0 ? "reValidate(locked)" : "reValidate");
    if (reValidateScript) {
      reValidateScript();
    } else {
      state = ACTIVE;
    }
  }
  void triggerTestExceptions() override {
    log("trigger");
    if (triggerScript) triggerScript();
  }
  QUASTEL_NS::SWCharString getServiceName() const override {
    log("name");
    return u"OVVSK";
  }
  int32_t addRef() noexcept override {
    if (recordRefs) log("addRef");
    return ManagedService::addRef();
  }
  int32_t release() noexcept override {
    if (recordRefs) log("release");
    return ManagedService::release();
  }

 private:
  void log(const char* event) const {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    events_.emplace_back(event);
  }

  CORBA_Object* stub_;
  std::recursive_mutex sessionLock_;
  static inline thread_local int lockDepthOnThisThread = 0;
  mutable std::mutex eventsMutex_;
  mutable std::vector<std::string> events_;
};

// A local report-server object. ping's behaviour is chosen by its first
// argument:
//   "ok"           returns 7 and answers "pong"
//   "transient"    CORBA_TRANSIENT "peer went away", completed NO (recoverable)
//   "flaky"        as "transient" on the stub's odd-numbered pings, else as "ok"
//   "unknown"      CORBA_UNKNOWN "user exception reply", completed NO (not recoverable)
//   "other"        a std::runtime_error
// initInstance runs `initScript` (default: returns 0 and answers "init").
// postMessage counts its calls; getPpn answers "ppn".
class ScriptedStub : public OVVSKServer_OVVSK {
 public:
  std::function<CORBA_ULong(const ASFTypes_UTF8String&, ASFTypes_UTF8String*&)> initScript;
  std::function<void()> postScript;
  std::atomic<int> pings{0};
  std::atomic<int> inits{0};
  std::atomic<int> posts{0};

  CORBA_ULong ping(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String&, const ASFTypes_UTF8String&,
                   ASFTypes_UTF8String*& answer) override;
  CORBA_ULong initInstance(const ASFTypes_UTF8String& userInfo, ASFTypes_UTF8String*& answer) override {
    ++inits;
    if (initScript) return initScript(userInfo, answer);
    answer = new ASFTypes_UTF8String(idl_test::Text("init"));
    return 0;
  }
  void postMessage(const ASFTypes_UTF8String&, CORBA_ULong, const ASFTypes_UTF8String&) override {
    ++posts;
    if (postScript) postScript();
  }
  char* getPpn() override { return CORBA_string_dup("ppn"); }
};

}  // namespace proxy_test

#endif  // TESSARAN_TESTS_LQCORBAGEN_SCRIPTED_SERVICE_H
