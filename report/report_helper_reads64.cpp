// The report helper's read and clean-up on the 64-bit line: this line has no
// report-data component, so both do nothing.
#include "tessaran/ov_doc_manager.h"

void LumoraReportHelper::cleanUp() {}

double LumoraReportHelper::lumorareportdata(NXSession*, zq_utf8string&, bool, zq_utf8string&, zq_utf8string&,
                                            zq_utf8string&, long) {
  return 0.0;
}
