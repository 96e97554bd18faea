/*
 * Checks how DPparser fills an sCube: one parseString call reads the dictionary of captions and
 * their kinds, and a second reads the results, whose COLUMNS and ROW elements become the cube's
 * header and rows. A table of cases covers ordering, escaping, missing attributes and malformed
 * input. Other tests cover the error text for an unknown column, the cube being emptied when a
 * parser is built on it, and what report_parsing::ParseAnswer logs when a parse fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "lqtools/log.h"
#include "report/parser_support.h"
#include "tessaran/report_parsers.h"
#include "tests/report/answer_fixtures.h"
#include "tests/report/cube_text.h"

namespace {

using cube_text::Table;
using cube_text::Texts;

// parsed is the expected result of the second parse only; header entries read "caption:d" for a
// dimension and "caption:m" for a measure.
struct DPCase {
  const char* what;
  std::string dictionary;
  std::string results;
  bool parsed;  // what parsing the results gives
  Texts header;
  Table rows;
};

// Dictionary b, a (dimensions) and z (measure).
const std::string kBAZ =
    R"(<D><ZQDIMENSION KEY="k1" CAPTION="b"/><ZQDIMENSION KEY="k2" CAPTION="a"/><MEASURE KEY="k3" CAPTION="z"/></D>)";

// Judged by these cases, a leading '#' in an expected cell marks a number and a leading '-' marks
// an empty cell: "#EMPTY" and missing values read as empty, "-1e3" as -1000, and text in a measure
// as 0. Rows and the header survive a failed parse up to the point of failure.
TEST(DPparserTest, FillsTheCubeFromDictionaryAndResults) {
  const DPCase cases[] = {
      {"the document's own results",
       answer_fixtures::kOpeningAnswer,
       R"(<DPRESULTS><COLUMNS><COLUMN NAME="Revenue" FIELDNAME="F3"/><COLUMN NAME="City" FIELDNAME="F1"/>)"
       R"(<COLUMN NAME="Year" FIELDNAME="F2"/></COLUMNS><ROWS><ROW F1="Paris" F2="2010" F3="12.5"/>)"
       R"(<ROW F1="#EMPTY" F2="2011"/></ROWS></DPRESULTS>)",
       true,
       {"City:d", "Year:d", "Revenue:m"},
       {{"Paris", "2010", "#12.5"}, {"-#EMPTY", "2011", "-#0"}}},
      {"columns sorted by caption, whatever their order",
       kBAZ,
       R"(<R><COLUMNS><COLUMN NAME="z" FIELDNAME="Z"/><COLUMN NAME="b" FIELDNAME="B"/><COLUMN NAME="a" FIELDNAME="A"/>)"
       R"(</COLUMNS><ROW B="vb" A="va" Z="#EMPTY"/><ROW Z="-1e3" A="#EMPTY"/><ROW A="x" B="y" Z="abc"/></R>)",
       true,
       {"a:d", "b:d", "z:m"},
       {{"va", "vb", "-#0"}, {"-#EMPTY", "-#EMPTY", "#-1000"}, {"x", "y", "#0"}}},
      {"a row before any column has no cells",
       kBAZ,
       R"(<R><ROW A="1"/><COLUMNS><COLUMN NAME="a" FIELDNAME="A"/></COLUMNS><ROW A="2"/></R>)",
       true,
       {"a:d"},
       {{}, {"2"}}},
      {"the first kind of a caption stays",
       R"(<D><ZQDIMENSION KEY="k" CAPTION="c"/><MEASURE KEY="k" CAPTION="c"/></D>)",
       R"(<R><COLUMNS><COLUMN NAME="c" FIELDNAME="C"/><COLUMN NAME="c" FIELDNAME="D"/></COLUMNS><ROW C="1" D="2"/></R>)",
       true,
       {"c:d"},
       {{"1"}}},
      {"escaped captions and values",
       R"(<D><ZQDIMENSION KEY="k" CAPTION="A&amp;B &lt;1&gt;"/></D>)",
       // Attribute values are unescaped once, by the XML parser.
       R"(<R><COLUMNS><COLUMN NAME="A&amp;B &lt;1&gt;" FIELDNAME="F"/></COLUMNS><ROW F="x &quot;y&quot; &amp;amp;"/></R>)",
       true,
       {"A&B <1>:d"},
       {{"x \"y\" &amp;"}}},
      {"missing attributes read as empty",
       R"(<D><ZQDIMENSION KEY="k"/><MEASURE/></D>)",
       R"(<R><COLUMNS><COLUMN/></COLUMNS><ROW F="1"/></R>)",
       true,
       {":d"},
       {{"-#EMPTY"}}},
      {"an unknown column stops the parse; what came before stays",
       kBAZ,
       R"(<R><COLUMNS><COLUMN NAME="a" FIELDNAME="A"/></COLUMNS><ROW A="1"/><COLUMN NAME="nope" FIELDNAME="N"/>)"
       R"(<ROW A="2"/></R>)",
       false,
       {"a:d"},
       {{"1"}}},
      {"a malformed answer keeps the rows read before the fault",
       kBAZ,
       R"(<R><COLUMNS><COLUMN NAME="a" FIELDNAME="A"/></COLUMNS><ROW A="1"/><ROW A="2"><ROW A="3"/></R>)",
       false,
       {"a:d"},
       {{"1"}, {"2"}, {"3"}}},
      {"a truncated answer",
       kBAZ,
       R"(<R><COLUMNS><COLUMN NAME="a" FIELDNAME="A"/></COLUMNS><ROW A="1"/><ROW A=")",
       false,
       {"a:d"},
       {{"1"}}},
      {"an empty answer", kBAZ, "", false, {}, {}},
  };
  // Each case gets a fresh cube and parser, and its dictionary must always parse, so only the
  // results parse can fail.
  for (const DPCase& c : cases) {
    sCube cube;
    DPparser parser(cube);
    EXPECT_TRUE(parser.parseString(c.dictionary)) << c.what;
    EXPECT_EQ(parser.parseString(c.results), c.parsed) << c.what;
    EXPECT_EQ(cube_text::HeaderOf(cube), c.header) << c.what;
    EXPECT_EQ(cube_text::RowsOf(cube), c.rows) << c.what;
  }
}

TEST(DPparserTest, UnknownColumnFailsTheParseWithoutThrowing) {
  sCube cube;
  DPparser parser(cube);
  ASSERT_TRUE(parser.parseString(kBAZ));
  bool parsed = true;
  EXPECT_NO_THROW(parsed =
                      parser.parseString(R"(<R><COLUMNS><COLUMN NAME="nope" FIELDNAME="N"/></COLUMNS></R>)"));
  EXPECT_FALSE(parsed);
  EXPECT_EQ(parser.errorText(), DPparser::kUnknownColumn);
  EXPECT_EQ(parser.errorText(), "Unknown column");
  // Columns reach the header only when COLUMNS ends, so failing inside it leaves the header empty.
  EXPECT_TRUE(cube.header->empty());  // the COLUMNS end never came
}

// A new sCube holds null header and rows; building a parser on it gives both, and destroying the
// parser leaves what it read in place.
TEST(DPparserTest, ConstructingAParserEmptiesTheCube) {
  sCube cube;
  EXPECT_EQ(cube.header, nullptr);
  EXPECT_EQ(cube.rows, nullptr);
  {
    DPparser parser(cube);
    ASSERT_TRUE(parser.parseString(kBAZ));
    ASSERT_TRUE(
        parser.parseString(R"(<R><COLUMNS><COLUMN NAME="a" FIELDNAME="A"/></COLUMNS><ROW A="1"/></R>)"));
  }
  ASSERT_EQ(cube.rows->size(), 1u);  // the parser leaves the cube to its owner
  // Building another parser on the same cube clears the header and rows the first one left.
  DPparser second(cube);
  ASSERT_NE(cube.header, nullptr);
  ASSERT_NE(cube.rows, nullptr);
  EXPECT_TRUE(cube.header->empty());
  EXPECT_TRUE(cube.rows->empty());
}

TEST(ParseAnswerTest, LogsWhyAnAnswerWasNotRead) {
  sCube cube;
  DPparser parser(cube);
  lqtools::test::LogCapture capture;
  // The first call reads the dictionary, so later answers are parsed as results; a successful
  // parse logs nothing.
  EXPECT_TRUE(report_parsing::ParseAnswer(parser, kBAZ, "Tessaran::GetDataFromDP"));
  EXPECT_TRUE(capture.records().empty());

  EXPECT_FALSE(report_parsing::ParseAnswer(parser, R"(<R><ROW A="secret"></R>)", "Tessaran::GetDataFromDP"));
  EXPECT_FALSE(
      report_parsing::ParseAnswer(parser, R"(<R><COLUMN NAME="nope"/></R>)", "Tessaran::GetDataFromDP"));
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 2u);
  for (const auto& record : records) {
    EXPECT_EQ(record.kind, lqtools::LogKind::Error);
    EXPECT_EQ(record.level, 16);
    EXPECT_EQ(record.caption, "Tessaran::GetDataFromDP");
    EXPECT_EQ(record.text.find("secret"), std::string::npos);  // the answer is not logged
  }
  // rfind with position 0 checks a prefix, so the text must begin with the reason and then give
  // the line and column.
  EXPECT_EQ(records[0].text.rfind("Answer not read: mismatched tag (line 1, column ", 0), 0u);
  EXPECT_EQ(records[1].text.rfind("Answer not read: Unknown column (line 1, column ", 0), 0u);
}

}  // namespace
