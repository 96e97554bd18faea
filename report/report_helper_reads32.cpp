// The report helper's read and clean-up on the 32-bit line, until the
// report-data component is reached from here: both do nothing yet. Kept in
// its own file so the real forms replace it whole.
#include "tessaran/ov_doc_manager.h"

void LumoraReportHelper::cleanUp() {}

double LumoraReportHelper::lumorareportdata(NXSession*, zq_utf8string&, bool, zq_utf8string&, zq_utf8string&,
                                            zq_utf8string&, long) {
  return 0.0;
}
