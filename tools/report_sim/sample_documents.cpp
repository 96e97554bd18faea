/*
 * Gives the sample documents directory, fixed at build time through REPORT_SIM_SAMPLE_DOCUMENTS.
 */
#include "report_sim/document_store.h"

namespace report_sim {

std::string sample_documents_directory() { return REPORT_SIM_SAMPLE_DOCUMENTS; }

}  // namespace report_sim
