// libFuzzer target: arbitrary bytes as every kind of answer each parser
// reads, on a fresh parser and after a well-formed dictionary, and as the
// document block of the number-format rewrite. Nothing may crash, leak or
// read outside the bytes given.
#include <cstddef>
#include <cstdint>

#include "report/number_format_rewrite.h"
#include "report/request_xml.h"
#include "tessaran/report_parsers.h"
#include "tests/report/answer_fixtures.h"

namespace {

void feedDataProviderParser(const zq_utf8string& bytes) {
  sCube cube;
  DPparser parser(cube);
  parser.parseString(bytes);  // as the dictionary
  parser.parseString(answer_fixtures::kOpeningAnswer);
  parser.parseString(bytes);  // as the results
}

void feedDocumentDataParser(const zq_utf8string& bytes) {
  sCube cube;
  DocDataparser parser(cube);
  parser.parseString(bytes);
  parser.parseString(answer_fixtures::kWarehouse);
  parser.parseString(bytes);
}

void feedDocumentViewParser(const zq_utf8string& bytes, bool ownDictionary) {
  sCube cube;
  DocViewparser parser(cube);
  parser.parseString(ownDictionary ? bytes : zq_utf8string(answer_fixtures::kWarehouse));
  parser.structureMode = true;
  parser.parseString(bytes);
  parser.parseString(answer_fixtures::kPLReport);
  // What the view read does next: number the columns, then read rows.
  int32_t index = 0;
  for (sDictObject* object : parser.tableColumns) object->index = index++ % 4 - 1;
  parser.structureMode = false;
  parser.parseString(bytes);
  parser.parseString(bytes);
  report_request::RewriteNumberFormats(bytes, parser);
}

void feedPromptAnswer(const zq_utf8string& bytes) {
  // The first line is the question, the rest the prompt list.
  const std::size_t lineEnd = bytes.find('\n');
  if (lineEnd == zq_utf8string::npos) return;
  zq_utf8string out;
  report_request::CreatePromptXml(bytes.substr(0, lineEnd), bytes.substr(lineEnd + 1), bytes, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const zq_utf8string bytes(reinterpret_cast<const char*>(data), size);
  feedDataProviderParser(bytes);
  feedDocumentDataParser(bytes);
  feedDocumentViewParser(bytes, false);
  feedDocumentViewParser(bytes, true);
  feedPromptAnswer(bytes);
  return 0;
}
