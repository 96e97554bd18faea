/*
 * Checks that RewriteNumberFormats, given a block of answer text and a DocViewparser that has
 * already read a dictionary and some aliases, puts the fixed FORMATNUMBER value on CONTENT
 * elements whose formula names an alias of a measure, and copies everything else unchanged. The
 * fixture fills the parser once per test, and Rewritten runs the rewrite and turns the result into
 * a std::string. One test walks small blocks, including cut and malformed ones. The other compares
 * a whole document block from the shared fixtures, where exactly one cell changes.
 */
#include "report/number_format_rewrite.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/report/answer_fixtures.h"

namespace {

// A parser that knows the "Sales" dictionary and the aliases 1 -> DO1 (City),
// 2 -> DO3 (Revenue), 4 -> DV1 (Margin, a variable qualified as a measure)
// and 5 -> an unknown key.
class NumberFormatRewriteTest : public ::testing::Test {
 protected:
  // The dictionary is read before the alias block that refers to its keys. A failed ASSERT here is
  // fatal in SetUp, so gtest does not run the test body.
  void SetUp() override {
    ASSERT_TRUE(parser.parseString(answer_fixtures::kWarehouse));
    ASSERT_TRUE(parser.parseString(R"(<D><ALIAS AID="1">oDO1</ALIAS><ALIAS AID="2">oDO3</ALIAS>)"
                                   R"(<ALIAS AID="4">oDV1</ALIAS><ALIAS AID="5">oNONE</ALIAS></D>)"));
  }

  // The result is turned into a std::string so each case compares against plain string literals.
  std::string Rewritten(const std::string& block) {
    return report_request::RewriteNumberFormats(block, parser).str();
  }

  // Declared before parser, so it already exists when parser is constructed from it.
  sCube cube;
  DocViewparser parser{cube};
};

TEST_F(NumberFormatRewriteTest, GivesMeasureCellsTheFixedFormat) {
  struct Case {
    const char* what;
    std::string block;
    std::string expected;
  };
  // The replaced case expects two blanks before the new attribute. The comparison is exact, so
  // that spacing is part of what is checked. After a self-closed CONTENT, the later measure
  // formula stays as written.
  const Case cases[] = {
      {"a measure cell without a format", R"(<D><CONTENT TYPE="formula">f301$a2</CONTENT></D>)",
       R"(<D><CONTENT TYPE="formula" FORMATNUMBER="T[0]T[ds]T[0]T[0]">f301$a2</CONTENT></D>)"},
      {"a measure cell's format is replaced",
       R"(<D><CONTENT TYPE="formula" FORMATNUMBER="T[0]" X="1">f301$a4</CONTENT>tail</D>)",
       R"(<D><CONTENT TYPE="formula"  FORMATNUMBER="T[0]T[ds]T[0]T[0]" X="1">f301$a4</CONTENT>tail</D>)"},
      {"dimension, short, header and unknown cells stay",
       R"(<D><CONTENT TYPE="formula">f301$a1</CONTENT><CONTENT>f301$</CONTENT><CONTENT>f301$a</CONTENT>)"
       R"(<CONTENT>f301$f291$f456$a2$f457</CONTENT><CONTENT>f301$a5</CONTENT><CONTENT>f301$a9</CONTENT></D>)",
       R"(<D><CONTENT TYPE="formula">f301$a1</CONTENT><CONTENT>f301$</CONTENT><CONTENT>f301$a</CONTENT>)"
       R"(<CONTENT>f301$f291$f456$a2$f457</CONTENT><CONTENT>f301$a5</CONTENT><CONTENT>f301$a9</CONTENT></D>)"},
      {"no content at all", "<D>text</D>", "<D>text</D>"},
      {"an empty block", "", ""},
      {"a self-closed content ends the rewrite",
       R"(<D><CONTENT TYPE="formula">f301$a2</CONTENT><CONTENT TYPE="formula"/>f301$a2<X/></D>)",
       R"(<D><CONTENT TYPE="formula" FORMATNUMBER="T[0]T[ds]T[0]T[0]">f301$a2</CONTENT>)"
       R"(<CONTENT TYPE="formula"/>f301$a2<X/></D>)"},
      {"a cut block ends the rewrite", R"(<D><CONTENT TYPE="formula">f301$a2)",
       R"(<D><CONTENT TYPE="formula">f301$a2)"},
      {"a cut start tag", R"(<D><CONTENT)", R"(<D><CONTENT)"},
      {"a format value without its closing quote stays",
       R"(<D><CONTENT FORMATNUMBER="T[0]>f301$a2</CONTENT></D>)",
       R"(<D><CONTENT FORMATNUMBER="T[0]>f301$a2</CONTENT></D>)"},
  };
  // Each failure is labelled with its case's `what`.
  for (const Case& c : cases) EXPECT_EQ(Rewritten(c.block), c.expected) << c.what;
}

TEST_F(NumberFormatRewriteTest, RewritesTheDocumentBlockOfAnAnswer) {
  std::string expected = answer_fixtures::kDocumentBlock;
  const std::string before = R"(<CONTENT TYPE="formula" FORMATNUMBER="T[0]">f301$a2</CONTENT>)";
  const std::size_t at = expected.find(before);
  // Guards against a fixture block that lacks this cell. find gives the first match, so only that
  // occurrence is replaced in the expected text.
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, before.size(),
                   R"(<CONTENT TYPE="formula"  FORMATNUMBER="T[0]T[ds]T[0]T[0]">f301$a2</CONTENT>)");
  EXPECT_EQ(Rewritten(answer_fixtures::kDocumentBlock), expected);
}

}  // namespace
