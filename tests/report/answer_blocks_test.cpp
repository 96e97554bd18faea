// Cutting blocks out of report-server answers: each block is found by its
// markers, and a missing or misplaced marker gives no block rather than a
// read outside the text.
#include "report/answer_blocks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "answer_fixtures.h"

namespace {

using report_answer::DocumentBlock;
using report_answer::QueryBlock;
using report_answer::ReportBlocks;
using report_answer::WarehouseBlock;

std::string Text(const std::optional<zq_utf8string>& block) { return block ? block->str() : "(none)"; }

TEST(AnswerBlocks, EachBlockRunsFromItsStartMarkerToTheEndOfItsEndTag) {
  const zq_utf8string answer = answer_fixtures::kOpeningAnswer;
  EXPECT_EQ(answer_fixtures::kWarehouse, Text(WarehouseBlock(answer)));
  EXPECT_EQ(answer_fixtures::kDocumentBlock, Text(DocumentBlock(answer)));
  EXPECT_EQ(
      "<QUERY><QUERYRESULT><QUERYOBJECT KEY=\"DO1\" /><QUERYOBJECT KEY=\"DO2\" /><QUERYOBJECT KEY=\"DO3\" />"
      "</QUERYRESULT><QUERYSCOPE></QUERYSCOPE></QUERY>",
      Text(QueryBlock(answer)));
  // "<DOCUMENT " needs its blank: neither <DOCUMENTDICT> nor <DOCUMENTID> starts it.
  EXPECT_EQ("(none)", Text(DocumentBlock("<DOCUMENTDICT></DOCUMENTDICT><DOCUMENTID/>")));
}

TEST(AnswerBlocks, AMissingOrMisplacedMarkerGivesNoBlock) {
  const std::vector<std::string> answers = {
      "",
      "<WAREHOUSE NAME=\"w\">",              // no end
      "</WAREHOUSE><WAREHOUSE NAME=\"w\">",  // the end only before the start
      "<DOCUMENT NAME=\"d\"></DOCUMENTX>",   // a different end
      "<QUERY></QUERY>",                     // the end is looked for from one byte past "<QUERY>"
      "<QUERY>",
  };
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    EXPECT_EQ("(none)", Text(WarehouseBlock(answer)));
    EXPECT_EQ("(none)", Text(DocumentBlock(answer)));
    EXPECT_EQ("(none)", Text(QueryBlock(answer)));
  }
  // An empty query element ends at the next "</QUERY>".
  EXPECT_EQ("<QUERY></QUERY><QUERY>x</QUERY>", Text(QueryBlock("<QUERY></QUERY><QUERY>x</QUERY>")));
}

TEST(AnswerBlocks, ReportBlocksAreWalkedInOrderUntilAMarkerIsMissing) {
  EXPECT_EQ(
      (std::vector<zq_utf8string>{answer_fixtures::kPLReport,
                                  "<REPORT NAME=\"Cross\" RID=\"3\"><PAGE_BODY NAME=\"body\" SID=\"1\" "
                                  "BID=\"1\"><XTABLE NAME=\"x\" BID=\"5\"></XTABLE></PAGE_BODY></REPORT>"}),
      ReportBlocks(answer_fixtures::kDocumentBlock));
  EXPECT_EQ((std::vector<zq_utf8string>{"<REPORT A></REPORT>"}),
            ReportBlocks("<DOCUMENT ><REPORT A></REPORT><REPORT B></DOCUMENT>"));  // the second has no end
  EXPECT_TRUE(ReportBlocks("<DOCUMENT ></REPORT><REPORT").empty());
  EXPECT_TRUE(ReportBlocks("").empty());
}

}  // namespace
