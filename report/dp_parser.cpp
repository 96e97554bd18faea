#include <cstring>

#include "lqtools/number_text.h"
#include "report/parser_support.h"
#include "tessaran/report_parsers.h"

namespace {

// The server's word for "no value" in a data provider's results.
constexpr const char* kEmptyValue = "#EMPTY";

// Tested for every cell: most values do not even start like the marker.
bool isEmptyValue(const char* value) {
  return value[0] == kEmptyValue[0] && std::strcmp(value, kEmptyValue) == 0;
}

}  // namespace

DPparser::DPparser(sCube& target) : cube(target) { cube.reset(); }

DPparser::~DPparser() = default;

void DPparser::startElement(const char* name, const char** attributes) {
  const int32_t tag = getTagType(name);
  textBuffer.clear();
  switch (tag) {
    case kZQDimension:
      captionKinds.emplace(report_parsing::AttributeOrEmpty("CAPTION", attributes), sDictObject::kDimension);
      break;
    case kMeasure:
      captionKinds.emplace(report_parsing::AttributeOrEmpty("CAPTION", attributes), sDictObject::kMeasure);
      break;
    case kColumn:
      addColumn(attributes);
      break;
    case kRow:
      addRow(attributes);
      break;
    default:
      break;
  }
}

void DPparser::endElement(const char* name) {
  if (getTagType(name) != kColumns) return;
  std::vector<sCubeColumn>& header = *cube.header;
  header.reserve(header.size() + dimensionFields.size() + measureFields.size());
  for (const auto& field : dimensionFields)
    header.emplace_back(field.first, false, sCubeColumn::kDimensionType);
  for (const auto& field : measureFields) header.emplace_back(field.first, true, sCubeColumn::kMeasureType);
}

void DPparser::characterData(const char* text, int len) {
  report_parsing::AppendUnescapedText(textBuffer, text, len);
}

void DPparser::addColumn(const char** attributes) {
  const zq_utf8string columnName(report_parsing::AttributeOrEmpty("NAME", attributes));
  const auto kind = captionKinds.find(columnName);
  if (kind == captionKinds.end()) {
    // Rows could not be placed under a column the dictionary does not know.
    // Stopping (rather than throwing through expat) makes parseString fail
    // once expat has returned; what was appended so far stays in the cube.
    stopParser(kUnknownColumn);
    return;
  }
  auto& fields = kind->second == sDictObject::kDimension ? dimensionFields : measureFields;
  fields.emplace(columnName, report_parsing::AttributeOrEmpty("FIELDNAME", attributes));
}

void DPparser::addRow(const char** attributes) {
  // The cells follow the COLUMN elements met so far, not the header: a ROW
  // before any COLUMN is a row without cells.
  sCubeRow& row = cube.rows->emplace_back();
  row.reserve(dimensionFields.size() + measureFields.size());
  for (const auto& field : dimensionFields) {
    const unsigned char* found = FindAttribute(field.second.c_str(), attributes);
    const char* value = found != nullptr ? reinterpret_cast<const char*>(found) : kEmptyValue;
    sCubeCell& cell = row.emplace_back(zq_utf8string(value));
    cell.empty = isEmptyValue(value);
  }
  for (const auto& field : measureFields) {
    const unsigned char* found = FindAttribute(field.second.c_str(), attributes);
    const char* value = found != nullptr ? reinterpret_cast<const char*>(found) : "";
    sCubeCell& cell = row.emplace_back(px_atof(value, std::strlen(value)));
    cell.empty = found == nullptr || isEmptyValue(value);
  }
}
