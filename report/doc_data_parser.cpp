#include <cstdint>
#include <memory>

#include "report/parser_support.h"
#include "tessaran/report_parsers.h"

namespace {

std::unique_ptr<sDictObject> makeDictObject(const char** attributes, int32_t kind) {
  return std::make_unique<sDictObject>(report_parsing::AttributeOrEmpty("CAPTION", attributes),
                                       report_parsing::AttributeOrEmpty("KEY", attributes), kind);
}

}  // namespace

DocDataparser::DocDataparser(sCube& target) : cube(target) { cube.reset(); }

DocDataparser::~DocDataparser() = default;

void DocDataparser::startElement(const char* name, const char** attributes) {
  const int32_t tag = getTagType(name);
  textBuffer.clear();
  if (longCellNumber) longCellNumber->restart();
  switch (tag) {
    case kZQDimension:
      dimensions.push_back(makeDictObject(attributes, sDictObject::kDimension));
      break;
    case kMeasure:
      measures.push_back(makeDictObject(attributes, sDictObject::kMeasure));
      break;
    case kVariable:
      // A variable qualified "1" is a dimension, "0" a measure; any other
      // qualification has no column in the one-table report.
      if (report_parsing::AttributeEquals("QUALIF", attributes, "1")) {
        dimensions.push_back(makeDictObject(attributes, sDictObject::kDimension));
      } else if (report_parsing::AttributeEquals("QUALIF", attributes, "0")) {
        measures.push_back(makeDictObject(attributes, sDictObject::kMeasure));
      }
      break;
    case kTableRow: {
      sCubeRow& row = cube.rows->emplace_back();
      row.reserve(dimensions.size() + measures.size());
      // The cells are written one by one as their CONTENT elements end.
      report_parsing::PrefetchForWriting(row.data(), row.capacity() * sizeof(sCubeCell));
      contentIndex = 0;
      break;
    }
    default:
      break;
  }
}

void DocDataparser::endElement(const char* name) {
  if (getTagType(name) == kContent) addContentCell();
}

void DocDataparser::characterData(const char* text, int len) {
  report_parsing::AppendUnescapedText(textBuffer, text, len);
}

void DocDataparser::addContentCell() {
  if (cube.rows->empty()) return;
  sCubeRow& row = cube.rows->back();
  // The report lists the dimensions first: the leading contents are texts,
  // every later one (also beyond the dictionary) a number.
  if (static_cast<uint64_t>(contentIndex) < dimensions.size()) {
    row.emplace_back(textBuffer);
  } else {
    row.emplace_back(report_parsing::GrowingCellNumber(longCellNumber, textBuffer));
  }
  if (contentIndex < INT32_MAX) ++contentIndex;
}
