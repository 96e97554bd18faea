#include "report/report_structure_pass.h"

#include <cstddef>

namespace report_structure {
namespace {

// A column's cell formula is "f301$a" followed by the alias id of its object
// (the rule of DocViewparser's own structure pass).
constexpr std::size_t kFormulaPrefixLength = 6;

// The entry of `name` in the dictionary's map, else in the report's own.
template <class Map>
typename Map::const_iterator FindFirst(const Map& dictionary, const Map& own, const zq_utf8string& name,
                                       bool& found) {
  auto entry = dictionary.find(name);
  found = entry != dictionary.end();
  if (found) return entry;
  entry = own.find(name);
  found = entry != own.end();
  return entry;
}

}  // namespace

ReportStructureParser::ReportStructureParser(sCube& target, const DocViewparser& dictionary)
    : DocViewparser(target), dictionary_(dictionary) {
  structureMode = true;
}

ReportStructureParser::~ReportStructureParser() = default;

void ReportStructureParser::endElement(const char* name) {
  if (structureMode && getTagType(name) == kContent) {
    addTableColumn();
    return;
  }
  DocViewparser::endElement(name);
}

void ReportStructureParser::addTableColumn() {
  if (textBuffer.length() <= kFormulaPrefixLength) return;
  bool found = false;
  const auto alias = FindFirst(dictionary_.aliases, aliases, textBuffer.substr(kFormulaPrefixLength), found);
  if (!found) return;
  const auto object = FindFirst(dictionary_.dictionary, dictionary, alias->second, found);
  if (!found) return;
  tableColumns.push_back(object->second.get());
}

}  // namespace report_structure
