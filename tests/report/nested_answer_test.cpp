// Answers that nest one element deep with character data between the tags:
// the text of an element is what came since the most recent start tag, so it
// grows from one end tag to the next. What each parser makes of such answers,
// cell by cell and entry by entry. (How their cost grows is measured in
// bench/report.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lqtools/number_text.h"
#include "tessaran/report_parsers.h"
#include "tests/report/cube_text.h"

namespace {

using cube_text::Table;

std::string RepeatedPiece(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

uint64_t BitsOf(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(NestedAnswerTest, NestedRowsEachGiveARow) {
  sCube cube;
  DPparser parser(cube);
  ASSERT_TRUE(parser.parseString(zq_utf8string(R"(<D><ZQDIMENSION KEY="k" CAPTION="a"/></D>)")));
  ASSERT_TRUE(parser.parseString(zq_utf8string(R"(<R><COLUMNS><COLUMN NAME="a" FIELDNAME="a"/></COLUMNS>)" +
                                               RepeatedPiece(R"(<ROW a="x">t)", 3) + R"(<ROW b="y">t)" +
                                               RepeatedPiece("</ROW>t", 4) + "</R>")));
  EXPECT_EQ(cube_text::HeaderOf(cube), (std::vector<std::string>{"a:d"}));
  EXPECT_EQ(cube_text::RowsOf(cube), (Table{{"x"}, {"x"}, {"x"}, {"-#EMPTY"}}));
}

TEST(NestedAnswerTest, NestedContentsReadTheTextSinceTheInnermostStart) {
  sCube cube;
  DocDataparser parser(cube);
  ASSERT_TRUE(parser.parseString(zq_utf8string(R"(<W><ZQDIMENSION KEY="k" CAPTION="a"/></W>)")));
  ASSERT_TRUE(parser.parseString(zq_utf8string("<T><TABLEROW>" + RepeatedPiece("<CONTENT>1", 5) +
                                               RepeatedPiece("</CONTENT>2", 5) + "</TABLEROW></T>")));
  EXPECT_EQ(cube_text::RowsOf(cube), (Table{{"1", "#12", "#122", "#1222", "#12222"}}));
}

// The text at the k-th end tag (innermost first) is `opening` followed by k
// times `between`; each number cell holds px_atof of it, bit for bit, also
// when the text runs to hundreds or thousands of characters.
struct NestedNumbersCase {
  const char* opening;
  const char* between;
};

const NestedNumbersCase kNestedNumbers[] = {
    {"1", "2"},         // integers beyond double's range
    {"-0.000", "3"},    // many digits, moderate exponent: rounding decided far down
    {"0.", "0"},        // zeros only
    {"-00", "0"},       // a negative zero
    {" \t+4", "9"},     // blanks and a sign first
    {"7.", "5"},        // a long fraction
    {"1", "e"},         // an exponent mark without digits, then a second mark
    {"1e-", "1"},       // a huge negative exponent
    {"2e", "0"},        // an exponent of zeros
    {"9", "9"},         // nines: rounding up across every digit
    {"1", "0"},         // a power of ten
    {"0.0", "00"},      // zeros after the point only
    {"5", ".5"},        // a second point ends the number
    {"", "8"},          // digits only from the first end tag on
    {"x", "1"},         // no number at all
    {"4.9406564584124654", "4"},  // near the smallest subnormal once scaled
};

void ExpectNestedNumbers(const NestedNumbersCase& c, std::size_t depth) {
  sCube cube;
  DocDataparser parser(cube);
  ASSERT_TRUE(parser.parseString(zq_utf8string("<T><TABLEROW>" + RepeatedPiece(std::string("<CONTENT>") + c.opening, depth) +
                                               RepeatedPiece(std::string("</CONTENT>") + c.between, depth) +
                                               "</TABLEROW></T>")));
  ASSERT_EQ(cube.rows->size(), 1u);
  const sCubeRow& row = cube.rows->front();
  ASSERT_EQ(row.size(), depth);
  std::string text = c.opening;
  for (std::size_t k = 0; k < depth; ++k) {
    ASSERT_EQ(row[k].kind, sCubeCell::kNumber);
    ASSERT_EQ(BitsOf(row[k].number), BitsOf(px_atof(text.data(), text.size())))
        << '"' << c.opening << "\" + " << k << " x \"" << c.between << '"';
    text += c.between;
  }
}

TEST(NestedAnswerTest, NestedContentsGiveEachTextsNumber) {
  for (const NestedNumbersCase& c : kNestedNumbers) {
    ExpectNestedNumbers(c, 1200);
    if (HasFailure()) break;
  }
}

// An exponent that brings a long run of digits back into range, arriving
// after an end tag has read the digits alone: each cell holds px_atof of
// its whole text.
TEST(NestedAnswerTest, AnExponentAfterLongDigitsIsRead) {
  const std::string digits = RepeatedPiece("3", 900);
  for (const char* exponent : {"e-9", "e-600", "e-1200", "E+0", "e-899", "e-", "e-0000000000000000000001234"}) {
    sCube cube;
    DocDataparser parser(cube);
    ASSERT_TRUE(parser.parseString(zq_utf8string("<T><TABLEROW><CONTENT><CONTENT>" + digits + "</CONTENT>" +
                                                 exponent + "</CONTENT></TABLEROW></T>")));
    ASSERT_EQ(cube.rows->front().size(), 2u);
    const std::string whole = digits + exponent;
    EXPECT_EQ(BitsOf(cube.rows->front()[0].number), BitsOf(px_atof(digits.data(), digits.size())));
    EXPECT_EQ(BitsOf(cube.rows->front()[1].number), BitsOf(px_atof(whole.data(), whole.size()))) << exponent;
  }
}

// Only the innermost ALIAS of one id maps it (the first text wins); every
// other id maps to the text since its own element's innermost start.
TEST(NestedAnswerTest, NestedAliasesInATableMapTheirFirstText) {
  sCube cube;
  DocViewparser parser(cube);
  ASSERT_TRUE(parser.parseString(zq_utf8string(R"(<W><ZQDIMENSION KEY="k" CAPTION="a"/></W>)")));
  parser.structureMode = true;
  ASSERT_TRUE(parser.parseString(zq_utf8string(
      "<REPORT><VTABLE>" + RepeatedPiece(R"(<ALIAS AID="a">o)", 3) + R"(<ALIAS AID="b">ok)" +
      RepeatedPiece("</ALIAS>k", 4) + R"(<ALIAS AID="c">ok</ALIAS>)" + "</VTABLE></REPORT>")));
  EXPECT_EQ(parser.aliases, (std::map<zq_utf8string, zq_utf8string>{{"a", "kk"}, {"b", "k"}, {"c", "k"}}));
  EXPECT_TRUE(parser.tableOk);
  EXPECT_TRUE(parser.tableColumns.empty());
}

// Deep and long: one id nested thousands of times, text between every tag.
TEST(NestedAnswerTest, DeeplyNestedAliasesOfOneIdKeepTheInnermostText) {
  sCube cube;
  DocViewparser parser(cube);
  parser.structureMode = true;
  constexpr std::size_t kDepth = 20000;
  ASSERT_TRUE(parser.parseString(zq_utf8string("<REPORT><VTABLE>" + RepeatedPiece(R"(<ALIAS AID="a">o)", kDepth) +
                                               "key" + RepeatedPiece("</ALIAS>k", kDepth) + "</VTABLE></REPORT>")));
  EXPECT_EQ(parser.aliases, (std::map<zq_utf8string, zq_utf8string>{{"a", "key"}}));
}

// CONTENT elements nested in the table of a report read in structure mode:
// only texts naming an alias exactly add a column.
TEST(NestedAnswerTest, NestedFormulasAddTheColumnsTheyName) {
  sCube cube;
  DocViewparser parser(cube);
  ASSERT_TRUE(parser.parseString(zq_utf8string(
      R"(<W><ZQDIMENSION KEY="k" CAPTION="a"/><MEASURE KEY="m" CAPTION="b"/>)"
      R"(<ALIAS AID="1">ok</ALIAS><ALIAS AID="12">om</ALIAS></W>)")));
  parser.structureMode = true;
  constexpr std::size_t kDepth = 20000;
  ASSERT_TRUE(parser.parseString(zq_utf8string(
      "<REPORT><VTABLE>" + RepeatedPiece(R"(<CONTENT TYPE="formula">f)", kDepth) + "301$a1" +
      RepeatedPiece("</CONTENT>2", 2) + RepeatedPiece("</CONTENT>", kDepth - 2) + "</VTABLE></REPORT>")));
  EXPECT_TRUE(parser.tableOk);
  std::vector<std::string> columns;
  for (const sDictObject* object : parser.tableColumns) columns.push_back(object->caption.str());
  EXPECT_EQ(columns, (std::vector<std::string>{"a", "b"}));

  // An alias the caller entered itself is found as well.
  parser.aliases.emplace("123456789", "k");
  ASSERT_TRUE(parser.parseString(
      zq_utf8string(R"(<REPORT><VTABLE><CONTENT TYPE="formula">f301$a123456789</CONTENT></VTABLE></REPORT>)")));
  EXPECT_EQ(parser.tableColumns.size(), 3u);
}

}  // namespace
