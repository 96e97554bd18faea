// Answers of a few megabytes whose elements repeat or nest hundreds of
// thousands of times: each parser reads them whole and right. (How the cost
// grows with the answer's size is measured in bench/report.)
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "report/parser_support.h"
#include "tessaran/report_parsers.h"

namespace {

constexpr std::size_t kRepeats = 400000;

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Every COLUMNS element appends the columns met so far, so an answer that
// repeats it gives one header entry per repetition.
TEST(LargeAnswerTest, RepeatedColumnsElementsEachAppendTheHeader) {
  sCube cube;
  DPparser parser(cube);
  ASSERT_TRUE(parser.parseString(zq_utf8string(R"(<D><ZQDIMENSION KEY="k" CAPTION="a"/></D>)")));
  const std::string results = R"(<R><COLUMNS><COLUMN NAME="a" FIELDNAME="A"/></COLUMNS>)" +
                              Repeated("<COLUMNS/>", kRepeats - 1) + R"(<ROW A="x"/></R>)";
  ASSERT_TRUE(parser.parseString(zq_utf8string(results)));
  ASSERT_EQ(kRepeats, cube.header->size());
  EXPECT_EQ("a", cube.header->front().name.str());
  EXPECT_EQ("a", cube.header->back().name.str());
  ASSERT_EQ(1u, cube.rows->size());
  ASSERT_EQ(1u, cube.rows->front().size()) << "a row follows the columns, not the header";
  EXPECT_EQ("x", cube.rows->front().front().text.str());
}

// ALIAS elements nested kRepeats deep: each one maps its own id, and each
// end meets the alias it started.
TEST(LargeAnswerTest, DeeplyNestedAliasesAreAllMapped) {
  sCube cube;
  DocViewparser parser(cube);
  std::string answer = "<R>";
  for (std::size_t i = 0; i < kRepeats; ++i) answer += "<ALIAS AID=\"" + std::to_string(i) + "\">";
  answer += "oKEY" + Repeated("</ALIAS>", kRepeats) + "</R>";
  ASSERT_TRUE(parser.parseString(zq_utf8string(answer)));
  ASSERT_EQ(kRepeats, parser.aliases.size());
  EXPECT_EQ("KEY", parser.aliases.at(zq_utf8string("0")).str());
  EXPECT_EQ("KEY", parser.aliases.at(zq_utf8string(std::to_string(kRepeats - 1))).str());

  // Another alias afterwards pairs with its own id: the nesting was unwound.
  ASSERT_TRUE(parser.parseString(zq_utf8string(R"(<R><ALIAS AID="next">oOTHER</ALIAS></R>)")));
  EXPECT_EQ("OTHER", parser.aliases.at(zq_utf8string("next")).str());
}

// Rows as wide as the dictionary: every value lands under its own column
// however many attributes a row carries.
TEST(LargeAnswerTest, WideRowsPlaceEveryValue) {
  constexpr std::size_t kColumns = 20000;
  constexpr std::size_t kRows = 5;
  std::string dictionary = "<D>";
  std::string columns = "<R><COLUMNS>";
  for (std::size_t c = 0; c < kColumns; ++c) {
    const std::string n = std::to_string(c);
    dictionary += (c % 2 == 0 ? "<ZQDIMENSION KEY=\"k" : "<MEASURE KEY=\"k") + n + "\" CAPTION=\"c" + n + "\"/>";
    columns += "<COLUMN NAME=\"c" + n + "\" FIELDNAME=\"F" + n + "\"/>";
  }
  dictionary += "</D>";
  columns += "</COLUMNS>";
  std::string rows;
  for (std::size_t r = 0; r < kRows; ++r) {
    rows += "<ROW";
    // The last column's attribute is left out: it reads as empty.
    for (std::size_t c = kColumns - 1; c-- > 0;) rows += " F" + std::to_string(c) + "=\"" + std::to_string(r) + "\"";
    rows += "/>";
  }
  sCube cube;
  DPparser parser(cube);
  ASSERT_TRUE(parser.parseString(zq_utf8string(dictionary)));
  ASSERT_TRUE(parser.parseString(zq_utf8string(columns + rows + "</R>")));
  ASSERT_EQ(kColumns, cube.header->size());
  ASSERT_EQ(kRows, cube.rows->size());
  for (std::size_t r = 0; r < kRows; ++r) {
    const sCubeRow& row = (*cube.rows)[r];
    ASSERT_EQ(kColumns, row.size());
    std::size_t empty = 0;
    for (std::size_t c = 0; c < kColumns; ++c) {
      const sCubeCell& cell = row[c];
      if (cell.empty) {
        ++empty;
        continue;
      }
      // Dimension captions come first, measures after: both read the row's number.
      if (cell.kind == sCubeCell::kText) {
        ASSERT_EQ(std::to_string(r), cell.text.str()) << "column " << c;
      } else {
        ASSERT_EQ(static_cast<double>(r), cell.number) << "column " << c;
      }
    }
    EXPECT_EQ(1u, empty) << "only the missing attribute reads as empty";
  }
}

}  // namespace
