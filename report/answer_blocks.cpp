#include "report/answer_blocks.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace report_answer {
namespace {

constexpr std::size_t npos = std::string::npos;

// The text from `start` to the end of the first `endMarker` found at or after
// `endSearchFrom`; nothing when either is missing.
std::optional<zq_utf8string> Cut(const zq_utf8string& text, std::size_t start, const char* endMarker,
                                 std::size_t endSearchFrom) {
  if (start == npos || endSearchFrom > text.length()) return std::nullopt;
  const std::size_t endTag = text.find(endMarker, endSearchFrom);
  if (endTag == npos) return std::nullopt;
  const std::size_t end = endTag + std::strlen(endMarker);
  return text.substr(start, end - start);
}

// An element's block: its end is searched from its start on, so an end tag
// standing before the start (a malformed answer) cannot give a block of
// negative length.
std::optional<zq_utf8string> ElementBlock(const zq_utf8string& answer, const char* startMarker,
                                          const char* endMarker) {
  const std::size_t start = answer.find(startMarker);
  return Cut(answer, start, endMarker, start);
}

}  // namespace

std::optional<zq_utf8string> WarehouseBlock(const zq_utf8string& answer) {
  return ElementBlock(answer, "<WAREHOUSE ", "</WAREHOUSE>");
}

std::optional<zq_utf8string> DocumentBlock(const zq_utf8string& answer) {
  return ElementBlock(answer, "<DOCUMENT ", "</DOCUMENT>");
}

std::optional<zq_utf8string> QueryBlock(const zq_utf8string& answer) {
  // The end is looked for from one byte beyond the start tag, so an empty
  // "<QUERY></QUERY>" does not end there (the server's queries always hold
  // their result list).
  constexpr std::size_t kEndSearchOffset = 8;
  const std::size_t start = answer.find("<QUERY>");
  if (start == npos) return std::nullopt;
  return Cut(answer, start, "</QUERY>", start + kEndSearchOffset);
}

std::vector<zq_utf8string> ReportBlocks(const zq_utf8string& documentBlock) {
  constexpr const char kStart[] = "<REPORT";
  constexpr const char kEnd[] = "</REPORT>";
  std::vector<zq_utf8string> blocks;
  std::size_t start = documentBlock.find(kStart);
  while (start != npos) {
    const std::size_t endTag = documentBlock.find(kEnd, start + 1);
    if (endTag == npos) break;
    const std::size_t end = endTag + sizeof(kEnd) - 1;
    blocks.push_back(documentBlock.substr(start, end - start));
    start = documentBlock.find(kStart, endTag + 1);
  }
  return blocks;
}

}  // namespace report_answer
