// The simulated report server in this process, as a load test needs it: it
// counts every operation it runs by the request (thread and round) that sent
// it, and fails some calls the way a network fails them:
//  - every `transientEvery`-th call fails before it runs with TRANSIENT,
//    completed NO: nothing ran, so the retry proxy may and should try again;
//  - every `maybeEvery`-th getDPResults runs and then fails with
//    COMM_FAILURE, completed MAYBE: the server did the work, so the proxy
//    must not run it again and the read must end in an error.
// A call run twice shows as a count above one for its request.
#ifndef TESSARAN_TESTS_HOST_LOAD_COUNTING_LOCAL_SERVER_H
#define TESSARAN_TESTS_HOST_LOAD_COUNTING_LOCAL_SERVER_H

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "report_sim/local_server.h"

namespace host_load {

class CountingLocalServer : public report_sim::LocalServer {
 public:
  // (thread, round, operation) -> how often the server ran it.
  using Runs = std::map<std::tuple<int, int, std::string>, int>;

  explicit CountingLocalServer(std::shared_ptr<report_sim::Server> simulator)
      : LocalServer(std::move(simulator)) {}

  // Starts failing calls (0: never).
  void injectFaults(int transientEvery, int maybeEvery) {
    transientEvery_.store(transientEvery);
    maybeEvery_.store(maybeEvery);
  }

  // The request the calling thread works for; the server runs on the
  // caller's thread, so this tags every call the request makes.
  static void SetRequest(int thread, int round);

  Runs runs() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return runs_;
  }
  int transientFailures() const { return transientFailures_.load(); }
  int maybeFailures() const { return maybeFailures_.load(); }

  CORBA_ULong initInstance(const ASFTypes_UTF8String& userInfo, ASFTypes_UTF8String*& answer) override {
    beforeRun();
    const CORBA_ULong status = LocalServer::initInstance(userInfo, answer);
    ran("initInstance");
    return status;
  }
  CORBA_ULong closeInstance(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer) override {
    beforeRun();
    const CORBA_ULong status = LocalServer::closeInstance(in1, answer);
    ran("closeInstance");
    return status;
  }
  CORBA_ULong openDocumentMDP(const ASFTypes_UTF8String& token, OVVSKServer_TokenMode in2,
                              const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                              ASFTypes_UTF8String*& answer) override {
    beforeRun();
    const CORBA_ULong status = LocalServer::openDocumentMDP(token, in2, in3, in4, answer);
    ran("openDocumentMDP");
    return status;
  }
  CORBA_ULong processDPCommands(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                                OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4, CORBA_Boolean in5,
                                ASFTypes_UTF8String*& answer) override {
    beforeRun();
    const CORBA_ULong status = LocalServer::processDPCommands(token, docToken, in3, in4, in5, answer);
    ran("processDPCommands");
    return status;
  }
  CORBA_ULong getDPResults(const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken,
                           const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                           OVVSKServer_DPOutputFormat in5, ASFTypes_UTF8String*& answer) override;

 private:
  void beforeRun();
  void ran(const char* operation);

  std::atomic<int> transientEvery_{0};
  std::atomic<int> maybeEvery_{0};
  std::atomic<int> calls_{0};
  std::atomic<int> resultCalls_{0};
  std::atomic<int> transientFailures_{0};
  std::atomic<int> maybeFailures_{0};
  mutable std::mutex mutex_;
  Runs runs_;
};

}  // namespace host_load

#endif  // TESSARAN_TESTS_HOST_LOAD_COUNTING_LOCAL_SERVER_H
