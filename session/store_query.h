// Running a query on an info store and taking objects out of its answer: the
// steps every repository member takes. The reporting forms hand each failed
// step to NXSession::HandleError with the caller's context text for it, so
// every member keeps its own log texts.
#ifndef TESSARAN_SESSION_STORE_QUERY_H
#define TESSARAN_SESSION_STORE_QUERY_H

#include "com/com.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"

namespace session_query {

// result := what the store answers to `query`; false when it refuses the
// query or answers nothing at all. Nothing is reported.
inline bool RunQuery(ISInfoStore* store, const CComBSTR& query, CComPtr<ISInfoObjects>& result) {
  return SUCCEEDED(store->Query(query, &result)) && result != nullptr;
}

// item := item `index` (from 1) of an answer; false when it cannot be had.
// Nothing is reported.
inline bool ItemAt(ISInfoObjects* objects, LONG index, CComPtr<ISInfoObject>& item) {
  return SUCCEEDED(objects->get_Item(CComVariant(index), &item)) && item != nullptr;
}

// found := the answer to `query`, count := how many objects it holds (found
// is emptied and count zeroed first). False after a failed step, reported
// with `queryFailed` or `countFailed`; what an empty answer means is the
// caller's to say.
bool CountedQuery(ISInfoStore* store, const CComBSTR& query, const char* queryFailed, const char* countFailed,
                  CComPtr<ISInfoObjects>& found, LONG& count, zq_utf8string& err);

// The context texts of FirstObject's steps.
struct FirstObjectSteps {
  const char* query;
  const char* count;
  const char* item;
};

enum class Lookup { Found, NotFound, Failed };

// item := the first object `query` returns; found keeps the whole answer for
// callers that commit it. NotFound, with err untouched and nothing logged,
// when the answer is empty; Failed after a step reported with its text.
Lookup FirstObject(ISInfoStore* store, const CComBSTR& query, const FirstObjectSteps& steps,
                   CComPtr<ISInfoObjects>& found, CComPtr<ISInfoObject>& item, zq_utf8string& err);
Lookup FirstObject(ISInfoStore* store, const CComBSTR& query, const FirstObjectSteps& steps,
                   CComPtr<ISInfoObject>& item, zq_utf8string& err);

}  // namespace session_query

#endif  // TESSARAN_SESSION_STORE_QUERY_H
