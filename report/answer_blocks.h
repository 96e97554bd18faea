// The pieces of a report-server answer that the data reads cut out as text:
// the dictionary (warehouse), the layout (document), the first query, and
// the report definitions of a layout.
//
// Every cut stays inside the text it is given: a start or end marker that is
// missing gives no block (std::nullopt, or the walk ends), never a read
// outside the answer.
#ifndef TESSARAN_REPORT_ANSWER_BLOCKS_H
#define TESSARAN_REPORT_ANSWER_BLOCKS_H

#include <optional>
#include <vector>

#include "talvoc/zq_utf8string.h"

namespace report_answer {

// From the first "<WAREHOUSE " to the end of the first "</WAREHOUSE>" after it.
std::optional<zq_utf8string> WarehouseBlock(const zq_utf8string& answer);

// From the first "<DOCUMENT " to the end of the first "</DOCUMENT>" after it.
std::optional<zq_utf8string> DocumentBlock(const zq_utf8string& answer);

// From the first "<QUERY>" to the end of the first "</QUERY>" found at or
// after 8 bytes past the start of that "<QUERY>".
std::optional<zq_utf8string> QueryBlock(const zq_utf8string& answer);

// The report definitions of a document block, in order. The first starts at
// the first "<REPORT" and ends with the first "</REPORT>" after its start;
// each next one starts at the first "<REPORT" found at or after one byte past
// the previous "</REPORT>" and ends the same way. The walk ends at the first
// start or end that is missing.
std::vector<zq_utf8string> ReportBlocks(const zq_utf8string& documentBlock);

}  // namespace report_answer

#endif  // TESSARAN_REPORT_ANSWER_BLOCKS_H
