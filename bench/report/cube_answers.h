// The data answers the report benchmarks read into cubes: 100,000 rows of 8
// columns as data provider results (ROW elements, about 48.6 MB) and as the
// rows of a one-table report (TABLEROW elements), with the dictionary (and
// report definition) read before them and where each cell's value stands.
#ifndef TESSARAN_BENCH_REPORT_CUBE_ANSWERS_H
#define TESSARAN_BENCH_REPORT_CUBE_ANSWERS_H

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace cube_answers {

// The answer's shape: 100,000 rows of 8 columns, five dimensions (four long
// descriptive texts and a short year) and three measures, about 48.6 MB as
// data provider results.
constexpr int kRows = 100000;
constexpr int kColumns = 8;
constexpr int kDimensions = 5;

// Where one cell's value stands in an answer's text (values are written
// there verbatim), and the number a measure holds: what building the cube
// takes without parsing.
struct CellSource {
  uint32_t offset = 0;
  uint32_t length = 0;
  double number = 0;
};

// One answer with what it takes to read it: the dictionary (and report) passes
// before the data, and where each cell's value stands in the data.
struct DataAnswer {
  std::string dictionary;
  std::string report;  // the structure pass of the view parser
  std::string data;
  std::vector<CellSource> cells;  // row by row, in the cube's column order
  long long cellTextBytes = 0;
};

inline const char kDictionary[] =
    R"(<WAREHOUSE NAME="dict"><ZQDIMENSION KEY="DO1" CAPTION="Customer"/><ZQDIMENSION KEY="DO2" CAPTION="Product"/>)"
    R"(<ZQDIMENSION KEY="DO3" CAPTION="Region"/><ZQDIMENSION KEY="DO4" CAPTION="Supplier"/>)"
    R"(<ZQDIMENSION KEY="DO5" CAPTION="Year"/><MEASURE KEY="DO6" CAPTION="Margin"/>)"
    R"(<MEASURE KEY="DO7" CAPTION="Revenue"/><MEASURE KEY="DO8" CAPTION="Units"/></WAREHOUSE>)";

// The captions in the cube's column order (dimensions, then measures, each
// group as the data provider parser sorts it) and the attribute each
// column's value has in the results.
inline const char* const kCaptions[kColumns] = {"Customer", "Product", "Region",  "Supplier",
                                                "Year",     "Margin",  "Revenue", "Units"};

inline const char kFiller[] =
    "key accounts of the north western distribution region, partner channel and wholesale sales group, "
    "second tier accounts, eastern and southern branches";

// The values of one row, in the cube's column order: long descriptive
// dimension texts of 80 to 125 bytes, a year, and three numbers.
inline void rowValues(long long row, std::string values[kColumns]) {
  static const char* const kPrefixes[4] = {"Customer ", "Product ", "Region ", "Supplier "};
  static const long long kDistinct[4] = {20011, 977, 61, 401};
  for (int d = 0; d < 4; ++d) {
    std::string& text = values[d];
    text = kPrefixes[d];
    text += std::to_string(row % kDistinct[d]);
    text += " - ";
    const std::size_t length = 80 + static_cast<std::size_t>((row * 7 + d * 13) % 46);
    static_assert(sizeof(kFiller) > 125, "the filler completes every text");
    text.append(kFiller, length - text.size());
  }
  values[4] = std::to_string(2000 + row % 25);
  values[5] = std::to_string(row % 9973) + "." + std::to_string(row % 100);
  values[6] = std::to_string(row % 100000) + "." + std::to_string(row % 10);
  values[7] = std::to_string(row % 1000);
}

inline void addValue(DataAnswer& answer, int column, const std::string& value) {
  CellSource cell;
  cell.offset = static_cast<uint32_t>(answer.data.size());
  cell.length = static_cast<uint32_t>(value.size());
  if (column >= kDimensions) cell.number = std::strtod(value.c_str(), nullptr);
  answer.cells.push_back(cell);
  answer.data += value;
  answer.cellTextBytes += static_cast<long long>(value.size());
}

inline DataAnswer makeProviderResults() {
  DataAnswer answer;
  answer.dictionary = kDictionary;
  answer.data = "<DPRESULTS><COLUMNS>";
  for (int column = 0; column < kColumns; ++column) {
    answer.data.append("<COLUMN NAME=\"").append(kCaptions[column]).append("\" FIELDNAME=\"F");
    answer.data.append(std::to_string(column + 1)).append("\"/>");
  }
  answer.data += "</COLUMNS><ROWS>";
  answer.data.reserve(49u << 20);
  answer.cells.reserve(static_cast<std::size_t>(kRows) * kColumns);
  std::string values[kColumns];
  for (long long row = 0; row < kRows; ++row) {
    rowValues(row, values);
    answer.data += "<ROW";
    for (int column = 0; column < kColumns; ++column) {
      answer.data.append(" F").append(1, static_cast<char>('1' + column)).append("=\"");
      addValue(answer, column, values[column]);
      answer.data += '"';
    }
    answer.data += "/>\n";
  }
  answer.data += "</ROWS></DPRESULTS>";
  return answer;
}

inline DataAnswer makeReportRows(bool withHeaderRow) {
  DataAnswer answer;
  answer.dictionary = kDictionary;
  answer.report = R"(<REPORT NAME="R" RID="2"><VTABLE><DATA_BLOCK>)";
  for (int column = 1; column <= kColumns; ++column) {
    answer.report +=
        "<ALIAS AID=\"" + std::to_string(column) + "\">oDO" + std::to_string(column) + "</ALIAS>";
  }
  answer.report += "</DATA_BLOCK><ZONE>";
  for (int column = 1; column <= kColumns; ++column) {
    answer.report += "<CONTENT TYPE=\"formula\">f301$a" + std::to_string(column) + "</CONTENT>";
  }
  answer.report += "</ZONE></VTABLE></REPORT>";
  answer.data = R"(<REPORTPAGE><DOCTOKEN VALUE="T-1"/>)";
  if (withHeaderRow) {
    answer.data += "<TABLEROW>";
    for (const char* caption : kCaptions)
      answer.data.append("<CONTENT>").append(caption).append("</CONTENT>");
    answer.data += "</TABLEROW>\n";
  }
  answer.data.reserve(61u << 20);
  answer.cells.reserve(static_cast<std::size_t>(kRows) * kColumns);
  std::string values[kColumns];
  for (long long row = 0; row < kRows; ++row) {
    rowValues(row, values);
    answer.data += "<TABLEROW>";
    for (int column = 0; column < kColumns; ++column) {
      answer.data += "<CONTENT>";
      addValue(answer, column, values[column]);
      answer.data += "</CONTENT>";
    }
    answer.data += "</TABLEROW>\n";
  }
  answer.data += "</REPORTPAGE>";
  return answer;
}

}  // namespace cube_answers

#endif  // TESSARAN_BENCH_REPORT_CUBE_ANSWERS_H
