#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "report/parser_support.h"
#include "tessaran/report_parsers.h"

namespace {

// A body cell's formula is "f301$a" followed by the alias id of its object.
constexpr std::size_t kFormulaPrefixLength = 6;

// `cell = sCubeCell(text)` without the temporary cell and text: the copy
// goes straight into the cell's own text. The text is copied first, so a
// failed copy leaves the cell as it was.
void assignTextCell(sCubeCell& cell, const zq_utf8string& text) {
  cell.text = text;
  cell.kind = sCubeCell::kText;
  cell.number = 0.0;
  cell.date = CDateEx();
  cell.empty = false;
}

// `cell = sCubeCell(number)`, in place.
void assignNumberCell(sCubeCell& cell, double number) noexcept {
  cell.text.clear();
  cell.kind = sCubeCell::kNumber;
  cell.number = number;
  cell.date = CDateEx();
  cell.empty = false;
}

// Whether an alias id of `idLength` bytes may be in `aliases`, whose longest
// id was `longest` bytes when it held `measured` entries during parse number
// `measuredInParse`. The map is public: its caller may erase and add entries
// between parses (a longer id in place of another leaves the size as it
// was), so it is measured again once in each parse that needs it, and
// whenever its size is not the one measured. Within one parse only the
// handlers change it, and they keep `longest` up to date: a parse of many
// long formula references measures the map at most once.
bool MayNameAnAlias(const std::map<zq_utf8string, zq_utf8string>& aliases, std::size_t& longest,
                    std::size_t& measured, uint64_t& measuredInParse, uint64_t parse, std::size_t idLength) {
  if (idLength <= longest) return true;
  if (aliases.size() != measured || measuredInParse != parse) {
    longest = 0;
    for (const auto& entry : aliases) {
      if (entry.first.length() > longest) longest = entry.first.length();
    }
    measured = aliases.size();
    measuredInParse = parse;
  }
  return idLength <= longest;
}

}  // namespace

DocViewparser::DocViewparser(sCube& target) : cube(target) { cube.reset(); }

DocViewparser::~DocViewparser() = default;

void DocViewparser::startElement(const char* name, const char** attributes) {
  const int32_t tag = getTagType(name);
  textBuffer.clear();
  if (longCellNumber) longCellNumber->restart();
  switch (tag) {
    case kZQDimension:
      addDictionaryObject(attributes, sDictObject::kDimension);
      break;
    case kMeasure:
      addDictionaryObject(attributes, sDictObject::kMeasure);
      break;
    case kVariable:
      addDictionaryObject(attributes, report_parsing::AttributeEquals("QUALIF", attributes, "0")
                                          ? sDictObject::kMeasure
                                          : sDictObject::kDimension);
      break;
    case kAlias: {
      // Kept first, then stacked; if stacking fails the copy goes again, so
      // the two never disagree. (No exact reservation per element: nested
      // ALIAS elements would copy the whole list each time.)
      openAliasIds.push_back(
          std::make_unique<zq_utf8string>(report_parsing::AttributeOrEmpty("AID", attributes)));
      try {
        pushObj(kAlias, openAliasIds.back().get());
      } catch (...) {
        openAliasIds.pop_back();
        throw;
      }
      break;
    }
    case kVTable:
      if (structureMode) {
        if (vtableCount < INT32_MAX) ++vtableCount;
        tableOk = vtableCount == 1;
      }
      break;
    case kHTable:
    case kXTable:
    case kSection:
    case kGraph:
    case kBag:
    case kHStripe:
    case kVStripe:
      tableOk = false;
      break;
    case kContent:
      // Inside the one table only formulas and page macros can be read back
      // as columns; any other content (or none declared) rules the report out.
      if (structureMode && vtableCount == 1 &&
          !report_parsing::AttributeEquals("TYPE", attributes, "formula") &&
          !report_parsing::AttributeEquals("TYPE", attributes, "pagemacro")) {
        tableOk = false;
      }
      break;
    case kTableRow:
      if (!beforeFirstRow) {
        cube.rows->emplace_back(tableColumns.size());
        contentIndex = 0;
      }
      break;
    default:
      break;
  }
}

void DocViewparser::endElement(const char* name) {
  switch (getTagType(name)) {
    case kAlias: {
      const auto* aliasId = static_cast<const zq_utf8string*>(getLastStacked(kAlias));
      if (aliasId == nullptr) break;
      // The alias text is "o" followed by the object's key. An id met before
      // keeps its text: the text is copied only for a new id (nested ALIAS
      // elements of one id would copy their growing text at every end tag).
      const auto at = aliases.lower_bound(*aliasId);
      if (at == aliases.end() || aliases.key_comp()(*aliasId, at->first)) {
        aliases.emplace_hint(at, *aliasId, textBuffer.empty() ? zq_utf8string() : textBuffer.substr(1));
        if (aliasesMeasured + 1 == aliases.size()) {
          if (aliasId->length() > longestAliasId) longestAliasId = aliasId->length();
          aliasesMeasured = aliases.size();
        }
      }
      popObj();
      openAliasIds.pop_back();  // the entry just popped: ALIAS elements nest like the stack
      break;
    }
    case kContent:
      if (structureMode) {
        addTableColumn();
      } else {
        fillCell();
      }
      break;
    case kTableRow:
      beforeFirstRow = false;
      break;
    default:
      break;
  }
}

void DocViewparser::characterData(const char* text, int len) {
  report_parsing::AppendUnescapedText(textBuffer, text, len);
}

void DocViewparser::addDictionaryObject(const char** attributes, int32_t kind) {
  zq_utf8string key(report_parsing::AttributeOrEmpty("KEY", attributes));
  if (dictionary.count(key) != 0) return;
  auto object =
      std::make_unique<sDictObject>(report_parsing::AttributeOrEmpty("CAPTION", attributes), key, kind);
  dictionary.emplace(std::move(key), std::move(object));
}

void DocViewparser::addTableColumn() {
  if (textBuffer.length() <= kFormulaPrefixLength) return;
  // Nested CONTENT elements make ever longer texts: one longer than every
  // alias id is not copied to be looked up.
  if (!MayNameAnAlias(aliases, longestAliasId, aliasesMeasured, aliasesMeasuredInParse, parsesBegun(),
                      textBuffer.length() - kFormulaPrefixLength))
    return;
  const auto alias = aliases.find(textBuffer.substr(kFormulaPrefixLength));
  if (alias == aliases.end()) return;
  const auto object = dictionary.find(alias->second);
  if (object == dictionary.end()) return;
  tableColumns.push_back(object->second.get());
}

void DocViewparser::fillCell() {
  if (beforeFirstRow || cube.rows->empty()) return;
  sCubeRow& row = cube.rows->back();
  if (static_cast<uint64_t>(contentIndex) < tableColumns.size()) {
    const sDictObject& column = *tableColumns[static_cast<std::size_t>(contentIndex)];
    if (column.index >= 0 && static_cast<uint64_t>(column.index) < row.size()) {
      sCubeCell& cell = row[static_cast<std::size_t>(column.index)];
      if (column.kind == sDictObject::kDimension) {
        assignTextCell(cell, textBuffer);
      } else if (column.kind == sDictObject::kMeasure) {
        assignNumberCell(cell, report_parsing::GrowingCellNumber(longCellNumber, textBuffer));
      }
    }
  }
  if (contentIndex < INT32_MAX) ++contentIndex;
}
