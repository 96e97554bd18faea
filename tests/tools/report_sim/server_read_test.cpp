// The data reads' road through the simulated server: open a document, run
// its query again, read its rows; each answer read with the client's own
// rules (document token, first DPID, blocks cut by start and end texts).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client_forms.h"
#include "report_sim/document_store.h"
#include "report_sim/server.h"

namespace report_sim_test {
namespace {

using report_sim::Reply;
using Rows = std::vector<std::vector<std::string>>;

// The document read asks for the report layout as well; the provider read leaves it out.
const std::vector<std::string> kDocumentRead = {"documentdict", "report", "query"};
const std::vector<std::string> kProviderRead = {"documentdict", "query"};

// The tests share one loaded store but each gets a new server, so tokens start over at T-1 in
// every test.
class ReportSimReads : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server_.initInstance(UserInfo("alice@cms")).status, 0u); }

  // The function-local static is loaded once, on first use, with initialization that C++ makes
  // thread-safe; the store is held const, so every server reads the same data.
  static std::shared_ptr<const report_sim::DocumentStore> Samples() {
    static const auto store = std::make_shared<const report_sim::DocumentStore>(
        report_sim::DocumentStore::load_directory(report_sim::sample_documents_directory()));
    return store;
  }

  // Token mode 0 and the "Samples" domain, as in every read in these tests.
  Reply Open(int id, const std::string& name, const std::vector<std::string>& kinds) {
    return server_.openDocumentMDP("", 0, DocSpec(id, name, "Samples"), OutputMode(kinds));
  }

  // The refresh step of the reads: the first query block for the first DPID.
  Reply Refresh(const std::string& opening, const std::string& token) {
    // Uses the first DPID and the first query block of the opening answer, whatever the number of
    // providers the document has.
    return server_.processDPCommands("", token, 0,
                                     RunQuery(AttributeFrom(opening, "DPID"), QueryBlock(opening)), true);
  }

  // The same media and trailing flags as every read.
  Reply Submit(const std::string& token, const std::string& selector, const std::string& specification) {
    return server_.submitReport("", token, 0, selector, ReadMedia(), specification, true, false, 0);
  }

  report_sim::Server server_{Samples()};
};

TEST_F(ReportSimReads, OpeningAnswerHoldsWhatTheReadsCut) {
  const Reply opened = Open(1001, "Tiny", kDocumentRead);
  ASSERT_EQ(opened.status, 0u) << opened.answer;
  const std::string& answer = opened.answer;

  // T-1 is the first token issued by a new server.
  EXPECT_EQ(DocToken(answer), "T-1");
  EXPECT_EQ(AttributeFrom(answer, "VALUE"), "T-1");  // no VALUE before the token's
  // The first DPID in the answer is the document's first provider, DP0.
  EXPECT_EQ(AttributeFrom(answer, "DPID"), "DP0");
  // The query block, cut from "<QUERY>" to "</QUERY>", comes back exactly as the document holds
  // it, option values included.
  EXPECT_EQ(
      QueryBlock(answer),
      "<QUERY><QUERYRESULT><QUERYOBJECT KEY=\"DO1\" /><QUERYOBJECT KEY=\"DO2\" /><QUERYOBJECT KEY=\"DO3\" />"
      "</QUERYRESULT><QUERYSCOPE></QUERYSCOPE><QUERYPROPERTIES><OPTION NAME=\"maxfetchtime\" "
      "ACTIVE=\"false\" "
      "VALUE=\"600\" /><OPTION NAME=\"maxrowfetched\" ACTIVE=\"false\" VALUE=\"1000\"/></QUERYPROPERTIES>"
      "</QUERY>");
  // The warehouse block holds the dictionary: dimensions, measures, variables and aliases with
  // their keys and captions.
  const std::string warehouse = WarehouseBlock(answer);
  EXPECT_NE(warehouse.find("<ZQDIMENSION KEY=\"DO1\" CAPTION=\"City\"/>"), std::string::npos) << warehouse;
  EXPECT_NE(warehouse.find("<MEASURE KEY=\"DO3\" CAPTION=\"Revenue\"/>"), std::string::npos) << warehouse;
  EXPECT_NE(warehouse.find("<VARIABLE KEY=\"DV1\" CAPTION=\"Margin\" QUALIF=\"0\"/>"), std::string::npos);
  EXPECT_NE(warehouse.find("<ALIAS AID=\"3\">oDO3</ALIAS>"), std::string::npos) << warehouse;
  // The document data read takes the name and id at the first "<REPORT ".
  const std::size_t report = answer.find("<REPORT ");
  // AttributeFrom returns the attribute text as written, so the escaped "&amp;" is kept.
  EXPECT_EQ(AttributeFrom(answer, "NAME", report), "P&amp;L");
  EXPECT_EQ(AttributeFrom(answer, "RID", report), "2");
  // Count counts substrings, so any element name that starts with "<REPORT" is counted.
  EXPECT_EQ(Count(DocumentBlock(answer), "<REPORT"), 3u);
  // The data-provider read parses the whole opening answer: nothing of a data answer in it.
  for (const char* absent : {"<COLUMN", "<ROW", "<TABLEROW", "CDATA"}) {
    // The opening answer contains no columns, rows or CDATA, so parsing the whole of it yields no
    // stray data.
    EXPECT_EQ(answer.find(absent), std::string::npos) << absent;
  }
  // The whole answer and each block cut from it are well-formed XML on their own.
  EXPECT_TRUE(report_sim::parse_xml(answer).ok);
  EXPECT_TRUE(report_sim::parse_xml(WarehouseBlock(answer)).ok);
  EXPECT_TRUE(report_sim::parse_xml(DocumentBlock(answer)).ok);
}

// The parts come back in the order the output mode lists them, not in a fixed order.
TEST_F(ReportSimReads, ImportGetsItsPartsInTheOrderAsked) {
  const Reply opened = Open(1001, "Tiny", {"documentid", "query", "documentdict", "properties"});
  ASSERT_EQ(opened.status, 0u) << opened.answer;
  const std::string& answer = opened.answer;

  const std::size_t id = answer.find("<DOCUMENTID OVDID=\"1001\"/>");
  const std::size_t query = answer.find("<DATAPROVIDERS>");
  const std::size_t dictionary = answer.find("<DOCUMENTDICT>");
  const std::size_t properties = answer.find("<DOCUMENTPROPERTIES>");
  // Only properties needs this check: if an earlier part were missing, npos would break one of the
  // EXPECT_LT checks below, but a missing last part would pass them.
  ASSERT_NE(properties, std::string::npos);
  EXPECT_LT(id, query);
  EXPECT_LT(query, dictionary);
  EXPECT_LT(dictionary, properties);
  EXPECT_EQ(answer.find("<DOCUMENT "), std::string::npos);  // no layout asked for
  // Cut returns the text from the start marker through the end marker, both included.
  EXPECT_EQ(Cut(answer, "<DOCUMENTPROPERTIES>", "</DOCUMENTPROPERTIES>"),
            "<DOCUMENTPROPERTIES><DOCUMENTPROPERTY NAME=\"title\">Tiny sales</DOCUMENTPROPERTY>"
            "<DOCUMENTPROPERTY NAME=\"author\">Ann</DOCUMENTPROPERTY><DOCUMENTPROPERTY NAME=\"description\">"
            "Four rows &amp; a cross table</DOCUMENTPROPERTY><DOCUMENTOPTION NAME=\"refreshonopen\" "
            "ACTIVE=\"FALSE\"/></DOCUMENTPROPERTIES>");
}

TEST_F(ReportSimReads, DataProviderReadWithRefresh) {
  const Reply opened = Open(1001, "Tiny", kProviderRead);
  ASSERT_EQ(opened.status, 0u);
  // The refresh issues token T-2 and retires T-1.
  const Reply refreshed = Refresh(opened.answer, DocToken(opened.answer));
  ASSERT_EQ(refreshed.status, 0u) << refreshed.answer;
  const std::string token = DocToken(refreshed.answer);
  EXPECT_EQ(token, "T-2");
  // Tiny has no prompts, so the refresh answer has no prompt dictionary.
  EXPECT_EQ(refreshed.answer.find("<PROMPTDICT>"), std::string::npos);

  // "0" picks the first data provider by position.
  const Reply results = server_.getDPResults("", token, "0", "0", 0);
  ASSERT_EQ(results.status, 0u) << results.answer;
  // A header row of captions and then the provider's rows; the row without a city shows "-" here,
  // while the table reads below give "".
  EXPECT_EQ(ProviderRows(results.answer), (Rows{{"City", "Year", "Revenue"},
                                                {"Paris", "2010", "12.5"},
                                                {"Lyon", "2010", "7"},
                                                {"Paris", "2011", "20.25"},
                                                {"-", "2011", "3"}}));
  // The opening token was retired by the refresh.
  const Reply stale = server_.getDPResults("", DocToken(opened.answer), "0", "0", 0);
  // The retired token gives status 3 and this exact text.
  EXPECT_EQ(stale.status, 3u);
  EXPECT_EQ(stale.answer, "Invalid document token");
}

TEST_F(ReportSimReads, DocumentDataReadGivesEveryObjectWithoutHeaderRow) {
  const Reply opened = Open(1001, "Tiny", kDocumentRead);
  ASSERT_EQ(opened.status, 0u);
  const std::size_t report = opened.answer.find("<REPORT ");
  // The specification names the first report by name and RID, with DO1 and DO2 as dimensions and
  // DO3 and DV1 as measures.
  const std::string specification =
      DataReadReportSpec(AttributeFrom(opened.answer, "NAME", report),
                         AttributeFrom(opened.answer, "RID", report), {"DO1", "DO2"}, {"DO3", "DV1"});
  const Reply refreshed = Refresh(opened.answer, DocToken(opened.answer));
  ASSERT_EQ(refreshed.status, 0u);

  const Reply rows = Submit(DocToken(refreshed.answer), "2:1", specification);
  ASSERT_EQ(rows.status, 0u) << rows.answer;
  // T-3 follows the opening's T-1 and the refresh's T-2.
  EXPECT_EQ(DocToken(rows.answer), "T-3");
  // No header row; the variable DV1 is empty in the row without a city.
  EXPECT_EQ(TableRows(rows.answer), (Rows{{"Paris", "2010", "12.5", "2.5"},
                                          {"Lyon", "2010", "7", "1"},
                                          {"Paris", "2011", "20.25", "4"},
                                          {"", "2011", "3", ""}}));
}

TEST_F(ReportSimReads, ViewReadSendsTheDocumentBlockBackAndGetsHeaderAndSums) {
  // The same document opened with a date added to its specification.
  const Reply opened = server_.openDocumentMDP("", 0, DocSpecWithDate(1001, "Tiny", "Samples", 1700000000),
                                               OutputMode(kDocumentRead));
  ASSERT_EQ(opened.status, 0u) << opened.answer;
  // What the client's number-format rewrite makes of the measure cell.
  std::string view = DocumentBlock(opened.answer);
  const std::string measure_cell = "<CONTENT TYPE=\"formula\">f301$a3</CONTENT>";
  // The ASSERT comes before replace, because replace would throw out_of_range at an npos position.
  ASSERT_NE(view.find(measure_cell), std::string::npos);
  view.replace(view.find(measure_cell), measure_cell.size(),
               "<CONTENT TYPE=\"formula\" FORMATNUMBER=\"T[0]T[ds]T[0]T[0]\">f301$a3</CONTENT>");

  // Report 2 sums revenue by city: Paris 12.5 + 20.25 gives 32.75.
  const Reply summed = Submit(DocToken(opened.answer), "2:1", view);
  ASSERT_EQ(summed.status, 0u) << summed.answer;
  EXPECT_EQ(TableRows(summed.answer),
            (Rows{{"City", "Revenue"}, {"Paris", "32.75"}, {"Lyon", "7"}, {"", "3"}}));

  // Report 4 uses the token from the summed answer and the same layout, and keeps every detail
  // row.
  const Reply details = Submit(DocToken(summed.answer), "4:1", view);
  ASSERT_EQ(details.status, 0u) << details.answer;
  EXPECT_EQ(TableRows(details.answer).size(), 5u);  // header and four rows: duplicates kept
}

// Equal keeps Year 2010 and the opaque filter DF1 is applied with it under AND; the expected
// answer is a single row.
TEST_F(ReportSimReads, QueryConditionsAndRowLimitSelectRows) {
  const Reply opened = Open(1001, "Tiny", kProviderRead);
  const std::string query =
      "<QUERY><QUERYRESULT><QUERYOBJECT KEY=\"DO2\" /><QUERYOBJECT KEY=\"DO3\" /></QUERYRESULT><QUERYSCOPE>"
      "</QUERYSCOPE><QUERYCONDITION><WHERE><OPERATOR VALUE=\"AND\"><FILTER KEY=\"DO2\"><CONDITION "
      "OPERATORCONDITION=\"Equal\"><CONSTANT CAPTION=\"2010\"/></CONDITION></FILTER><OPAQUEFILTER "
      "KEY=\"DF1\" />"
      "</OPERATOR></WHERE></QUERYCONDITION></QUERY>";
  const Reply filtered =
      server_.processDPCommands("", DocToken(opened.answer), 0, RunQuery("DP0", query), true);
  ASSERT_EQ(filtered.status, 0u) << filtered.answer;
  // Here the provider is picked by its id "DP0", not by position.
  EXPECT_EQ(ProviderRows(server_.getDPResults("", DocToken(filtered.answer), "DP0", "0", 0).answer),
            (Rows{{"Year", "Revenue"}, {"2010", "12.5"}}));

  // Only DO1 with a row limit of 2: the first two cities, Paris and Lyon.
  const Reply limited =
      server_.processDPCommands("", DocToken(filtered.answer), 0, RunQuery("DP0", QuerySpec({1}, 2)), true);
  ASSERT_EQ(limited.status, 0u) << limited.answer;
  EXPECT_EQ(ProviderRows(server_.getDPResults("", DocToken(limited.answer), "0", "0", 0).answer),
            (Rows{{"City"}, {"Paris"}, {"Lyon"}}));
  // The next opening answer of this document would show the query it now has.
  const Reply infos = server_.getDocumentInfosMDP("", DocToken(limited.answer), OutputMode({"query"}));
  // The document info now shows the query last run, not the one the document was opened with.
  EXPECT_EQ(QueryBlock(infos.answer), QuerySpec({1}, 2));
}

TEST_F(ReportSimReads, PromptRestrictsRowsUntilAnsweredOtherwise) {
  // Document 1003 has a prompt, which the refresh returns.
  const Reply opened = Open(1003, "Orders by country", kProviderRead);
  ASSERT_EQ(opened.status, 0u) << opened.answer;
  const Reply asked = Refresh(opened.answer, DocToken(opened.answer));
  ASSERT_EQ(asked.status, 0u) << asked.answer;
  EXPECT_EQ(Cut(asked.answer, "<PROMPTDICT>", "</PROMPTDICT>"),
            "<PROMPTDICT><PROMPT PID=\"Which countries?\" RESPONSE=\"list\" PERSISTENT=\"false\" "
            "CONSTRAINED=\"true\" TYPE=\"string\"><QUESTION>Which countries?</QUESTION><DEFAULT><VALUE>France"
            "</VALUE></DEFAULT><PREVIOUSCHOICE></PREVIOUSCHOICE></PROMPT></PROMPTDICT>");
  // Unanswered, the default holds.
  EXPECT_EQ(ProviderRows(server_.getDPResults("", DocToken(asked.answer), "0", "0", 0).answer).size(), 4u);

  // Only CURRENTCHOICE differs from the prompt as asked: Germany and Spain replace the France
  // default.
  const std::string answers =
      "<PROMPTDICT><PROMPT PID=\"Which countries?\" RESPONSE=\"list\" PERSISTENT=\"false\" "
      "CONSTRAINED=\"true\" "
      "TYPE=\"string\" ><QUESTION>Which countries?</QUESTION><DEFAULT><VALUE>France</VALUE></DEFAULT>"
      "<CURRENTCHOICE><VALUE>Germany</VALUE><VALUE>Spain</VALUE></CURRENTCHOICE></PROMPT></PROMPTDICT>";
  const Reply answered = server_.answerPrompts("", DocToken(asked.answer), 0, answers, true);
  ASSERT_EQ(answered.status, 0u) << answered.answer;
  // The UTF-8 bytes of ü and í come back as sent. The literal is split after "\xAD" so the "a" is
  // not read as part of a hex escape.
  EXPECT_EQ(ProviderRows(server_.getDPResults("", DocToken(answered.answer), "0", "0", 0).answer),
            (Rows{{"Country", "Customer", "Amount", "Orders"},
                  {"Germany", "Schmidt GmbH", "2400", "5"},
                  {"Germany", "M\xC3\xBCller KG", "310.25", "1"},
                  {"Spain",
                   "Garc\xC3\xAD"
                   "a y Hijos",
                   "640", "2"}}));

  // Asked again, the prompt shows the answer as its previous choice.
  const Reply again = Refresh(opened.answer, DocToken(answered.answer));
  // Refreshing with the opening's query and the latest token asks the prompt again.
  ASSERT_EQ(again.status, 0u) << again.answer;
  EXPECT_NE(again.answer.find("<PREVIOUSCHOICE><VALUE>Germany</VALUE><VALUE>Spain</VALUE></PREVIOUSCHOICE>"),
            std::string::npos)
      << again.answer;
}

TEST_F(ReportSimReads, TwoDataProvidersMeetOnSharedDimensions) {
  const Reply opened = Open(1004, "Margins", kDocumentRead);
  ASSERT_EQ(opened.status, 0u) << opened.answer;
  // The table joins the two providers on Year and Region, putting revenue and cost in one row.
  const Reply margins = Submit(DocToken(opened.answer), "1:1", DocumentBlock(opened.answer));
  ASSERT_EQ(margins.status, 0u) << margins.answer;
  EXPECT_EQ(TableRows(margins.answer), (Rows{{"Year", "Region", "Revenue", "Cost"},
                                             {"2023", "North", "1000", "550"},
                                             {"2023", "South", "800", "380"},
                                             {"2024", "North", "1150", "420"},
                                             {"2024", "South", "760.5", "510.25"}}));
  // The second data provider by id and by position.
  const std::string token = DocToken(margins.answer);
  // The second provider picked by its id.
  const Rows costs = ProviderRows(server_.getDPResults("", token, "DP1", "0", 0).answer);
  EXPECT_EQ(costs.front(), (std::vector<std::string>{"Year", "Region", "Cost centre", "Cost"}));
  // A header row and six cost rows.
  EXPECT_EQ(costs.size(), 7u);
  // Position "1" picks the same provider as "DP1".
  EXPECT_EQ(ProviderRows(server_.getDPResults("", token, "1", "0", 0).answer), costs);
}

TEST_F(ReportSimReads, ThousandsOfRowsSumUpByRegion) {
  const Reply opened = Open(1002, "Sales", kDocumentRead);
  ASSERT_EQ(opened.status, 0u);
  const Reply all = server_.getDPResults("", DocToken(opened.answer), "0", "0", 0);
  // The Sales document's provider holds 5000 rows.
  EXPECT_EQ(Count(all.answer, "<ROW "), 5000u);

  const Reply regions = Submit(DocToken(opened.answer), "1:1", DocumentBlock(opened.answer));
  ASSERT_EQ(regions.status, 0u) << regions.answer;
  const Rows rows = TableRows(regions.answer);
  // A header row and four regions.
  ASSERT_EQ(rows.size(), 5u);
  double total = 0;
  double expected = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) total += std::stod(rows[i][1]);
  // Revenue in the sample data follows 120 + 3.75 × (i mod 97). Every value is a multiple of 0.25,
  // so both sums are exact in double whatever the order of addition.
  for (int i = 0; i < 5000; ++i) expected += 120 + 3.75 * (i % 97);
  EXPECT_DOUBLE_EQ(total, expected);
  EXPECT_EQ(rows[1][0], "North");
}

// Four threads do 25 reads each on one shared server; each read uses only its own tokens, so all
// 100 must give the summed table of a header and three cities.
TEST_F(ReportSimReads, ConcurrentReadersEachKeepTheirOwnDocument) {
  std::vector<std::thread> readers;
  std::atomic<int> good_reads{0};
  for (int reader = 0; reader < 4; ++reader) {
    readers.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        const Reply opened = Open(1001, "Tiny", kDocumentRead);
        const Reply refreshed = Refresh(opened.answer, DocToken(opened.answer));
        const Reply rows = Submit(DocToken(refreshed.answer), "2:1", DocumentBlock(opened.answer));
        // Results are counted with an atomic instead of asserted inside the threads.
        if (rows.status == 0 && TableRows(rows.answer).size() == 4) ++good_reads;
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(good_reads.load(), 100);
}

// One bad request: the label shown on failure, the call to make, the status it must give and a
// text its answer must contain.
struct FailedCall {
  const char* what;
  // Gets the server and a token from a document opened just before; cases that do not need a token
  // ignore it.
  std::function<Reply(report_sim::Server&, const std::string& token)> call;
  std::uint32_t status;
  const char* text;  // must be in the error text
};

TEST_F(ReportSimReads, BadRequestsFailWithAStatusAndAText) {
  // Twenty thousand '<' characters as the document specification, sent with a binary output mode.
  const std::string deep(20000, '<');
  std::string nested;
  // A thousand nested OUTPUTMODE openings, to reach the nesting limit.
  for (int i = 0; i < 1000; ++i) nested += "<OUTPUTMODE>";
  const FailedCall cases[] = {
      {"unknown document",
       [](auto& s, auto&) {
         return s.openDocumentMDP("", 0, DocSpec(4242, "Nowhere", "Samples"), OutputMode({}));
       },
       2, "Document 4242 (Nowhere) not found"},
      {"document specification not XML",
       [](auto& s, auto&) { return s.openDocumentMDP("", 0, "<DOCSPEC DOCID=\"1001\"", OutputMode({})); }, 1,
       "Malformed document specification"},
      {"document id not a number",
       [](auto& s, auto&) {
         return s.openDocumentMDP(
             "", 0, "<DOCSPEC DOCID=\"12a\" TYPE=\"vskdocument\" REPOTYPE=\"corporate\"/>", OutputMode({}));
       },
       1, "DOCID is not a number"},
      {"another document type",
       [](auto& s, auto&) {
         return s.openDocumentMDP("", 0, "<DOCSPEC DOCID=\"1001\" TYPE=\"pdf\" REPOTYPE=\"corporate\"/>",
                                  OutputMode({}));
       },
       5, "Document type pdf"},
      {"unknown output item",
       [](auto& s, auto&) {
         return s.openDocumentMDP("", 0, DocSpec(1001, "Tiny", ""), OutputMode({"charts"}));
       },
       5, "Output item charts"},
      {"entity declaration",
       [](auto& s, auto&) {
         // Any document type declaration is rejected, with or without entities.
         return s.openDocumentMDP("", 0, "<!DOCTYPE x [<!ENTITY a \"b\">]><DOCSPEC/>", OutputMode({}));
       },
       1, "document type declarations"},
      {"deeply nested",
       [&](auto& s, auto&) { return s.openDocumentMDP("", 0, DocSpec(1001, "Tiny", ""), nested); }, 1,
       "nested too deeply"},
      {"bytes, not XML",
       [&](auto& s, auto&) { return s.openDocumentMDP("", 0, deep, std::string("\0\xff", 2)); }, 1,
       "Malformed"},
      {"unknown token mode",
       [](auto& s, auto& t) {
         // Token mode 7 is not one the server knows; the reads use 0 and the builds use 1.
         return s.processDPCommands("", t, 7, RunQuery("DP0", QuerySpec({1}, 0)), true);
       },
       1, "Unknown token mode 7"},
      {"stale token", [](auto& s, auto&) { return s.getDPResults("", "T-0", "0", "0", 0); }, 3,
       "Invalid document token"},
      {"unknown data provider",
       [](auto& s, auto& t) {
         return s.processDPCommands("", t, 0, RunQuery("DP9", QuerySpec({1}, 0)), true);
       },
       2, "Unknown data provider DP9"},
      {"object not in the dictionary",
       [](auto& s, auto& t) {
         return s.processDPCommands("", t, 0, RunQuery("DP0", QuerySpec({9}, 0)), true);
       },
       2, "Unknown object DO9"},
      {"command other than runquery",
       [](auto& s, auto& t) {
         return s.processDPCommands("", t, 0,
                                    "<DPCOMMANDS><DPCOMMAND CID=\"1\" CNAME=\"purge\"/></DPCOMMANDS>", true);
       },
       5, "Command purge"},
      {"unknown prompt",
       [](auto& s, auto& t) {
         return s.answerPrompts(
             "", t, 0, "<PROMPT PID=\"x\"><CURRENTCHOICE><VALUE>1</VALUE></CURRENTCHOICE></PROMPT>", true);
       },
       2, "Unknown prompt x"},
      {"report not in the specification",
       [](auto& s, auto& t) {
         // The selector asks for report 9, but the specification holds only RID 2.
         return s.submitReport("", t, 0, "9:1", ReadMedia(), DataReadReportSpec("R", "2", {"DO1"}, {}), true,
                               false, 0);
       },
       2, "Report 9 is not in the specification"},
      {"cross table",
       [](auto& s, auto& t) {
         return s.submitReport("", t, 0, "3:1", ReadMedia(),
                               "<DOCUMENT><REPORT RID=\"3\"><XTABLE/></REPORT></DOCUMENT>", true, false, 0);
       },
       5, "one vertical table"},
      {"alias without ALIAS",
       [](auto& s, auto& t) {
         // f301$a7 refers to alias 7, which the specification does not define with an ALIAS
         // element.
         return s.submitReport(
             "", t, 0, "2:1", ReadMedia(),
             "<REPORT RID=\"2\"><VTABLE><ZONE VTYPE=\"body\"><CONTENT>f301$a7</CONTENT></ZONE>"
             "</VTABLE></REPORT>",
             true, false, 0);
       },
       1, "unknown alias 7"},
      {"PDF output",
       [](auto& s, auto& t) {
         return s.submitReport("", t, 0, "2:1",
                               "<MEDIA><PROPERTY NAME=\"output.selected\">pdf</PROPERTY></MEDIA>",
                               DataReadReportSpec("R", "2", {"DO1"}, {}), true, false, 0);
       },
       5, "Output pdf"},
      {"selector without id",
       [](auto& s, auto& t) {
         // A selector with nothing before the colon.
         return s.submitReport("", t, 0, ":1", ReadMedia(), DataReadReportSpec("R", "2", {"DO1"}, {}), true,
                               false, 0);
       },
       1, "Malformed report selector"},
      {"result format", [](auto& s, auto& t) { return s.getDPResults("", t, "0", "0", 1); }, 5,
       "Result format 1"},
      {"data provider out of range", [](auto& s, auto& t) { return s.getDPResults("", t, "3", "0", 0); }, 2,
       "Unknown data provider 3"},
      {"user information not XML", [](auto& s, auto&) { return s.initInstance("ORVIKSESSIONID=abc"); }, 1,
       "Malformed user information"},
      {"operation not simulated", [](auto& s, auto&) { return s.unsupported("getPages"); }, 5,
       "Operation getPages is not simulated"},
  };
  // Each case gets a freshly opened document and token, so one case cannot affect the next.
  for (const FailedCall& failed : cases) {
    const Reply opened = Open(1001, "Tiny", kDocumentRead);
    ASSERT_EQ(opened.status, 0u);
    const Reply reply = failed.call(server_, DocToken(opened.answer));
    EXPECT_EQ(reply.status, failed.status) << failed.what << ": " << reply.answer;
    // The text must be contained in the answer, which may say more.
    EXPECT_NE(reply.answer.find(failed.text), std::string::npos) << failed.what << ": " << reply.answer;
    // A failed call leaves the document as it was, under the same token.
    EXPECT_EQ(server_.getDPResults("", DocToken(opened.answer), "0", "0", 0).status, 0u) << failed.what;
  }
}

// Each request is cut at every length from 0 up to one less than its full size, with the other
// arguments left whole, and every cut must give status 1.
TEST_F(ReportSimReads, EveryCutOffRequestGetsAFailure) {
  const Reply opened = Open(1001, "Tiny", kDocumentRead);
  const std::string token = DocToken(opened.answer);
  // The domain differs from "Samples", and the spec is used only in cut form here.
  const std::string doc_spec = DocSpec(1001, "Tiny", "S");
  const std::string mode = OutputMode(kDocumentRead);
  const std::string query = RunQuery("DP0", QueryBlock(opened.answer));
  const std::string view = DocumentBlock(opened.answer);
  const std::string media = ReadMedia();
  // Each request cut short at every length, in its own place of its operation.
  const std::vector<std::pair<std::string, std::function<Reply(const std::string&)>>> requests = {
      {doc_spec, [&](const std::string& cut) { return server_.openDocumentMDP("", 0, cut, mode); }},
      {mode, [&](const std::string& cut) { return server_.openDocumentMDP("", 0, doc_spec, cut); }},
      {query, [&](const std::string& cut) { return server_.processDPCommands("", token, 0, cut, true); }},
      {view,
       [&](const std::string& cut) {
         return server_.submitReport("", token, 0, "2:1", media, cut, true, false, 0);
       }},
      {media,
       [&](const std::string& cut) {
         return server_.submitReport("", token, 0, "2:1", cut, view, true, false, 0);
       }},
  };
  for (const auto& [request, send] : requests) {
    for (std::size_t length = 0; length < request.size(); ++length) {
      const Reply reply = send(request.substr(0, length));
      EXPECT_EQ(reply.status, 1u) << request.substr(0, length) << ": " << reply.answer;
    }
  }
  // After all the failures the token is still valid.
  EXPECT_EQ(server_.getDPResults("", token, "0", "0", 0).status, 0u);
}

TEST(ReportSimInstances, OperationsNeedAnOpenInstance) {
  // An empty store: only instance handling is tested here.
  report_sim::Server server(std::make_shared<report_sim::DocumentStore>());
  const Reply refused = server.getGroupsAndDomains("");
  // With no instance open, operations give status 4.
  EXPECT_EQ(refused.status, 4u);
  EXPECT_EQ(refused.answer, "No server instance is open");
  EXPECT_EQ(server.closeInstance("").status, 4u);

  ASSERT_EQ(server.initInstance(UserInfo("bob & co")).status, 0u);
  // Two users give two separate instances.
  ASSERT_EQ(server.initInstance(UserInfo("carol")).status, 0u);
  EXPECT_EQ(server.open_instance_count(), 2u);
  // The answer's first "GROUP" is inside the root's name; the default settings offer Everyone.
  const Reply groups = server.getGroupsAndDomains("");
  // The first "GROUP" is found at index 1, inside the root element's name.
  EXPECT_EQ(groups.answer.find("GROUP"), 1u);
  EXPECT_EQ(AttributeFrom(groups.answer, "NAME", 1), "Everyone");
  EXPECT_EQ(AttributeFrom(groups.answer, "UID", 1), "1");

  // Closing an instance for a user with none gives status 2.
  EXPECT_EQ(server.closeInstance("nobody").status, 2u);
  EXPECT_EQ(server.closeInstance("bob & co").status, 0u);  // the key unescaped, as the instance was opened
  // An empty key closes the one instance left, carol's, since the count then reads 0.
  EXPECT_EQ(server.closeInstance("").status, 0u);
  EXPECT_EQ(server.open_instance_count(), 0u);

  report_sim::ServerOptions open_access;
  // With require_instance off, the same operation succeeds with no instance open.
  open_access.require_instance = false;
  report_sim::Server lenient(std::make_shared<report_sim::DocumentStore>(), open_access);
  EXPECT_EQ(lenient.getGroupsAndDomains("").status, 0u);
}

TEST(ReportSimInstances, OldestOpenDocumentsAreDroppedBeyondTheLimit) {
  auto store = std::make_shared<report_sim::DocumentStore>();
  store->add(report_sim::generated_document(1, "G", 2));
  report_sim::ServerOptions options;
  // A limit of two open documents, so the third open evicts the oldest.
  options.max_open_documents = 2;
  report_sim::Server server(store, options);
  ASSERT_EQ(server.initInstance(UserInfo("a")).status, 0u);
  std::vector<std::string> tokens;
  for (int i = 0; i < 3; ++i) {
    tokens.push_back(DocToken(server.openDocumentMDP("", 0, DocSpec(1, "G", ""), OutputMode({})).answer));
  }
  EXPECT_EQ(server.open_document_count(), 2u);
  // The evicted first token gives status 3; the newest one still works.
  EXPECT_EQ(server.getDPResults("", tokens[0], "0", "0", 0).status, 3u);
  EXPECT_EQ(server.getDPResults("", tokens[2], "0", "0", 0).status, 0u);
  EXPECT_EQ(server.closeDocument("", tokens[2]).status, 0u);
  // closeDocument retires the token at once.
  EXPECT_EQ(server.getDPResults("", tokens[2], "0", "0", 0).status, 3u);
}

}  // namespace
}  // namespace report_sim_test
