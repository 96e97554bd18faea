#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/parser_support.h"
#include "tessaran/report_parsers.h"

namespace {

// The server's word for "no value" in a data provider's results.
constexpr const char* kEmptyValue = "#EMPTY";

// Tested for every cell: most values do not even start like the marker.
bool isEmptyValue(const char* value) {
  return value[0] == kEmptyValue[0] && std::strcmp(value, kEmptyValue) == 0;
}

// Equal C strings. Attribute names are short and most of those compared
// differ within a byte or two, where a call to strcmp costs more than the
// comparison itself.
bool sameName(const char* a, const char* b) noexcept {
  while (*a == *b && *a != '\0') {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The attributes of one ROW, looked up once per column. A scan per column
// costs columns x attributes; for wide rows, where that product would let an
// answer's cost grow with its square, the attributes are indexed by name first.
// A scan starts after the attribute the previous lookup found (and wraps
// around): a server writes a row's values in the order of its columns, so
// each lookup then meets its attribute first. (XML allows no attribute twice,
// so where a scan starts never changes what it finds.)
class RowAttributes {
 public:
  RowAttributes(const char** attributes, std::size_t lookups) : attributes_(attributes) {
    for (const char** entry = attributes; entry != nullptr && entry[0] != nullptr; entry += 2) ++count_;
    if (count_ * lookups <= kScanLimit) return;
    // Made only for wide rows: the rows of most answers never pay for it.
    index_.emplace();
    index_->reserve(count_);
    for (const char** entry = attributes; entry[0] != nullptr; entry += 2) index_->emplace(entry[0], entry[1]);
  }

  // The value of the attribute `name`, or null.
  const char* find(const char* name) {
    if (!index_) {
      for (std::size_t tried = 0; tried < count_; ++tried) {
        const std::size_t at = next_ + tried < count_ ? next_ + tried : next_ + tried - count_;
        if (sameName(attributes_[2 * at], name)) {
          next_ = at + 1 < count_ ? at + 1 : 0;
          return attributes_[2 * at + 1];
        }
      }
      return nullptr;
    }
    const auto found = index_->find(std::string_view(name));
    return found != index_->end() ? found->second : nullptr;
  }

 private:
  // Below this many comparisons a scan beats building an index.
  static constexpr std::size_t kScanLimit = 1024;
  const char** attributes_;
  std::size_t count_ = 0;
  std::size_t next_ = 0;  // where the next scan starts
  // Names and values live in expat's array.
  std::optional<std::unordered_map<std::string_view, const char*>> index_;
};

using FieldMap = std::map<zq_utf8string, zq_utf8string>;

// The FIELDNAME of each cell of a row: the dimensions', then the measures'.
void listRowFields(const FieldMap& dimensions, const FieldMap& measures, std::vector<const char*>& names) {
  names.clear();
  names.reserve(dimensions.size() + measures.size());
  for (const auto& field : dimensions) names.push_back(field.second.c_str());
  for (const auto& field : measures) names.push_back(field.second.c_str());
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
  // Appended one by one, without an exact reservation: a reservation of the
  // exact new size per COLUMNS element would copy the whole header each time
  // an answer repeats the element, growing with the square of the answer.
  std::vector<sCubeColumn>& header = *cube.header;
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
  if (fields.emplace(columnName, report_parsing::AttributeOrEmpty("FIELDNAME", attributes)).second)
    rowFieldsListed = false;
}

void DPparser::addRow(const char** attributes) {
  // The cells follow the COLUMN elements met so far, not the header: a ROW
  // before any COLUMN is a row without cells.
  if (!rowFieldsListed) {
    listRowFields(dimensionFields, measureFields, rowFieldNames);
    rowDimensionCount = dimensionFields.size();
    rowFieldsListed = true;
  }
  const std::size_t columns = rowFieldNames.size();
  RowAttributes values(attributes, columns);
  sCubeRow& row = cube.rows->emplace_back();
  row.reserve(columns);
  report_parsing::PrefetchForWriting(row.data(), columns * sizeof(sCubeCell));
  const char* const* field = rowFieldNames.data();
  for (const char* const* dimensionsEnd = field + rowDimensionCount; field != dimensionsEnd; ++field) {
    const char* found = values.find(*field);
    const char* value = found != nullptr ? found : kEmptyValue;
    sCubeCell& cell = row.emplace_back(zq_utf8string(value));
    cell.empty = isEmptyValue(value);
  }
  for (const char* const* end = rowFieldNames.data() + columns; field != end; ++field) {
    const char* found = values.find(*field);
    const char* value = found != nullptr ? found : "";
    sCubeCell& cell = row.emplace_back(report_parsing::CellNumber(value, std::strlen(value)));
    cell.empty = found == nullptr || isEmptyValue(value);
  }
}
