/*
 * Checks the data-pass parser of a document answer, in two passes over one parser object. A
 * dictionary answer sorts its objects into the dimension and measure lists. A later answer of
 * table rows on the same parser adds one cube row per TABLEROW. Cells up to the dimension count
 * stay texts and every later cell becomes a number. The rows cases therefore parse the fixture
 * dictionary first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessaran/report_parsers.h"
#include "tests/report/answer_fixtures.h"
#include "tests/report/cube_text.h"

namespace {

using cube_text::Table;

// "caption/key/kind" of each object of a list.
std::vector<std::string> Objects(const sDictObjectList& objects) {
  std::vector<std::string> texts;
  for (const auto& object : objects) {
    // The index is appended as a fourth part; the dictionary pass leaves it 0 for every object,
    // and kind is 0 for a dimension and 1 for a measure.
    texts.push_back(object->caption.str() + "/" + object->key.str() + "/" + std::to_string(object->kind) +
                    "/" + std::to_string(object->index));
  }
  return texts;
}

TEST(DocDataparserTest, SortsTheDictionaryIntoDimensionsAndMeasures) {
  sCube cube;
  DocDataparser parser(cube);
  // A VARIABLE with QUALIF "0" joins the measures and one with "1" the dimensions, while QUALIF
  // "2" or none drops it. A bare ZQDIMENSION still gives an object with empty caption and key, and
  // "&amp;" in an attribute arrives unescaped.
  ASSERT_TRUE(parser.parseString(
      R"(<WAREHOUSE NAME="w"><ZQDIMENSION KEY="DO1" CAPTION="City"/><MEASURE KEY="DO3" CAPTION="Revenue"/>)"
      R"(<VARIABLE KEY="V0" CAPTION="Margin" QUALIF="0"/><VARIABLE KEY="V1" CAPTION="Segment" QUALIF="1"/>)"
      R"(<VARIABLE KEY="V2" CAPTION="Other" QUALIF="2"/><VARIABLE KEY="V3" CAPTION="None"/>)"
      R"(<ZQDIMENSION KEY="DO2" CAPTION="A&amp;B"/><ZQDIMENSION/></WAREHOUSE>)"));
  EXPECT_EQ(Objects(parser.dimensions),
            (std::vector<std::string>{"City/DO1/0/0", "Segment/V1/0/0", "A&B/DO2/0/0", "//0/0"}));
  EXPECT_EQ(Objects(parser.measures), (std::vector<std::string>{"Revenue/DO3/1/0", "Margin/V0/1/0"}));
  // A dictionary answer adds no rows to the cube.
  EXPECT_TRUE(cube.rows->empty());
}

struct RowsCase {
  const char* what;
  std::string rows;
  bool parsed;
  Table expected;
};

TEST(DocDataparserTest, FillsRowsFromTableRows) {
  // Dictionary: City, Year (dimensions); Revenue, Margin (measures).
  const RowsCase cases[] = {
      {"dimensions as texts, the rest as numbers",
       R"(<REPORTPAGE><DOCTOKEN VALUE="T-9"/><TABLEROW><CONTENT>Paris</CONTENT><CONTENT>2010</CONTENT>)"
       R"(<CONTENT>12.5</CONTENT><CONTENT></CONTENT><CONTENT>7</CONTENT></TABLEROW>)"
       R"(<TABLEROW><CONTENT>Lyon</CONTENT></TABLEROW></REPORTPAGE>)",
       true,
       {{"Paris", "2010", "#12.5", "#0", "#7"}, {"Lyon"}}},
      {"a content before any row, and an empty row",
       R"(<R><CONTENT>lost</CONTENT><TABLEROW/><TABLEROW>  <CONTENT>a</CONTENT>  </TABLEROW></R>)",
       true,
       {{}, {"a"}}},
      {"character data is unescaped once more",
       R"(<R><TABLEROW><CONTENT>Caf&#233; &lt;1&gt;</CONTENT><CONTENT>x&amp;amp;y</CONTENT>)"
       R"(<CONTENT><![CDATA[1&lt;2]]></CONTENT></TABLEROW></R>)",
       true,
       // Expat hands "&amp;" over as a piece of its own, so "&amp;amp;" comes
       // out as "&amp;"; CDATA is one piece, unescaped by the second pass.
       {{"Caf\xC3\xA9 <1>", "x&amp;y", "#1"}}},
      {"the text is that since the most recent start tag",
       R"(<R><TABLEROW><CONTENT>a<B/>b</CONTENT><CONTENT>c<B>d</B></CONTENT></TABLEROW></R>)",
       true,
       {{"b", "d"}}},
      {"a malformed answer keeps the cells read before the fault",
       R"(<R><TABLEROW><CONTENT>Paris</CONTENT><CONTENT>2010</CONTENT><CONTENT>1</TABLEROW></R>)",
       false,
       {{"Paris", "2010"}}},
      {"an empty answer", "", false, {}},
  };
  // Each case gets a fresh cube and parser, so rows from one case never reach the next.
  for (const RowsCase& c : cases) {
    sCube cube;
    DocDataparser parser(cube);
    ASSERT_TRUE(parser.parseString(answer_fixtures::kWarehouse));
    ASSERT_EQ(parser.dimensions.size(), 2u);
    EXPECT_EQ(parser.parseString(c.rows), c.parsed) << c.what;
    EXPECT_TRUE(cube.header->empty()) << c.what;  // the read writes the header, not the parser
    // In the expected tables a number carries a leading '#', and an empty measure cell reads as 0.
    // A malformed answer keeps only the cells whose CONTENT ended before the fault.
    EXPECT_EQ(cube_text::RowsOf(cube), c.expected) << c.what;
  }
}

}  // namespace
