// OVDocManager: makes the host's documents and report helpers.
// LumoraReportHelper: an info store and an enterprise session of the
// platform's SDK held for the host, a numeric read of a report document, a
// clean-up call and the common error path.
#ifndef TESSARAN_OV_DOC_MANAGER_H
#define TESSARAN_OV_DOC_MANAGER_H

#include <map>

#include "com/comptr.h"
#include "sdk/com/session_interfaces.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"
#include "tessaran/export.h"
#include "tessaran/ov_document.h"

class NXSession;

class TESSARAN_API LumoraReportHelper {
 public:
  LumoraReportHelper();
  LumoraReportHelper(const LumoraReportHelper& other);
  LumoraReportHelper& operator=(const LumoraReportHelper& other);
  // Releases the enterprise session, then the info store.
  virtual ~LumoraReportHelper();

  // Each replaces the held interface only when the new one differs.
  void put_InfoStore(ISInfoStore* store);
  void put_EnterpriseSession(ISEnterpriseSession* enterpriseSession);

  static void cleanUp();
  double lumorareportdata(NXSession* session, zq_utf8string& reportCuid, bool latestInstance, zq_utf8string& owner,
                          zq_utf8string& parameter1, zq_utf8string& parameter2, long offset);

  // Logs and throws (a zq_utf8string, by value) the text of a failure: for
  // code 1 message 64 of the tool library's catalogue in the session's locale
  // ("en_US" without a session), for any other code the description of the
  // calling thread's COM error object ("" when there is none).
  [[noreturn]] void HandleError(long code, NXSession* session);

 protected:
  CComPtr<ISInfoStore> infoStore;
  CComPtr<ISEnterpriseSession> enterpriseSession;
};

class TESSARAN_API OVDocManager {
 public:
  OVDocManager() = delete;

  // A report-server document when DOCEXT is "ovd" (letter case ignored),
  // any other kind otherwise; bound to `session`. The host deletes it.
  static OVDocument* getDoc(const std::map<zq_utf8string, zq_utf8string>& values, NXSession* session);
  // An empty report-server document bound to `session`.
  static OVDocument* createOVVSKDocument(NXSession* session);
  static LumoraReportHelper* createLumoraReportHelper();
  // Null is ignored.
  static void deleteLumoraReportHelper(LumoraReportHelper* helper);
};

#endif  // TESSARAN_OV_DOC_MANAGER_H
