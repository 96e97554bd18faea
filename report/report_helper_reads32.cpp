// The report helper's read and clean-up on the 32-bit line: both go to the
// report-data component through the universe-query layer, with the helper's
// own info store and error path.
#include "tessaran/ov_doc_manager.h"
#include "universe_query/report_data_read.h"

void LumoraReportHelper::cleanUp() { CleanUpReportData(); }

double LumoraReportHelper::lumorareportdata(NXSession* session, zq_utf8string& reportCuid, bool latestInstance,
                                            zq_utf8string& owner, zq_utf8string& parameter1,
                                            zq_utf8string& parameter2, long offset) {
  return ReadReportData(infoStore, session, reportCuid, latestInstance, owner, parameter1, parameter2,
                        static_cast<int32_t>(offset), [&](long code) { HandleError(code, session); });
}
