// The structure pass of one report read against a document's dictionary that
// was read once.
//
// A report's structure pass needs the document's dictionary (the objects and
// aliases of the warehouse block) besides the report's own elements. Reading
// the dictionary again into a new parser for every report makes a document
// of many reports cost reports x dictionary. This parser reads only its
// report, and looks a table column's alias and object up in the dictionary
// parser first, then in what its report declared itself: exactly what a
// parser that had read the dictionary before the report finds, since the
// dictionary's entries come first and the first entry of a name wins.
#ifndef TESSARAN_REPORT_REPORT_STRUCTURE_PASS_H
#define TESSARAN_REPORT_REPORT_STRUCTURE_PASS_H

#include "tessaran/report_parsers.h"

namespace report_structure {

class ReportStructureParser : public DocViewparser {
 public:
  // Starts in structure mode. `dictionary` must outlive the parser: the
  // table columns may point into it.
  ReportStructureParser(sCube& target, const DocViewparser& dictionary);
  ~ReportStructureParser() override;

 protected:
  void endElement(const char* name) override;

 private:
  void addTableColumn();

  const DocViewparser& dictionary_;
};

}  // namespace report_structure

#endif  // TESSARAN_REPORT_REPORT_STRUCTURE_PASS_H
