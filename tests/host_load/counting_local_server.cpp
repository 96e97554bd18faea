/*
 * Tags each simulated server call with the calling thread's request and fails some calls on
 * purpose: beforeRun may throw before a call runs, ran records a finished call under the mutex,
 * and getDPResults may drop a reply after recording it.
 */
#include "counting_local_server.h"

namespace host_load {

namespace {

struct Request {
  int thread = -1;
  int round = -1;
};

// Each thread has its own tag, so concurrent requests never overwrite each other's; -1 marks a
// thread that never called SetRequest.
thread_local Request t_request;

}  // namespace

void CountingLocalServer::SetRequest(int thread, int round) { t_request = {thread, round}; }

void CountingLocalServer::beforeRun() {
  const int every = transientEvery_.load();
  // One counter serves every operation, so with every = 7 the 7th, 14th, and so on call of any
  // kind throws.
  if (every > 0 && ++calls_ % every == 0) {
    ++transientFailures_;
    throw CORBA_TRANSIENT("the connection was refused", 0, CORBA_COMPLETED_NO);
  }
}

void CountingLocalServer::ran(const char* operation) {
  std::lock_guard<std::mutex> hold(mutex_);
  ++runs_[std::make_tuple(t_request.thread, t_request.round, std::string(operation))];
}

CORBA_ULong CountingLocalServer::getDPResults(const ASFTypes_UTF8String& token,
                                              const ASFTypes_UTF8String& docToken,
                                              const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                                              OVVSKServer_DPOutputFormat in5, ASFTypes_UTF8String*& answer) {
  beforeRun();
  ASFTypes_UTF8String* results = nullptr;
  const CORBA_ULong status = LocalServer::getDPResults(token, docToken, in3, in4, in5, results);
  ran("getDPResults");
  const int every = maybeEvery_.load();
  // This counter is checked only after ran, so a dropped reply still shows once in runs_.
  if (every > 0 && ++resultCalls_ % every == 0) {
    // The reply is lost on its way back: the caller never sees it.
    delete results;
    ++maybeFailures_;
    throw CORBA_COMM_FAILURE("the connection broke while the reply was read", 0, CORBA_COMPLETED_MAYBE);
  }
  answer = results;
  return status;
}

}  // namespace host_load
