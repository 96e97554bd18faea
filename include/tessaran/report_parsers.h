// The report-server answer parsers. Each one fills an sCube:
//
//   DPparser       a document dictionary, then a data provider's results
//                  (COLUMNS/COLUMN, then ROW elements whose attributes are
//                  the values);
//   DocDataparser  a document dictionary, then the rows of a one-table report
//                  (TABLEROW elements holding CONTENT elements);
//   DocViewparser  a document dictionary, then one REPORT element of the
//                  document (structureMode set), then that report's rows.
//
// Constructing a parser resets its cube. One parser takes the answers of one
// read in turn with parseString (XMLBasis) and keeps what it collected between
// them; it never deletes its cube, which must outlive it. parseString returns
// false for a malformed answer and for an answer the parser rejects (errorText
// says why: expat's message, or "Unknown column"); what the handlers appended
// before the failure stays in the cube. One parser is used by one thread at a
// time.
#ifndef TESSARAN_REPORT_PARSERS_H
#define TESSARAN_REPORT_PARSERS_H

#include "tessaran/export.h"
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "talvoc/zq_utf8string.h"
#include "tessaran/cube.h"
#include "tessaran/dict_object.h"
#include "tessaran/vsk_basis.h"

namespace report_parsing {
class GrowingTextNumber;
}

// Fills the cube from a data provider's results. The header is written when
// the COLUMNS element ends: dimension columns, then measure columns, each group
// sorted by caption (byte order), whatever the order of the COLUMN elements.
// Each ROW gives one row in that column order; a missing value or "#EMPTY"
// gives an empty cell (a dimension cell keeps the text "#EMPTY").
class TESSARAN_API DPparser : public VSKBasis {
 public:
  // The text of a stop for a COLUMN whose NAME no dictionary object carries.
  static constexpr const char* kUnknownColumn = "Unknown column";

  explicit DPparser(sCube& target);
  ~DPparser() override;

 protected:
  void startElement(const char* name, const char** attributes) override;
  void endElement(const char* name) override;
  void characterData(const char* text, int len) override;

 private:
  void addColumn(const char** attributes);
  void addRow(const char** attributes);

  sCube& cube;
  std::map<zq_utf8string, int32_t> captionKinds;  // caption -> 0 dimension / 1 measure; first kind wins
  std::map<zq_utf8string, zq_utf8string> dimensionFields;  // column NAME -> FIELDNAME; first wins
  std::map<zq_utf8string, zq_utf8string> measureFields;
  // The FIELDNAME of each cell of a row, in the cube's column order (the
  // dimensions' first), listed from the two maps again once a column was
  // added: a row then walks an array, not the two trees. The names point into
  // the maps' nodes, which never move.
  std::vector<const char*> rowFieldNames;
  std::size_t rowDimensionCount = 0;
  bool rowFieldsListed = false;
};

// Collects the dictionary (dimensions and measures, in document order), then
// fills rows: in each TABLEROW, the first |dimensions| CONTENT texts become
// text cells and every later one a number cell.
class TESSARAN_API DocDataparser : public VSKBasis {
 public:
  explicit DocDataparser(sCube& target);
  ~DocDataparser() override;

 protected:
  void startElement(const char* name, const char** attributes) override;
  void endElement(const char* name) override;
  void characterData(const char* text, int len) override;

  // Data members stay in their published order.
 private:
  sCube& cube;

 public:
  sDictObjectList dimensions;  // ZQDIMENSION, and VARIABLE with QUALIF "1"
  sDictObjectList measures;    // MEASURE, and VARIABLE with QUALIF "0"

 private:
  void addContentCell();

  int32_t contentIndex = 0;
  // Reads the numbers of long cell texts, which grow from one CONTENT end to
  // the next while CONTENT elements nest; made when first needed.
  std::unique_ptr<report_parsing::GrowingTextNumber> longCellNumber;
};

// Collects the dictionary by key and the alias map; in structure mode it
// checks that the report is exactly one vertical table and lists its columns;
// in data mode it skips the first TABLEROW of its life (the header row) and
// places each later CONTENT at its column object's `index`.
class TESSARAN_API DocViewparser : public VSKBasis {
 public:
  explicit DocViewparser(sCube& target);
  ~DocViewparser() override;

 protected:
  void startElement(const char* name, const char** attributes) override;
  void endElement(const char* name) override;
  void characterData(const char* text, int len) override;

  // Data members stay in their published order.
 private:
  sCube& cube;

 public:
  std::map<zq_utf8string, zq_utf8string> aliases;                    // alias id -> object key; first wins
  std::map<zq_utf8string, std::unique_ptr<sDictObject>> dictionary;  // KEY -> object; first wins
  std::vector<sDictObject*> tableColumns;  // objects of the table in table order; point into `dictionary`
  bool structureMode = false;              // set by the caller before a structure pass
  bool tableOk = false;                    // after a structure pass: exactly one vertical table

 private:
  void addDictionaryObject(const char** attributes, int32_t kind);
  void addTableColumn();
  void fillCell();

  bool beforeFirstRow = true;  // no TABLEROW has ended yet
  int32_t vtableCount = 0;
  int32_t contentIndex = 0;
  // Copies of the AID of the ALIAS elements being read; the object stack
  // points at them (it never owns what it holds).
  std::vector<std::unique_ptr<zq_utf8string>> openAliasIds;
  // Reads the numbers of long cell texts (see DocDataparser).
  std::unique_ptr<report_parsing::GrowingTextNumber> longCellNumber;
  // The length of the longest id in `aliases` when it held `aliasesMeasured`
  // entries during parse number `aliasesMeasuredInParse` (parsesBegun): a
  // longer formula reference names no alias.
  std::size_t longestAliasId = 0;
  std::size_t aliasesMeasured = 0;
  uint64_t aliasesMeasuredInParse = 0;
};

#endif  // TESSARAN_REPORT_PARSERS_H
