// The structure pass against a dictionary read once finds what a parser that
// read the dictionary and then the report finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report_structure_pass.h"
#include "tessaran/report_parsers.h"

namespace {

// A parse reduced to the two things both ways of reading are compared on.
struct Pass {
  bool tableOk = false;
  std::vector<std::string> columns;  // caption:kind of each table column
};

// Both the reference parser and the ReportStructureParser are passed here as a DocViewparser, so
// the two results are reduced by the same code.
Pass Columns(const DocViewparser& parser) {
  Pass pass;
  pass.tableOk = parser.tableOk;
  for (const sDictObject* column : parser.tableColumns)
    pass.columns.push_back(column->caption.str() + ":" + std::to_string(column->kind));
  return pass;
}

// The reference: one parser reads the dictionary, then the report.
Pass ReadTogether(const std::string& dictionary, const std::string& report) {
  sCube cube;
  DocViewparser parser(cube);
  parser.parseString(zq_utf8string(dictionary));
  // Set only after the dictionary, so the dictionary is read in the normal mode and only the
  // report in structure mode.
  parser.structureMode = true;
  parser.parseString(zq_utf8string(report));
  return Columns(parser);
}

// The dictionary is read once into its own parser and cube. The structure parser is given that
// parser and a fresh cube, and reads only the report.
Pass ReadAgainstDictionary(const std::string& dictionary, const std::string& report) {
  sCube dictionaryCube;
  DocViewparser read(dictionaryCube);
  read.parseString(zq_utf8string(dictionary));
  sCube cube;
  // The dictionary parser must outlive this parser, since it is handed in by reference and both
  // live until Columns returns.
  report_structure::ReportStructureParser parser(cube, read);
  parser.parseString(zq_utf8string(report));
  return Columns(parser);
}

TEST(ReportStructurePassTest, FindsWhatReadingTheDictionaryFirstFinds) {
  const std::string dictionary =
      R"(<W><ZQDIMENSION KEY="d" CAPTION="City"/><MEASURE KEY="m" CAPTION="Revenue"/>)"
      R"(<ALIAS AID="1">od</ALIAS><ALIAS AID="2">om</ALIAS></W>)";
  const struct {
    const char* what;
    std::string report;
  } cases[] = {
      {"columns through the dictionary's aliases",
       R"(<REPORT><VTABLE><CONTENT TYPE="formula">f301$a1</CONTENT><CONTENT TYPE="formula">f301$a2</CONTENT>)"
       R"(<CONTENT TYPE="formula">f301$a2</CONTENT></VTABLE></REPORT>)"},
      {"an alias and an object the report declares itself",
       R"(<REPORT><MEASURE KEY="x" CAPTION="Own"/><ALIAS AID="9">ox</ALIAS><VTABLE>)"
       R"(<CONTENT TYPE="formula">f301$a9</CONTENT></VTABLE></REPORT>)"},
      {"the dictionary's entries win over the report's of the same name",
       R"(<REPORT><MEASURE KEY="d" CAPTION="Shadow"/><ALIAS AID="1">om</ALIAS><VTABLE>)"
       R"(<CONTENT TYPE="formula">f301$a1</CONTENT></VTABLE></REPORT>)"},
      {"a dictionary alias naming an object only the report declares",
       R"(<REPORT><ZQDIMENSION KEY="m2" CAPTION="Late"/><VTABLE><CONTENT TYPE="formula">f301$a3</CONTENT>)"
       R"(</VTABLE></REPORT>)"},
      {"unknown aliases and short formulas add nothing",
       R"(<REPORT><VTABLE><CONTENT TYPE="formula">f301$a7</CONTENT><CONTENT TYPE="formula">f301$a</CONTENT>)"
       R"(</VTABLE></REPORT>)"},
      {"a second table rules the report out", R"(<REPORT><VTABLE/><VTABLE/></REPORT>)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the closing "</W>" (4 characters) and appends alias 3 naming "om2". No object with key
    // "m2" is in the dictionary; only the fourth case's report declares one.
    const std::string withAlias3 = dictionary.substr(0, dictionary.size() - 4) + R"(<ALIAS AID="3">om2</ALIAS></W>)";
    const Pass expected = ReadTogether(withAlias3, c.report);
    const Pass got = ReadAgainstDictionary(withAlias3, c.report);
    EXPECT_EQ(expected.tableOk, got.tableOk);
    EXPECT_EQ(expected.columns, got.columns);
  }
  // Pins the reference itself: without alias 3, a1 names "od", the City dimension, and a2 names
  // "om", the Revenue measure, twice. The kinds print as 0 and 1, so two parsers that both found
  // nothing could not pass.
  EXPECT_EQ((std::vector<std::string>{"City:0", "Revenue:1", "Revenue:1"}),
            ReadAgainstDictionary(dictionary, cases[0].report).columns);
}

}  // namespace
