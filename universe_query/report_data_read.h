// The 32-bit line's report-data read and clean-up: the work of
// LumoraReportHelper::lumorareportdata and LumoraReportHelper::cleanUp on
// that line. The helper's members call these with their own state:
//
//   double LumoraReportHelper::lumorareportdata(NXSession* s, zq_utf8string& cuid, bool latest,
//       zq_utf8string& owner, zq_utf8string& p1, zq_utf8string& p2, long offset) {
//     return ReadReportData(infoStore, s, cuid, latest, owner, p1, p2, static_cast<int32_t>(offset),
//                           [&](long code) { HandleError(code, s); });
//   }
//   void LumoraReportHelper::cleanUp() { CleanUpReportData(); }
//
// `handleError(code)` reports a failed step and must throw (the helper's
// HandleError does); ThrowReportDataError is the same error path for
// callers without a helper. Every interface and text is released on every
// path, a throwing one included.
#ifndef TESSARAN_UNIVERSE_QUERY_REPORT_DATA_READ_H
#define TESSARAN_UNIVERSE_QUERY_REPORT_DATA_READ_H

#include <cstdint>
#include <functional>

#include "com/com.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"

class NXSession;

// The report's first value as a number. With `latestInstance` and an offset
// of 0 or less, one of the report's instances of `owner` is read instead:
// 0 the one that ended last, -1 the one before it, and so on.
double ReadReportData(CComPtr<ISInfoStore>& infoStore, NXSession* session, const zq_utf8string& reportCuid,
                      bool latestInstance, const zq_utf8string& owner, const zq_utf8string& parameter1,
                      const zq_utf8string& parameter2, int32_t offset, const std::function<void(long)>& handleError);

// Asks the report-data component to release what it holds; silent.
void CleanUpReportData();

// Logs and throws the error text as a zq_utf8string: message 64 in the
// session's locale for code 1, else the thread's COM error description.
[[noreturn]] void ThrowReportDataError(long code, NXSession* session);

#endif  // TESSARAN_UNIVERSE_QUERY_REPORT_DATA_READ_H
