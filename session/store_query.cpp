/*
 * Carries out the query steps the repository members share: CountedQuery runs a query and reads
 * its count, reporting a failed step with the caller's text, and FirstObject adds taking item 1
 * and sorts the outcome into Found, NotFound or Failed.
 */
#include "session/store_query.h"

#include "tessaran/nxsession.h"

namespace session_query {

bool CountedQuery(ISInfoStore* store, const CComBSTR& query, const char* queryFailed, const char* countFailed,
                  CComPtr<ISInfoObjects>& found, LONG& count, zq_utf8string& err) {
  // Emptied first, since a failed query must leave no earlier answer behind.
  found.Release();
  count = 0;
  if (!RunQuery(store, query, found)) return NXSession::HandleError(queryFailed, err);
  if (FAILED(found->get_Count(&count))) return NXSession::HandleError(countFailed, err);
  return true;
}

Lookup FirstObject(ISInfoStore* store, const CComBSTR& query, const FirstObjectSteps& steps,
                   CComPtr<ISInfoObjects>& found, CComPtr<ISInfoObject>& item, zq_utf8string& err) {
  LONG count = 0;
  if (!CountedQuery(store, query, steps.query, steps.count, found, count, err)) return Lookup::Failed;
  // An empty answer is no failure: err stays untouched.
  if (count < 1) return Lookup::NotFound;
  if (!ItemAt(found, 1, item)) {
    NXSession::HandleError(steps.item, err);
    return Lookup::Failed;
  }
  return Lookup::Found;
}

Lookup FirstObject(ISInfoStore* store, const CComBSTR& query, const FirstObjectSteps& steps,
                   CComPtr<ISInfoObject>& item, zq_utf8string& err) {
  CComPtr<ISInfoObjects> found;
  return FirstObject(store, query, steps, found, item, err);
}

}  // namespace session_query
