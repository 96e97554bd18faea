/*
 * Checks the view parser, which reads one report through three parses on the same object. A
 * dictionary answer fills the key-to-object dictionary and the alias map. A structure pass
 * (structureMode true) resolves each formula CONTENT of a single vertical table through an alias
 * to a dictionary object and lists it as a table column. After the caller numbers those columns
 * into the cube header, as NumberColumns does here, a data pass puts each row's cells at the index
 * of its column's object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessaran/report_parsers.h"
#include "tests/report/answer_fixtures.h"
#include "tests/report/cube_text.h"

namespace {

using cube_text::Table;

// "caption/kind" of each table column.
std::vector<std::string> Columns(const DocViewparser& parser) {
  std::vector<std::string> texts;
  for (const sDictObject* object : parser.tableColumns) {
    texts.push_back(object->caption.str() + "/" + std::to_string(object->kind));
  }
  return texts;
}

// What the view read does between the structure and the data pass: one cube
// column per table column, dimensions first, each object told its column.
void NumberColumns(DocViewparser& parser, sCube& cube) {
  // Two passes over the same columns give every dimension a cube column before any measure. With
  // table order Revenue, City, Revenue, City gets 0, then Revenue 1 and again 2, so an object
  // listed twice ends with the last index.
  for (const int32_t kind : {sDictObject::kDimension, sDictObject::kMeasure}) {
    for (sDictObject* object : parser.tableColumns) {
      if (object->kind != kind) continue;
      // The header size before the push is the position of the column about to be added.
      object->index = static_cast<int32_t>(cube.header->size());
      cube.header->emplace_back(
          object->caption, kind == sDictObject::kMeasure,
          kind == sDictObject::kMeasure ? sCubeColumn::kMeasureType : sCubeColumn::kDimensionType);
    }
  }
}

TEST(DocViewparserTest, ReadsDictionaryStructureAndRowsOfOneReport) {
  sCube cube;
  DocViewparser parser(cube);
  ASSERT_TRUE(parser.parseString(answer_fixtures::kWarehouse));
  // The fixture dictionary gives four objects, and the VARIABLE DV1 is among the measures.
  EXPECT_EQ(parser.dictionary.size(), 4u);
  EXPECT_EQ(parser.dictionary.at("DV1")->kind, sDictObject::kMeasure);  // QUALIF "0"

  parser.structureMode = true;
  // In structure mode the report's ALIAS entries map id to key with the text's first character
  // dropped ("oDO1" gives DO1). Each resolvable formula adds one column.
  ASSERT_TRUE(parser.parseString(answer_fixtures::kPLReport));
  EXPECT_TRUE(parser.tableOk);
  EXPECT_EQ(parser.aliases, (std::map<zq_utf8string, zq_utf8string>{{"1", "DO1"}, {"2", "DO3"}}));
  EXPECT_EQ(Columns(parser), (std::vector<std::string>{"City/0", "Revenue/1"}));

  // Columns must be numbered before structureMode is cleared, so each column object carries its
  // cube index into the data pass.
  NumberColumns(parser, cube);
  parser.structureMode = false;
  // The first TABLEROW this parser ever sees is taken as the heading and dropped. "&amp;amp;"
  // keeps one level of escaping, a short row leaves its measure shown as "-", and a cell past the
  // last column is ignored.
  ASSERT_TRUE(parser.parseString(
      R"(<REPORTPAGE><DOCTOKEN VALUE="T-9"/><TABLEROW><CONTENT>City</CONTENT><CONTENT>Revenue</CONTENT></TABLEROW>)"
      R"(<TABLEROW><CONTENT>Paris &amp;amp; Co</CONTENT><CONTENT>12.5</CONTENT></TABLEROW>)"
      R"(<TABLEROW><CONTENT>Lyon</CONTENT></TABLEROW>)"
      R"(<TABLEROW><CONTENT>Nice</CONTENT><CONTENT>3</CONTENT><CONTENT>extra</CONTENT></TABLEROW></REPORTPAGE>)"));
  EXPECT_EQ(cube_text::HeaderOf(cube), (std::vector<std::string>{"City:d", "Revenue:m"}));
  EXPECT_EQ(cube_text::RowsOf(cube), (Table{{"Paris &amp; Co", "#12.5"}, {"Lyon", "-"}, {"Nice", "#3"}}));
}

TEST(DocViewparserTest, CellsGoToTheirColumnsIndex) {
  sCube cube;
  DocViewparser parser(cube);
  ASSERT_TRUE(parser.parseString(answer_fixtures::kWarehouse));
  parser.structureMode = true;
  // Table order Revenue, City, Revenue: the cube puts City first.
  ASSERT_TRUE(parser.parseString(
      R"(<REPORT><DATA_BLOCK><ALIAS AID="1">oDO1</ALIAS><ALIAS AID="2">oDO3</ALIAS></DATA_BLOCK>)"
      R"(<VTABLE><CONTENT TYPE="formula">f301$a2</CONTENT><CONTENT TYPE="formula">f301$a1</CONTENT>)"
      R"(<CONTENT TYPE="formula">f301$a2</CONTENT></VTABLE></REPORT>)"));
  ASSERT_TRUE(parser.tableOk);
  EXPECT_EQ(Columns(parser), (std::vector<std::string>{"Revenue/1", "City/0", "Revenue/1"}));
  NumberColumns(parser, cube);
  parser.dictionary.at("DO3")->index = 7;  // a column the row does not have: its cell is skipped
  parser.structureMode = false;
  // The empty TABLEROW is the one skipped. In the next row, cells 0 and 2 belong to Revenue, whose
  // index 7 the three-column row lacks, so both are dropped and cell 1 lands in City's column 0.
  ASSERT_TRUE(parser.parseString(R"(<R><TABLEROW/><TABLEROW><CONTENT>1</CONTENT><CONTENT>Paris</CONTENT>)"
                                 R"(<CONTENT>2</CONTENT></TABLEROW></R>)"));
  EXPECT_EQ(cube_text::RowsOf(cube), (Table{{"Paris", "-", "-"}}));
}

struct StructureCase {
  const char* what;
  std::string report;
  bool tableOk;
  std::vector<std::string> columns;
};

TEST(DocViewparserTest, AcceptsOnlyReportsOfOneVerticalTable) {
  const std::string aliases =
      R"(<DATA_BLOCK><ALIAS AID="1">oDO1</ALIAS><ALIAS AID="3">oDO3</ALIAS></DATA_BLOCK>)";
  const std::string table = R"(<VTABLE><CONTENT TYPE="formula">f301$a1</CONTENT></VTABLE>)";
  // A formula is "f301$a" followed by an alias id; the id is looked up in aliases and the key it
  // maps to in the dictionary.
  std::vector<StructureCase> cases = {
      {"one table of formulas and page macros",
       "<REPORT>" + aliases + R"(<VTABLE><CONTENT TYPE="formula">f301$a1</CONTENT></VTABLE>)" +
           R"(<PAGE_FOOTER><CONTENT TYPE="pagemacro">page</CONTENT></PAGE_FOOTER></REPORT>)",
       true,
       {"City/0"}},
      {"a content of another type before the table counts for nothing",
       R"(<REPORT><CONTENT TYPE="text">t</CONTENT>)" + aliases + table + "</REPORT>",
       true,
       {"City/0"}},
      {"a content without type in the table",
       "<REPORT>" + aliases +
           R"(<VTABLE><CONTENT TYPE="formula">f301$a1</CONTENT><CONTENT>f301$a3</CONTENT></VTABLE></REPORT>)",
       false,
       {"City/0", "Revenue/1"}},
      {"a content of another type after the table",
       "<REPORT>" + aliases + table + R"(<CONTENT TYPE="text">t</CONTENT></REPORT>)",
       false,
       {"City/0"}},
      {"two tables", "<REPORT>" + aliases + table + table + "</REPORT>", false, {"City/0", "City/0"}},
      {"no table", R"(<REPORT><CONTENT TYPE="formula">f301$a1</CONTENT></REPORT>)", false, {}},
      {"formulas of six bytes or of unknown aliases or keys add no column",
       R"(<REPORT><ALIAS AID="9">oNOKEY</ALIAS><VTABLE><CONTENT TYPE="formula">f301$a</CONTENT>)"
       R"(<CONTENT TYPE="formula">f301$a9</CONTENT><CONTENT TYPE="formula">f301$a12</CONTENT></VTABLE></REPORT>)",
       true,
       {}},
      // The flag only says what was seen: the failed parse is what tells the
      // caller the report was not read.
      {"a malformed report",
       "<REPORT>" + aliases + "<VTABLE><CONTENT TYPE=\"formula\">f301$a1</CONTENT>",
       true,
       {"City/0"}},
  };
  // Any of these elements after the table makes the report unacceptable, though the column read
  // before it stays listed.
  for (const char* other : {"HTABLE", "XTABLE", "SECTION", "GRAPH", "BAG", "HSTRIPE", "VSTRIPE"}) {
    cases.push_back({other, "<REPORT>" + aliases + table + "<" + other + "/></REPORT>", false, {"City/0"}});
  }
  for (const StructureCase& c : cases) {
    sCube cube;
    DocViewparser parser(cube);
    ASSERT_TRUE(parser.parseString(answer_fixtures::kWarehouse));
    parser.structureMode = true;
    // A case counts as malformed when it lacks the closing REPORT tag; then parseString must fail
    // while tableOk and the columns show only what was seen before the fault.
    const bool malformed = c.report.find("</REPORT>") == std::string::npos;
    EXPECT_EQ(parser.parseString(c.report), !malformed) << c.what;
    EXPECT_EQ(parser.tableOk, c.tableOk) << c.what;
    EXPECT_EQ(Columns(parser), c.columns) << c.what;
  }
}

TEST(DocViewparserTest, ReadsMissingAttributesAsEmptyAndKeepsFirstEntries) {
  sCube cube;
  DocViewparser parser(cube);
  // Missing KEY, CAPTION or AID read as empty strings. A VARIABLE with QUALIF "2" or none becomes
  // a dimension, where DocDataparser drops it. An empty ALIAS text gives an empty key.
  ASSERT_TRUE(parser.parseString(
      R"(<W><ZQDIMENSION KEY="K" CAPTION="first"/><MEASURE KEY="K" CAPTION="second"/><ZQDIMENSION/>)"
      R"(<VARIABLE KEY="V2" CAPTION="v2" QUALIF="2"/><VARIABLE KEY="VX" CAPTION="vx"/>)"
      R"(<ALIAS AID="1">oK</ALIAS><ALIAS AID="1">oOTHER</ALIAS><ALIAS>oV2</ALIAS><ALIAS AID="E"></ALIAS>)"
      R"(<ALIAS AID="N"><X/>oVX</ALIAS></W>)"));
  // Only the first entry for a key or an alias id is kept, so K stays the dimension "first" and
  // alias 1 stays K.
  EXPECT_EQ(parser.dictionary.size(), 4u);
  EXPECT_EQ(parser.dictionary.at("K")->caption, "first");
  EXPECT_EQ(parser.dictionary.at("")->caption, "");
  EXPECT_EQ(parser.dictionary.at("V2")->kind, sDictObject::kDimension);
  EXPECT_EQ(parser.dictionary.at("VX")->kind, sDictObject::kDimension);
  EXPECT_EQ(parser.aliases,
            (std::map<zq_utf8string, zq_utf8string>{{"1", "K"}, {"", "V2"}, {"E", ""}, {"N", "VX"}}));
}

TEST(DocViewparserTest, AnAliasCutOffByAMalformedAnswerDoesNotDisturbTheNext) {
  sCube cube;
  DocViewparser parser(cube);
  // An ALIAS left open by a failed parse makes no entry, and its pending id does not carry into
  // the next answer.
  EXPECT_FALSE(parser.parseString(R"(<W><ALIAS AID="1">oDO1</W>)"));
  EXPECT_FALSE(parser.parseString(R"(<W><ALIAS AID="2">oDO2<ALIAS AID="3">)"));
  ASSERT_TRUE(parser.parseString(R"(<W><ALIAS AID="4">oDO4<ALIAS AID="5">oDO5</ALIAS></ALIAS></W>)"));
  // The text is what followed the most recent start tag, for both ALIAS ends.
  EXPECT_EQ(parser.aliases, (std::map<zq_utf8string, zq_utf8string>{{"4", "DO5"}, {"5", "DO5"}}));
}

// The alias map is public: a caller that puts a longer id in place of an
// erased one (the map's size unchanged) between passes has the formulas that
// name the new id resolved.
TEST(DocViewparserTest, FindsAnAliasTheCallerPutInPlaceOfAnother) {
  sCube cube;
  DocViewparser parser(cube);
  ASSERT_TRUE(parser.parseString(
      R"(<W><ZQDIMENSION KEY="K" CAPTION="k"/><MEASURE KEY="M" CAPTION="m"/><ALIAS AID="12">oK</ALIAS></W>)"));
  parser.structureMode = true;
  // Clearing the columns first makes the result show only what this one formula resolved.
  const auto structure = [&](const std::string& aliasId) {
    parser.tableColumns.clear();
    EXPECT_TRUE(parser.parseString(zq_utf8string(R"(<REPORT><VTABLE><CONTENT TYPE="formula">f301$a)" +
                                                 aliasId + "</CONTENT></VTABLE></REPORT>")));
    return Columns(parser);
  };
  // A reference longer than every id names nothing (the parser notes the longest).
  EXPECT_EQ(structure("123"), std::vector<std::string>{});
  EXPECT_EQ(structure("12"), std::vector<std::string>{"k/0"});

  // Erasing one id and adding a longer one keeps the map's size at one. The longer reference still
  // resolves, and the old id no longer does.
  parser.aliases.erase("12");
  parser.aliases.emplace("1234", "M");
  EXPECT_EQ(structure("1234"), std::vector<std::string>{"m/1"});
  EXPECT_EQ(structure("12"), std::vector<std::string>{});

  // Back to a shorter id, then a longer one again, each with the size unchanged.
  parser.aliases.erase("1234");
  parser.aliases.emplace("9", "K");
  EXPECT_EQ(structure("9"), std::vector<std::string>{"k/0"});
  parser.aliases.erase("9");
  parser.aliases.emplace("98765", "M");
  EXPECT_EQ(structure("98765"), std::vector<std::string>{"m/1"});
}

TEST(DocViewparserTest, SkipsTheFirstRowOfItsLifeOnly) {
  sCube cube;
  DocViewparser parser(cube);
  ASSERT_TRUE(parser.parseString(answer_fixtures::kWarehouse));
  parser.structureMode = true;
  ASSERT_TRUE(parser.parseString(answer_fixtures::kPLReport));
  NumberColumns(parser, cube);
  parser.structureMode = false;
  // The CONTENT before any TABLEROW is dropped, and this TABLEROW, the first of the parser's life,
  // is skipped, so no row is added.
  EXPECT_TRUE(
      parser.parseString(R"(<R><CONTENT>lost</CONTENT><TABLEROW><CONTENT>header</CONTENT></TABLEROW></R>)"));
  EXPECT_TRUE(cube.rows->empty());
  // A later answer's first row is kept: the skip happens once per parser, not once per parse.
  EXPECT_TRUE(parser.parseString(R"(<R><TABLEROW><CONTENT>Paris</CONTENT></TABLEROW></R>)"));
  EXPECT_EQ(cube_text::RowsOf(cube), (Table{{"Paris", "-"}}));
  // An empty answer fails and leaves the rows already read untouched.
  EXPECT_FALSE(parser.parseString(""));
  EXPECT_EQ(cube_text::RowsOf(cube), (Table{{"Paris", "-"}}));
}

}  // namespace
