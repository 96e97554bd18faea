// Renders a cube as short texts so that tests state expected tables as
// literals:
//   header entry  "City:d" (dimension, type 6) / "Revenue:m" (measure, type 0)
//   cell          "Paris"  a text cell            "#12.5" a number cell
//                 "-"      an empty default cell  "-Paris" an empty text cell
//                 "-#0"    an empty number cell
// Any other combination of fields renders as "?" so that a test notices it.
#ifndef TESSARAN_TESTS_REPORT_CUBE_TEXT_H
#define TESSARAN_TESTS_REPORT_CUBE_TEXT_H

#include <cstdio>
#include <string>
#include <vector>

#include "tessaran/cube.h"

namespace cube_text {

using Texts = std::vector<std::string>;
using Table = std::vector<Texts>;

inline std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

inline std::string Header(const sCubeColumn& column) {
  if (column.reserved != 0) return "?";
  if (!column.isMeasure && column.type == sCubeColumn::kDimensionType) return column.name.str() + ":d";
  if (column.isMeasure && column.type == sCubeColumn::kMeasureType) return column.name.str() + ":m";
  return "?";
}

inline std::string Cell(const sCubeCell& cell) {
  if (cell.date != CDateEx()) return "?";
  if (cell.kind == sCubeCell::kText) {
    if (cell.empty) return cell.text.empty() && cell.number == 0.0 ? "-" : "-" + cell.text.str();
    return cell.number == 0.0 ? cell.text.str() : "?";
  }
  if (cell.kind == sCubeCell::kNumber && cell.text.empty()) {
    return (cell.empty ? "-#" : "#") + Number(cell.number);
  }
  return "?";
}

inline Texts HeaderOf(const sCube& cube) {
  Texts texts;
  if (cube.header) {
    for (const sCubeColumn& column : *cube.header) texts.push_back(Header(column));
  }
  return texts;
}

inline Table RowsOf(const sCube& cube) {
  Table table;
  if (cube.rows) {
    for (const sCubeRow& row : *cube.rows) {
      Texts texts;
      for (const sCubeCell& cell : row) texts.push_back(Cell(cell));
      table.push_back(texts);
    }
  }
  return table;
}

}  // namespace cube_text

#endif  // TESSARAN_TESTS_REPORT_CUBE_TEXT_H
