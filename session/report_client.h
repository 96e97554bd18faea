// The report-server client a session and its copies share.
//
// A session makes its client (OVVelisca) on first use and initialises it; its
// copies share that one client, and the last of them to go closes and frees
// it. The share is a counted object: each session holding it owns one
// reference. Its mutex makes sure that two threads asking at once (on one
// session, or on copies) make one client between them, and that a client is
// handed out only after its initialisation succeeded.
#ifndef TESSARAN_SESSION_REPORT_CLIENT_H
#define TESSARAN_SESSION_REPORT_CLIENT_H

#include <mutex>

#include "quastelw/refcount.h"
#include "talvoc/zq_utf8string.h"

class OVVelisca;

// How the session core makes, initialises, closes and frees a client. The
// library binds this to OVVelisca (report_client_binding.cpp); tests put a
// fake in its place (session_test::SetReportClientBinding).
struct ReportClientBinding {
  OVVelisca* (*create)(const char* logonToken);
  int (*initInstance)(OVVelisca* client, zq_utf8string& err);
  int (*closeInstance)(OVVelisca* client, zq_utf8string& err);
  void (*destroy)(OVVelisca* client);
};

// The binding to the report-requests subsystem's OVVelisca.
const ReportClientBinding& LibraryReportClientBinding();
// The binding in use (the library's unless a test replaced it).
ReportClientBinding CurrentReportClientBinding();

class NXSessionReportClient : public QUASTEL_NS::CRefCount {
 public:
  NXSessionReportClient() = default;
  NXSessionReportClient(const NXSessionReportClient&) = delete;
  NXSessionReportClient& operator=(const NXSessionReportClient&) = delete;

  // The ready client: made from `logonToken` and initialised on the first
  // call. Null when initialisation answered failure (the client is freed and
  // the next call tries again). When initialisation throws, the new client is
  // freed and the exception passes on.
  OVVelisca* get(const char* logonToken);

 protected:
  // The last holder is gone: closes the client and frees it. A failure of
  // either is logged with its reason and goes no further.
  ~NXSessionReportClient() override;

 private:
  std::mutex mutex_;
  OVVelisca* client_ = nullptr;  // owned; set only once initialised
  ReportClientBinding binding_{};
};

#endif  // TESSARAN_SESSION_REPORT_CLIENT_H
