// The COM objects behind ISRightsAdmin, ISCacheControllerAdmin (which also
// answers ISRightsBatch) and ISBatch. The security cache keeps no answers of
// its own: every right question is answered from the repository, so
// registering rights in a batch only records the calls (for tests) and
// checks the batch cookies.
#ifndef SDK_COM_RIGHTS_OBJECTS_H
#define SDK_COM_RIGHTS_OBJECTS_H

#include <memory>
#include <mutex>
#include <set>

#include "com/com.h"
#include "sdk/com/rights_interfaces.h"
#include "sdk/com/session_context.h"

namespace sdk {

class RightsAdminObject : public com::ComObject<ISRightsAdmin> {
 public:
  explicit RightsAdminObject(SessionPtr session) : session_(std::move(session)) {}
  HRESULT QueryRight(LONG right, BSTR principal, BSTR object, BSTR kind, LONG mode, LONG* answer) override;

 private:
  SessionPtr session_;
};

// Batches that were begun and not yet committed or rolled back.
struct OpenBatches {
  std::mutex mutex;
  std::set<LONG> cookies;
  LONG next = 1;
};

class CacheControllerAdminObject : public com::ComObject<ISCacheControllerAdmin, ISRightsBatch> {
 public:
  explicit CacheControllerAdminObject(SessionPtr session)
      : session_(std::move(session)), batches_(std::make_shared<OpenBatches>()) {}
  HRESULT get_Batch(ISBatch** batch) override;
  HRESULT CacheRight(LONG right, BSTR principal, BSTR object, BSTR kind) override;
  HRESULT Prepare() override;

 private:
  SessionPtr session_;
  std::shared_ptr<OpenBatches> batches_;
};

class BatchObject : public com::ComObject<ISBatch> {
 public:
  BatchObject(SessionPtr session, std::shared_ptr<OpenBatches> batches)
      : session_(std::move(session)), batches_(std::move(batches)) {}
  HRESULT Begin(LONG* cookie) override;
  HRESULT Commit(LONG cookie) override;
  HRESULT Rollback(LONG cookie) override;

 private:
  HRESULT finish(const char* operation, const char* event, LONG cookie);
  SessionPtr session_;
  std::shared_ptr<OpenBatches> batches_;
};

}  // namespace sdk

#endif  // SDK_COM_RIGHTS_OBJECTS_H
