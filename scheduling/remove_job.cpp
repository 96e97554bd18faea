// Removing a job: every instance of it under the scheduler's program object.
#include "scheduling/job_repository.h"
#include "session/store_query.h"
#include "tessaran/nxsession.h"
#include "tessaran/scheduler.h"

// The id and the program object's id are both written as signed decimal, so a uint32_t id above
// 2147483647 is cast and appears negative: 4294967295 becomes "-1".
bool itSchedulerClnt::nxRemoveJob(jobType type, uint32_t id, zq_utf8string& err) {
  CComPtr<ISInfoObject> program;
  if (!nxGetLQProgram(&program, err)) return false;
  LONG programId = 0;
  if (FAILED(program->get_ID(&programId))) return NXSession::HandleError("get LQ program ID failed in nxRemoveJob", err);
  const std::string jobId = scheduling::Decimal(static_cast<int32_t>(id));
  const std::string parent = scheduling::Decimal(programId);
  // Both forms stay under this scheduler's program object, so an id of any
  // other object in the repository deletes nothing.
  const std::string text =
      type == JOB_FIRE_RULE
          ? "select TOP 1000000 SI_ID from ci_infoobjects where si_parentid = " + parent +
                " and SI_PROCESSINFO.SI_RULE_ID =" + jobId
          : "select TOP 1000000 SI_ID from ci_infoobjects where SI_NEW_JOB_ID =" + jobId + " and si_parentid = " + parent;
  // The query runs on the supervisor session's store, not on a store of this client's own session.
  CComPtr<ISInfoStore> store = scheduling::SupervisorStore();
  if (store == nullptr) return NXSession::HandleError("Invalid Supervisor session -No Infostore", err);
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (!session_query::CountedQuery(store, CComBSTR(text.c_str()), "query object failed in nxRemoveJob",
                                   "get object count failed in nxRemoveJob", found, count, err)) {
    return false;
  }
  // Walks from the last index to the first, so if a deletion renumbers the items after it, no item
  // still to be deleted has moved.
  for (LONG n = count; n >= 1; --n) {
    if (FAILED(found->Delete(CComVariant(n)))) {
      return NXSession::HandleError("delete object from info collection failed in nxRemoveJob", err);
    }
  }
  // With no matches there is nothing to commit. A failed delete returns before this point, so the
  // deletions already made in the collection are not committed by this call.
  if (count > 0 && FAILED(store->Commit(found))) return NXSession::HandleError("commit objects failed in nxRemoveJob", err);
  return true;
}
