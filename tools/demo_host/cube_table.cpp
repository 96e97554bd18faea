/*
 * Prints a cube as a pipe-separated text table. Column widths come from the header names and the
 * printed rows' cell texts, counted in code points. Measure columns are padded on the left. A dash
 * line follows the header, then at most maxRows rows, then a count of any rows left over.
 */
#include "cube_table.h"

#include <algorithm>
#include <string>
#include <vector>

namespace demo {
namespace {

std::string CellText(const sCubeCell& cell) {
  // Empty cells are blank and non-numbers print their text. Numbers get two decimals: 1234567.5
  // prints as "1234567.50".
  if (cell.empty) return "";
  if (cell.kind != sCubeCell::kNumber) return cell.text.str();
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", cell.number);
  return text;
}

}  // namespace

std::size_t DisplayWidth(const std::string& utf8) {
  std::size_t width = 0;
  for (unsigned char byte : utf8) {
    // "Côte" has 5 bytes but is 4 characters wide.
    if ((byte & 0xc0) != 0x80) ++width;  // every byte but a continuation starts a character
  }
  return width;
}

std::string Padded(const std::string& utf8, std::size_t width, bool alignRight) {
  const std::size_t shown = DisplayWidth(utf8);
  // Text longer than `width` is not cut; it only gets no blanks.
  const std::string blanks(shown < width ? width - shown : 0, ' ');
  return alignRight ? blanks + utf8 : utf8 + blanks;
}

void PrintCube(const sCube& cube, std::size_t maxRows, std::FILE* out) {
  if (!cube.header || !cube.rows) {
    std::fprintf(out, "(no table)\n");
    return;
  }
  const std::vector<sCubeColumn>& header = *cube.header;
  const std::vector<sCubeRow>& rows = *cube.rows;
  const std::size_t shown = std::min(rows.size(), maxRows);

  // Column widths from the names and the rows printed; measures align right.
  std::vector<std::size_t> widths;
  for (const sCubeColumn& column : header) widths.push_back(DisplayWidth(column.name.str()));
  for (std::size_t r = 0; r < shown; ++r) {
    // Cells beyond the header are ignored. Short rows leave the widths of the missing columns
    // unchanged.
    for (std::size_t c = 0; c < rows[r].size() && c < widths.size(); ++c) {
      widths[c] = std::max(widths[c], DisplayWidth(CellText(rows[r][c])));
    }
  }
  auto printLine = [&](auto textOf) {
    for (std::size_t c = 0; c < header.size(); ++c) {
      std::fprintf(out, "| %s ", Padded(textOf(c), widths[c], header[c].isMeasure).c_str());
    }
    std::fprintf(out, "|\n");
  };
  printLine([&](std::size_t c) { return header[c].name.str(); });
  printLine([&](std::size_t c) { return std::string(widths[c], '-'); });
  for (std::size_t r = 0; r < shown; ++r) {
    // A missing cell prints as a blank cell of the column's width.
    printLine([&](std::size_t c) { return c < rows[r].size() ? CellText(rows[r][c]) : std::string(); });
  }
  if (rows.size() > shown) std::fprintf(out, "(%zu more rows)\n", rows.size() - shown);
}

}  // namespace demo
