// The report client's data reads end to end against the simulated report
// server in this process, behind the real retry proxy: opening, refreshing,
// reading the sample documents into cubes (compared with what the document
// files hold), the request texts the server received, and every way a read
// fails: a server status, an answer that lacks a block or is not well-formed,
// an exception.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cube_text.h"
#include "lqtools/clock.h"
#include "lqtools/log.h"
#include "recording_local_server.h"
#include "report/ovvelisca.h"
#include "report_client_fakes.h"
#include "report_sim/document_store.h"

namespace data_reads_test {
namespace {

using cube_text::HeaderOf;
using cube_text::RowsOf;
using cube_text::Table;
using cube_text::Texts;

// Logon token handed to the client in SetUp; TearDown fails the test if any captured log record
// contains its secret part.
constexpr const char* kLogonToken = "local-sim@secret-logon-token";
// Ids of the sample documents. Each test passes one together with the document's name and
// repository, and the opening call's DOCSPEC carries it as DOCID (kTiny gives DOCID="1001").
constexpr int kTiny = 1001;
constexpr int kSales = 1002;
constexpr int kOrders = 1003;
constexpr int kMargins = 1004;

// Loaded from the sample directory on the first call only. The store is never deleted, so it
// outlives every test and every server that SetUp builds over it.
const report_sim::DocumentStore& SampleStore() {
  static const auto* store = new report_sim::DocumentStore(
      report_sim::DocumentStore::load_directory(report_sim::sample_documents_directory()));
  return *store;
}

// The rows of a document's data provider as a cube shows them for `keys`,
// straight from the store (every value present).
Table StoreRows(int docId, std::size_t provider, const std::vector<std::string>& keys) {
  // The document is found by id. at() throws on a provider index the document lacks, which fails
  // the calling test.
  const std::shared_ptr<const report_sim::Document> document = SampleStore().document(docId);
  const report_sim::DataProvider& data = document->data_providers.at(provider);
  Table rows;
  // Rows are taken in store order. The cube reads compared against this are expected to keep that
  // order, because no rows are summed.
  for (std::size_t row = 0; row < data.rows->size(); ++row) {
    Texts cells;
    for (const std::string& key : keys) {
      const report_sim::Cell cell = data.rows->cell(row, static_cast<std::size_t>(data.column_of(key)));
      // A missing value becomes "?". The documents compared here hold every value, so a "?" in the
      // result points at the store rather than at the read.
      if (!cell.present) {
        cells.push_back("?");
      } else {
        // A numeric object's cell takes the cube text form of a measure, "#" plus the formatted
        // number (12.5 gives "#12.5"). Any other cell keeps its text.
        cells.push_back(document->object(key)->is_numeric() ? "#" + cube_text::Number(cell.number)
                                                            : cell.text);
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

// The VALUE of the answer's <DOCTOKEN .../> element.
std::string DocTokenOf(const std::string& answer) {
  // Only the first DOCTOKEN element counts. With none, the result is "(none)", so a missing token
  // compares unequal instead of taking a substring from npos.
  const std::size_t element = answer.find("<DOCTOKEN VALUE=\"");
  if (element == std::string::npos) return "(none)";
  const std::size_t start = element + std::strlen("<DOCTOKEN VALUE=\"");
  // If the closing quote is missing, find returns npos and substr takes the rest of the answer.
  return answer.substr(start, answer.find('"', start) - start);
}

// Reduces the recorded calls to their operation names in call order, so a test can compare the
// whole sequence of calls at once.
std::vector<std::string> Operations(const std::vector<SeenCall>& calls) {
  std::vector<std::string> operations;
  for (const SeenCall& call : calls) operations.push_back(call.operation);
  return operations;
}

// Output mode the data-provider read sends on opening: the dictionary and the query, no report.
const std::string kDataProviderMode =
    R"(<OUTPUTMODE><OUTPUTITEM OID="1" OTYPE="documentdict"/><OUTPUTITEM OID="2" OTYPE="query"/></OUTPUTMODE>)";
// Output mode of the document and view reads, which also need the report block.
const std::string kDocumentMode =
    R"(<OUTPUTMODE><OUTPUTITEM OID="1" OTYPE="documentdict"/><OUTPUTITEM OID="2" OTYPE="report"/>)"
    R"(<OUTPUTITEM OID="3" OTYPE="query"/></OUTPUTMODE>)";
// Media block the document and view reads send as the fourth text of submitReport.
const std::string kReadMedia =
    R"(<MEDIA><PROPERTY NAME="mode.selected">normal</PROPERTY><PROPERTY NAME="output.selected">xml</PROPERTY>)"
    R"(</MEDIA>)";

class DataReads : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process-wide store is wrapped in a shared_ptr with a no-op deleter, so the server can
    // share it while no test ever frees it.
    const std::shared_ptr<const report_sim::DocumentStore> store(&SampleStore(),
                                                                 [](const report_sim::DocumentStore*) {});
    // The recording server wraps a fresh server for each test. It keeps every call it receives,
    // and tests use it to read those calls and to edit answers.
    server_ = new RecordingLocalServer(std::make_shared<report_sim::Server>(store));
    // Installs server_ as the local server the client reaches. This must happen before
    // InitInstance so that the client's setup can find it.
    installation_ = std::make_unique<report_sim::LocalServerInstallation>(server_.in());
    client_ = std::make_unique<OVVelisca>(kLogonToken);
    zq_utf8string err;
    // InitInstance returns 0 on success. Otherwise its message is streamed with the failure, and
    // the test stops before its body runs.
    ASSERT_EQ(0, client_->InitInstance(err)) << err;
  }
  void TearDown() override {
    // No record ever holds the logon token or a request text.
    for (const lqtools::LogRecord& record : log_.records()) {
      // The list holds the token's secret part and the opening tag of each request text the tests
      // see sent.
      for (const char* secret :
           {"secret-logon-token", "<DOCSPEC", "<DPCOMMANDS", "<QUERY", "<DOCUMENT ", "<MEDIA"}) {
        EXPECT_EQ(std::string::npos, record.text.find(secret)) << record.caption << ": " << record.text;
      }
    }
  }

  // Keeps only Error records, formatted "caption | text", which is the form every expected record
  // in these tests uses.
  std::vector<std::string> Errors() const {
    std::vector<std::string> texts;
    for (const lqtools::LogRecord& record : log_.records()) {
      if (record.kind == lqtools::LogKind::Error) texts.push_back(record.caption + " | " + record.text);
    }
    return texts;
  }

  // Every call after the opening carries the token of the answer before it,
  // an empty session key and token mode TM_MEMORY.
  void ExpectTokensThreaded() const {
    // texts[0] is the session key and texts[1] the document token. On the opening call, texts[1]
    // is the DOCSPEC instead, so that call is skipped for the token check.
    const std::vector<SeenCall> calls = server_->calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      SCOPED_TRACE(calls[i].operation);
      EXPECT_EQ("", calls[i].texts[0]);
      EXPECT_EQ(0u, calls[i].values[0]);  // TM_MEMORY (the result format for getDPResults)
      if (i > 0) {
        EXPECT_EQ(DocTokenOf(calls[i - 1].answer), calls[i].texts[1]);
      }
    }
  }

  // Declared first, so it is built before the server and client and destroyed after them. Anything
  // logged from SetUp on is captured.
  lqtools::test::LogCapture log_;
  OBObjVar<RecordingLocalServer> server_;
  // Members are destroyed in reverse order, so the installation goes before server_, and the
  // client goes before both.
  std::unique_ptr<report_sim::LocalServerInstallation> installation_;
  std::unique_ptr<OVVelisca> client_;
};

TEST_F(DataReads, DataProviderReadGivesTheFirstProvidersResultsWithAndWithoutRefresh) {
  // Header texts are "name:kind", with d for a dimension and m for a measure. Measure cells appear
  // as "#" plus the number.
  const Texts header = {"City:d", "Year:d", "Revenue:m"};
  const Table rows = {{"Paris", "2010", "#12.5"},
                      {"Lyon", "2010", "#7"},
                      {"Paris", "2011", "#20.25"},
                      {"-#EMPTY", "2011", "#3"}};  // the row without a city
  // Both refresh modes run in one test. clearCalls keeps each pass's call list to its own calls.
  for (const bool refresh : {false, true}) {
    SCOPED_TRACE(refresh);
    server_->clearCalls();
    sCube cube;
    ASSERT_EQ(0, client_->GetDataFromDP(kTiny, "Tiny", "Samples", refresh, cube));
    EXPECT_EQ(header, HeaderOf(cube));
    EXPECT_EQ(rows, RowsOf(cube));

    const std::vector<SeenCall> calls = server_->calls();
    // Refresh adds processDPCommands between the opening and getDPResults, giving 3 calls instead
    // of 2.
    ASSERT_EQ(refresh ? 3u : 2u, calls.size());
    EXPECT_EQ(
        R"(<DOCSPEC DOCID="1001" DOCNAME="Tiny" TYPE="vskdocument" REPOTYPE="corporate" REPONAME="Samples" />)",
        calls[0].texts[1]);
    EXPECT_EQ(kDataProviderMode, calls[0].texts[2]);
    EXPECT_EQ(0u, calls[0].values[0]);
    if (refresh) {
      // The first query block of the opening answer, for its first data provider.
      const std::string& opening = calls[0].answer;
      // The block runs from "<QUERY>" through "</QUERY>" inclusive; the +8 is the length of
      // "</QUERY>". Only the first query block is taken.
      const std::size_t query = opening.find("<QUERY>");
      const std::string block = opening.substr(query, opening.find("</QUERY>") + 8 - query);
      EXPECT_EQ(R"(<DPCOMMANDS><DPCOMMAND CID="1" CNAME="runquery"><DP DPID="DP0">)" + block +
                    "</DP></DPCOMMAND></DPCOMMANDS>",
                calls[1].texts[2]);
      // The refresh command's second value must be 1.
      EXPECT_EQ(1u, calls[1].values[1]);
    }
    const SeenCall& results = calls.back();
    EXPECT_EQ("getDPResults", results.operation);
    // getDPResults carries an empty session key, the token of the call just before it, and two "0"
    // texts. Without refresh that token comes from the opening answer; with refresh it comes from
    // processDPCommands.
    EXPECT_EQ((std::vector<std::string>{"", DocTokenOf(calls[calls.size() - 2].answer), "0", "0"}),
              results.texts);
    EXPECT_EQ(0u, results.values[0]);
    ExpectTokensThreaded();
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DataReads, DocumentReadAsksForEveryDictionaryObjectUnderTheFirstReportsNameAndId) {
  sCube cube;
  ASSERT_EQ(0, client_->GetDocData(kTiny, "Tiny", "Samples", true, cube));
  // Dimensions, then measures (the variable of qualification 0 among them),
  // in dictionary order; cells beyond the dimensions are numbers.
  EXPECT_EQ((Texts{"City:d", "Year:d", "Revenue:m", "Margin:m"}), HeaderOf(cube));
  EXPECT_EQ((Table{{"Paris", "2010", "#12.5", "#2.5"},
                   {"Lyon", "2010", "#7", "#1"},
                   {"Paris", "2011", "#20.25", "#4"},
                   {"", "2011", "#3", "#0"}}),
            RowsOf(cube));

  // A refreshed document read makes exactly three calls: opening, refresh, then submitReport for
  // the rows.
  const std::vector<SeenCall> calls = server_->calls();
  ASSERT_EQ((std::vector<std::string>{"openDocumentMDP", "processDPCommands", "submitReport"}),
            Operations(calls));
  EXPECT_EQ(kDocumentMode, calls[0].texts[2]);
  const SeenCall& submit = calls[2];
  EXPECT_EQ("2:1", submit.texts[2]);
  EXPECT_EQ(kReadMedia, submit.texts[3]);
  // The submitted document asks the report P&L (RID 2) for one table. Aliases 1 to 3 name the
  // dictionary objects and alias 4 the variable. Cells 0 to 3 refer to aliases a1 to a4 in header
  // order, and only the two measure cells carry FORMATNUMBER.
  EXPECT_EQ(
      R"(<DOCUMENT UNIT="metric"><STYLEDICT><STYLE SID="1"></STYLE></STYLEDICT><REPORT NAME="P&amp;L" RID="2">)"
      R"(<PAGE_BODY NAME="body" SID="1" BID="1"><VTABLE NAME="default" SID="1" BID="2">)"
      R"(<DATA_BLOCK DUPLICATE_ROWS="aggregate"><ALIAS AID="1">oDO1</ALIAS><ALIAS AID="2">oDO2</ALIAS>)"
      R"(<ALIAS AID="3">oDO3</ALIAS><ALIAS AID="4">oDV1</ALIAS></DATA_BLOCK>)"
      R"(<AXIS><DATA_AXIS><AXIS_EXPR>$f301$a1</AXIS_EXPR><AXIS_EXPR>$f301$a2</AXIS_EXPR></DATA_AXIS></AXIS>)"
      R"(<ZONE VTYPE="body"><WOB NBROWS="1" NBCOLS="4">)"
      R"(<CELL BID="100" SID="1" ROW="0" COL="0"><CONTENT TYPE="formula">f301$a1</CONTENT></CELL>)"
      R"(<CELL BID="101" SID="1" ROW="0" COL="1"><CONTENT TYPE="formula">f301$a2</CONTENT></CELL>)"
      R"(<CELL BID="102" SID="1" ROW="0" COL="2"><CONTENT TYPE="formula" FORMATNUMBER="T[0]T[ds]T[0]T[0]">)"
      R"(f301$a3</CONTENT></CELL>)"
      R"(<CELL BID="103" SID="1" ROW="0" COL="3"><CONTENT TYPE="formula" FORMATNUMBER="T[0]T[ds]T[0]T[0]">)"
      R"(f301$a4</CONTENT></CELL>)"
      R"(</WOB></ZONE></VTABLE></PAGE_BODY></REPORT></DOCUMENT>)",
      submit.texts[4]);
  // All four values of submitReport are fixed; only the second is 1.
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 0, 0}), submit.values);
  ExpectTokensThreaded();
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DataReads, ViewReadFindsTheReportByItsUnescapedNameAndSendsItsDefinitionBack) {
  // A fixed clock makes the DOCDATE of the view read's DOCSPEC predictable. The previous hook is
  // restored right after the read and before any ASSERT, so a failure cannot leave the hook
  // installed for later tests.
  const auto previousClock = lqtools::test::SetClockHook([] { return int64_t{1700000000}; });
  sCube cube;
  // The report is asked for by its plain name "P&L", while the document holds it escaped as
  // "P&amp;L".
  const int result = client_->GetDocView(kTiny, "Tiny", "P&L", "Samples", true, cube);
  lqtools::test::SetClockHook(previousClock);
  ASSERT_EQ(0, result);
  // Paris's two rows, 12.5 and 20.25, sum to 32.75. The row without a city keeps 3 under an empty
  // name.
  EXPECT_EQ((Texts{"City:d", "Revenue:m"}), HeaderOf(cube));
  // The table sums rows equal in their dimensions; the header row is skipped.
  EXPECT_EQ((Table{{"Paris", "#32.75"}, {"Lyon", "#7"}, {"", "#3"}}), RowsOf(cube));

  const std::vector<SeenCall> calls = server_->calls();
  ASSERT_EQ((std::vector<std::string>{"openDocumentMDP", "processDPCommands", "submitReport"}),
            Operations(calls));
  EXPECT_EQ(
      R"(<DOCSPEC DOCID="1001" DOCNAME="Tiny" TYPE="vskdocument" REPOTYPE="corporate" REPONAME="Samples" )"
      R"(DOCDATE="1700000000" />)",
      calls[0].texts[1]);
  const SeenCall& submit = calls[2];
  EXPECT_EQ("2:1", submit.texts[2]);
  EXPECT_EQ(kReadMedia, submit.texts[3]);
  // The whole document block goes back; only measure cells get the number format.
  const std::string& spec = submit.texts[4];
  // The spec must start with the document block, not with the chosen report.
  EXPECT_EQ(0u, spec.find("<DOCUMENT "));
  // The Cross report is present too, which shows the whole document block was sent back.
  EXPECT_NE(std::string::npos, spec.find(R"(<REPORT NAME="Cross" RID="3")"));
  EXPECT_NE(std::string::npos,
            spec.find(R"(<CONTENT TYPE="formula" FORMATNUMBER="T[0]T[ds]T[0]T[0]">f301$a3<)"));
  EXPECT_NE(std::string::npos, spec.find(R"(<CONTENT TYPE="formula">f301$a1<)"));
  // The dimension cell f301$a1 must not get the number format.
  EXPECT_EQ(std::string::npos, spec.find(R"(FORMATNUMBER="T[0]T[ds]T[0]T[0]">f301$a1<)"));
  ExpectTokensThreaded();
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DataReads, ViewReadPlacesEveryColumnOfAWiderTableDimensionsFirst) {
  sCube cube;
  // Details shows City and Year, so no two rows share their dimensions and all four rows come back
  // unsummed. Without refresh, no processDPCommands is sent.
  ASSERT_EQ(0, client_->GetDocView(kTiny, "Tiny", "Details", "Samples", false, cube));
  EXPECT_EQ((Texts{"City:d", "Year:d", "Revenue:m", "Margin:m"}), HeaderOf(cube));
  EXPECT_EQ((Table{{"Paris", "2010", "#12.5", "#2.5"},
                   {"Lyon", "2010", "#7", "#1"},
                   {"Paris", "2011", "#20.25", "#4"},
                   {"", "2011", "#3", "#0"}}),
            RowsOf(cube));
  EXPECT_EQ((std::vector<std::string>{"openDocumentMDP", "submitReport"}), Operations(server_->calls()));
}

TEST_F(DataReads, FiveThousandRowsReadByEveryReadMatchTheDocumentFile) {
  // Every combination of region, city, year and product occurs once, so no
  // read sums rows: each gives the data provider's 5000 rows in order.
  sCube all;
  ASSERT_EQ(0, client_->GetDocView(kSales, "Sales", "All rows", "Sales", true, all));
  EXPECT_EQ((Texts{"Region:d", "City:d", "Year:d", "Product:d", "Revenue:m", "Quantity:m"}), HeaderOf(all));
  // Provider 0's keys are given in the view's column order, so the store rows line up with the
  // cube's header.
  EXPECT_EQ(StoreRows(kSales, 0, {"DO1", "DO2", "DO3", "DO4", "DO5", "DO6"}), RowsOf(all));

  sCube data;
  // The document read without refresh must yield exactly what the refreshed view read gave.
  ASSERT_EQ(0, client_->GetDocData(kSales, "Sales", "Sales", false, data));
  EXPECT_EQ(HeaderOf(all), HeaderOf(data));
  EXPECT_EQ(RowsOf(all), RowsOf(data));

  sCube results;
  // The data-provider read orders its columns differently from the view. The keys below follow its
  // header so that StoreRows compares column for column.
  ASSERT_EQ(0, client_->GetDataFromDP(kSales, "Sales", "Sales", true, results));
  EXPECT_EQ((Texts{"City:d", "Product:d", "Region:d", "Year:d", "Quantity:m", "Revenue:m"}),
            HeaderOf(results));
  EXPECT_EQ(StoreRows(kSales, 0, {"DO2", "DO4", "DO1", "DO3", "DO6", "DO5"}), RowsOf(results));

  sCube byRegion;
  ASSERT_EQ(0, client_->GetDocView(kSales, "Sales", "Revenue by region", "Sales", false, byRegion));
  EXPECT_EQ((Texts{"Region:d", "Revenue:m", "Quantity:m"}), HeaderOf(byRegion));
  // Summing by region folds the 5000 rows into four, and North comes first.
  ASSERT_EQ(4u, RowsOf(byRegion).size());
  EXPECT_EQ("North", RowsOf(byRegion)[0][0]);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DataReads, TwoDataProvidersMeetOnTheirSharedDimensionsAndRefreshRunsOnlyTheFirst) {
  sCube cube;
  ASSERT_EQ(0, client_->GetDocView(kMargins, "Margins", "Margins", "Finance", true, cube));
  // Revenue and Cost are joined on Year and Region. The data-provider read below shows that
  // provider 0 has no Cost column, so Cost comes from the other provider.
  EXPECT_EQ((Texts{"Year:d", "Region:d", "Revenue:m", "Cost:m"}), HeaderOf(cube));
  EXPECT_EQ((Table{{"2023", "North", "#1000", "#550"},
                   {"2023", "South", "#800", "#380"},
                   {"2024", "North", "#1150", "#420"},
                   {"2024", "South", "#760.5", "#510.25"}}),
            RowsOf(cube));
  const std::vector<SeenCall> calls = server_->calls();
  ASSERT_EQ((std::vector<std::string>{"openDocumentMDP", "processDPCommands", "submitReport"}),
            Operations(calls));
  // The refresh command names DP0 only, and DP1 appears nowhere in it.
  EXPECT_EQ(0u, calls[1].texts[2].find(R"(<DPCOMMANDS><DPCOMMAND CID="1" CNAME="runquery"><DP DPID="DP0">)"));
  EXPECT_EQ(std::string::npos, calls[1].texts[2].find("DP1"));

  // The data-provider read reads the first provider only.
  sCube results;
  ASSERT_EQ(0, client_->GetDataFromDP(kMargins, "Margins", "Finance", false, results));
  EXPECT_EQ((Texts{"Region:d", "Year:d", "Revenue:m"}), HeaderOf(results));
  // Provider 0 holds Region, Year and Revenue; the keys follow the result's header order.
  EXPECT_EQ(StoreRows(kMargins, 0, {"DO2", "DO1", "DO4"}), RowsOf(results));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DataReads, APromptedDocumentGivesTheRowsOfItsDefaultChoiceWithEscapedTextsRestored) {
  for (const bool refresh : {false, true}) {
    SCOPED_TRACE(refresh);
    sCube cube;
    // With or without refresh, the read must give the rows of the prompt's default choice. Texts
    // such as "Dupont & Fils" come back unescaped.
    ASSERT_EQ(0, client_->GetDocView(kOrders, "Orders by country", "Orders", "Sales", refresh, cube));
    EXPECT_EQ((Texts{"Country:d", "Customer:d", "Amount:m", "Orders:m"}), HeaderOf(cube));
    EXPECT_EQ((Table{{"France", "Dupont & Fils", "#1200.5", "#3"},
                     {"France", "Martin SA", "#830", "#2"},
                     {"France", "Bernard", "#99.99", "#1"}}),
              RowsOf(cube));
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DataReads, StructureListsTheSingleTablesThatShowAMeasure) {
  struct Case {
    int docId;
    const char* name;
    const char* repository;
    std::string structure;
  };
  // Reports that are not a single table with a measure are left out: the Cross report of Tiny does
  // not appear.
  const std::vector<Case> cases = {
      {kTiny, "Tiny", "Samples",
       R"(<REPORTS><REPORT NAME="P&amp;L"><OBJECTS><OBJECT TYPE="DIMENSION">City</OBJECT>)"
       R"(<OBJECT TYPE="MEASURE">Revenue</OBJECT></OBJECTS></REPORT>)"
       R"(<REPORT NAME="Details"><OBJECTS><OBJECT TYPE="DIMENSION">City</OBJECT>)"
       R"(<OBJECT TYPE="DIMENSION">Year</OBJECT><OBJECT TYPE="MEASURE">Revenue</OBJECT>)"
       R"(<OBJECT TYPE="MEASURE">Margin</OBJECT></OBJECTS></REPORT></REPORTS>)"},
      {kMargins, "Margins", "Finance",
       R"(<REPORTS><REPORT NAME="Margins"><OBJECTS><OBJECT TYPE="DIMENSION">Year</OBJECT>)"
       R"(<OBJECT TYPE="DIMENSION">Region</OBJECT><OBJECT TYPE="MEASURE">Revenue</OBJECT>)"
       R"(<OBJECT TYPE="MEASURE">Cost</OBJECT></OBJECTS></REPORT>)"
       R"(<REPORT NAME="Costs"><OBJECTS><OBJECT TYPE="DIMENSION">Region</OBJECT>)"
       R"(<OBJECT TYPE="DIMENSION">Cost centre</OBJECT><OBJECT TYPE="MEASURE">Cost</OBJECT></OBJECTS></REPORT>)"
       R"(</REPORTS>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Preset values show that a successful read overwrites the structure and leaves err alone.
    zq_utf8string structure = "left over";
    zq_utf8string err = "untouched";
    ASSERT_EQ(0, client_->GetDocStruct(c.docId, c.name, c.repository, structure, err));
    EXPECT_EQ(c.structure, structure.str());
    EXPECT_EQ("untouched", err);
  }
  // Sales: three tables (the chart is left out).
  zq_utf8string structure;
  zq_utf8string err;
  ASSERT_EQ(0, client_->GetDocStruct(kSales, "Sales", "Sales", structure, err));
  EXPECT_NE(std::string::npos, structure.str().find(R"(<REPORT NAME="All rows">)"));
  EXPECT_EQ(std::string::npos, structure.str().find("chart"));
  // No "<REPORT" follows the "All rows" entry, so that entry is the last one listed.
  EXPECT_EQ(std::string::npos, structure.str().find("<REPORT", structure.str().find("All rows")));
  // One call per read: the structure needs no data.
  EXPECT_EQ(std::vector<std::string>(3, "openDocumentMDP"), Operations(server_->calls()));
  EXPECT_TRUE(Errors().empty());
}

// A document of 20,000 reports over a dictionary of 20,000 more objects
// (an answer of several megabytes): every report is read against the
// dictionary, and the structure lists each single table.
TEST_F(DataReads, StructureOfADocumentOfManyReportsOverALargeDictionary) {
  constexpr int kCopies = 20000;
  constexpr int kObjects = 20000;
  // The edit stays on for the rest of this test; each test starts with a new server from SetUp. It
  // adds 20000 measures before </WAREHOUSE> and 20000 copies of the document's first report right
  // after that report.
  server_->edit("openDocumentMDP", [](CORBA_ULong&, std::string& answer) {
    std::string objects;
    for (int i = 0; i < kObjects; ++i) {
      objects += "<MEASURE KEY=\"big" + std::to_string(i) + "\" CAPTION=\"Big " + std::to_string(i) + "\"/>";
    }
    answer.insert(answer.find("</WAREHOUSE>"), objects);
    // The first report after "<DOCUMENT " is P&L, so every copy lists the same entry.
    const std::size_t start = answer.find("<REPORT ", answer.find("<DOCUMENT "));
    const std::size_t end = answer.find("</REPORT>", start) + std::strlen("</REPORT>");
    const std::string report = answer.substr(start, end - start);
    std::string copies;
    // Reserving the final size keeps the 20000 appends from reallocating the string again and
    // again.
    copies.reserve(report.size() * kCopies);
    for (int i = 0; i < kCopies; ++i) copies += report;
    answer.insert(end, copies);
  });
  zq_utf8string structure;
  zq_utf8string err = "untouched";
  ASSERT_EQ(0, client_->GetDocStruct(kTiny, "Tiny", "Samples", structure, err));
  const std::string entry =
      R"(<REPORT NAME="P&amp;L"><OBJECTS><OBJECT TYPE="DIMENSION">City</OBJECT>)"
      R"(<OBJECT TYPE="MEASURE">Revenue</OBJECT></OBJECTS></REPORT>)";
  std::size_t entries = 0;
  for (std::size_t at = structure.str().find(entry); at != std::string::npos;
       at = structure.str().find(entry, at + entry.size())) {
    ++entries;
  }
  // 20000 copies plus the original give 20001 entries.
  EXPECT_EQ(static_cast<std::size_t>(kCopies) + 1, entries);
  EXPECT_NE(std::string::npos, structure.str().find(R"(<REPORT NAME="Details">)"));
  EXPECT_EQ("untouched", err);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DataReads, ViewOfAReportThatIsNotOneVerticalTableOrDoesNotExistFails) {
  sCube cube;
  // Cross is not one vertical table. The read fails before filling the cube, so the cube stays
  // empty.
  EXPECT_EQ(-1, client_->GetDocView(kTiny, "Tiny", "Cross", "Samples", true, cube));
  EXPECT_TRUE(HeaderOf(cube).empty());
  EXPECT_TRUE(RowsOf(cube).empty());
  EXPECT_EQ(
      -1, client_->GetDocView(kTiny, "Tiny", "P&amp;L", "Samples", false, cube));  // names compare unescaped
  EXPECT_EQ((std::vector<std::string>{"Tessaran::GetDocView | The document structure is not supported",
                                      "Tessaran::GetDocView | Could not find report"}),
            Errors());
  // Neither asked for data.
  EXPECT_EQ((std::vector<std::string>{"openDocumentMDP", "openDocumentMDP"}), Operations(server_->calls()));
}

// Fills a cube so that a test can tell whether a read touched it.
void Prefill(sCube& cube) {
  // After this, HeaderOf gives {"Old:d"} and RowsOf gives {{"old"}}, so any change a read makes is
  // visible.
  cube.reset();
  cube.header->emplace_back("Old", false, sCubeColumn::kDimensionType);
  cube.rows->push_back({sCubeCell(zq_utf8string("old"))});
}

TEST_F(DataReads, AServerFailureEndsEachReadWithItsOwnRecord) {
  struct Case {
    const char* read;
    const char* failingOperation;  // "" for a document the server does not know
    std::string record;
    Texts headerAfter;  // the header the caller's cube keeps
  };
  // headerAfter shows how far each read got. GetDataFromDP failing at the opening keeps the
  // prefilled cube, while GetDocData and GetDocView empty it. Reads that fail after the opening
  // keep the dictionary header but no rows.
  const std::vector<Case> cases = {
      {"GetDataFromDP", "", "OVVelisca::GetDataFromDP | Couldn't open document : error code 2", {"Old:d"}},
      {"GetDataFromDP",
       "processDPCommands",
       "Tessaran::GetDataFromDP | Error in updateQuery : error code 7",
       {}},
      {"GetDataFromDP",
       "getDPResults",
       "Tessaran::GetDataFromDP | Error in getDataProviderResults : error code 7",
       {}},
      {"GetDocData", "", "Tessaran::GetDocData | Couldn't open document : error code 2", {}},
      {"GetDocData",
       "processDPCommands",
       "Tessaran::GetDocData | Error in updateQuery : error code 7",
       {"City:d", "Year:d", "Revenue:m", "Margin:m"}},
      {"GetDocData",
       "submitReport",
       "Tessaran::GetDocData | Error in submitDocument : error code 7",
       {"City:d", "Year:d", "Revenue:m", "Margin:m"}},
      {"GetDocView", "", "OVVelisca::GetDocView | Couldn't open document : error code 2", {}},
      {"GetDocView",
       "processDPCommands",
       "Tessaran::GetDocView | Error in updateQuery : error code 7",
       {"City:d", "Revenue:m"}},
      {"GetDocView",
       "submitReport",
       "Tessaran::GetDocView | Error in submitDocument : error code 7",
       {"City:d", "Revenue:m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.read) + " " + c.failingOperation);
    // Every edited operation answers status 7, which appears as "error code 7" in the record.
    server_->edit(c.failingOperation, [](CORBA_ULong& status, std::string& answer) {
      status = 7;
      answer = "VSK-0007 refused";
    });
    log_.clear();
    sCube cube;
    Prefill(cube);
    // The server knows neither the id nor the name of the document it cannot open.
    const bool known = *c.failingOperation != '\0';
    const int docId = known ? kTiny : 4242;
    const zq_utf8string name = known ? "Tiny" : "Nothing";
    const std::string read = c.read;
    int result = 0;
    if (read == "GetDataFromDP") result = client_->GetDataFromDP(docId, name, "Samples", true, cube);
    if (read == "GetDocData") result = client_->GetDocData(docId, name, "Samples", true, cube);
    if (read == "GetDocView") result = client_->GetDocView(docId, name, "P&L", "Samples", true, cube);
    // The edit is removed before the next case, so each case fails at exactly one operation.
    server_->edit(c.failingOperation, nullptr);
    EXPECT_EQ(-1, result);
    EXPECT_EQ(std::vector<std::string>{c.record}, Errors());
    EXPECT_EQ(c.headerAfter, HeaderOf(cube));
    // Rows are expected only when the prefilled header survived; otherwise the cube holds none.
    EXPECT_EQ(c.headerAfter == Texts{"Old:d"} ? Table{{"old"}} : Table{}, RowsOf(cube));
  }

  zq_utf8string structure = "left over";
  zq_utf8string err;
  log_.clear();
  // A failed structure read puts its message in err, leaves structure as it was, and logs it with
  // the prefix "Error ".
  EXPECT_EQ(-1, client_->GetDocStruct(4242, "Nothing", "Samples", structure, err));
  EXPECT_EQ("Couldn't open document : error code 2", err);
  EXPECT_EQ("left over", structure);
  EXPECT_EQ(std::vector<std::string>{"Tessaran::GetDocStruct | Error Couldn't open document : error code 2"},
            Errors());
}

TEST_F(DataReads, AnAnswerWithoutABlockTheReadNeedsEndsTheReadWithoutReadingPastIt) {
  struct Case {
    const char* read;
    // Blocks are removed by deleting their tags, or renamed where deletion would break the XML.
    const char* from;  // every occurrence in the opening answer becomes `to`
    const char* to;
    std::string record;
  };
  const std::vector<Case> cases = {
      // The data-provider read parses the whole answer: the query is renamed
      // rather than broken.
      {"GetDataFromDP", "QUERY>", "QUERX>",
       "Tessaran::GetDataFromDP | The server's answer holds no query block"},
      {"GetDocData", "</WAREHOUSE>", "",
       "Tessaran::GetDocData | The server's answer holds no warehouse block"},
      {"GetDocData", "<WAREHOUSE ", "",
       "Tessaran::GetDocData | The server's answer holds no warehouse block"},
      {"GetDocData", "<REPORT ", "", "Tessaran::GetDocData | The server's answer holds no report block"},
      {"GetDocData", "<QUERY>", "", "Tessaran::GetDocData | The server's answer holds no query block"},
      {"GetDocView", "</DOCUMENT>", "", "Tessaran::GetDocView | The server's answer holds no document block"},
      {"GetDocView", "</WAREHOUSE>", "",
       "Tessaran::GetDocView | The server's answer holds no warehouse block"},
      {"GetDocView", "</QUERY>", "", "Tessaran::GetDocView | The server's answer holds no query block"},
      {"GetDocStruct", "<DOCUMENT ", "",
       "Tessaran::GetDocStruct | Error The server's answer holds no document block"},
      {"GetDocStruct", "</WAREHOUSE>", "",
       "Tessaran::GetDocStruct | Error The server's answer holds no warehouse block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.read) + " without " + c.from);
    const std::string from = c.from;
    const std::string to = c.to;
    // from and to are captured by value because the edit outlives this loop pass.
    server_->edit("openDocumentMDP", [from, to](CORBA_ULong&, std::string& answer) {
      for (std::size_t at = answer.find(from); at != std::string::npos;
           at = answer.find(from, at + to.size())) {
        answer.replace(at, from.size(), to);
      }
    });
    log_.clear();
    server_->clearCalls();
    sCube cube;
    const std::string read = c.read;
    int result = 0;
    if (read == "GetDataFromDP") result = client_->GetDataFromDP(kTiny, "Tiny", "Samples", true, cube);
    if (read == "GetDocData") result = client_->GetDocData(kTiny, "Tiny", "Samples", true, cube);
    if (read == "GetDocView") result = client_->GetDocView(kTiny, "Tiny", "P&L", "Samples", true, cube);
    if (read == "GetDocStruct") {
      zq_utf8string structure = "left over";
      zq_utf8string err;
      result = client_->GetDocStruct(kTiny, "Tiny", "Samples", structure, err);
      EXPECT_EQ("", structure);
      // err holds the record's text after "Error " (6 characters).
      EXPECT_EQ(c.record.substr(c.record.find("Error ") + 6), err.str());
    }
    EXPECT_EQ(-1, result);
    EXPECT_EQ(std::vector<std::string>{c.record}, Errors());
    // The read stops on the opening answer, so no further request is sent.
    EXPECT_EQ(1u, server_->calls().size());  // nothing was sent after the opening
  }
}

TEST_F(DataReads, AMalformedAnswerFailsTheReadWithTheXmlErrorAndKeepsWhatWasRead) {
  // The rows answer cut short inside its third data row (the view's answer
  // has a header row first).
  const auto cutInRow = [](int tableRow) {
    // Finds the tableRow-th "<TABLEROW>" by searching from one past the last match. It then keeps
    // 20 characters from there, which cuts the answer inside that row.
    return [tableRow](CORBA_ULong&, std::string& answer) {
      std::size_t at = 0;
      for (int row = 0; row < tableRow; ++row) at = answer.find("<TABLEROW>", at + 1);
      answer.resize(at + 20);
    };
  };
  sCube view;
  // The view's answer has a header row first, so its 4th TABLEROW is the third data row.
  server_->edit("submitReport", cutInRow(4));
  EXPECT_EQ(-1, client_->GetDocView(kTiny, "Tiny", "P&L", "Samples", false, view));
  EXPECT_EQ((Texts{"City:d", "Revenue:m"}), HeaderOf(view));
  EXPECT_EQ((Table{{"Paris", "#32.75"}, {"Lyon", "#7"}, {"-", "-"}}),
            RowsOf(view));  // the cut row stays default

  sCube data;
  // The document read's answer has no header row, so its 3rd TABLEROW is the third data row.
  server_->edit("submitReport", cutInRow(3));
  EXPECT_EQ(-1, client_->GetDocData(kTiny, "Tiny", "Samples", false, data));
  EXPECT_EQ(4u, HeaderOf(data).size());
  // The two complete rows are kept; the cut row stays empty here.
  EXPECT_EQ((Table{{"Paris", "2010", "#12.5", "#2.5"}, {"Lyon", "2010", "#7", "#1"}, {}}), RowsOf(data));
  server_->edit("submitReport", nullptr);

  // A result column no dictionary object names.
  server_->edit("getDPResults", [](CORBA_ULong&, std::string& answer) {
    // 14 is the length of NAME="Revenue". Profit names no dictionary object, so the result header
    // stays empty.
    answer.replace(answer.find("NAME=\"Revenue\""), 14, "NAME=\"Profit\"");
  });
  sCube results;
  EXPECT_EQ(-1, client_->GetDataFromDP(kTiny, "Tiny", "Samples", false, results));
  EXPECT_TRUE(HeaderOf(results).empty());
  server_->edit("getDPResults", nullptr);

  // A malformed dictionary in the structure read.
  server_->edit("openDocumentMDP", [](CORBA_ULong&, std::string& answer) {
    // 13 is the length of "<ZQDIMENSION ". The inserted "= " makes the element's attribute syntax
    // invalid.
    answer.replace(answer.find("<ZQDIMENSION "), 13, "<ZQDIMENSION = ");
  });
  zq_utf8string structure = "left over";
  zq_utf8string err;
  EXPECT_EQ(-1, client_->GetDocStruct(kTiny, "Tiny", "Samples", structure, err));
  EXPECT_EQ("", structure);
  EXPECT_EQ("The dictionary could not be read", err);

  const std::vector<std::string> errors = Errors();
  // Five records: the three reads' parse records, the structure read's parse record, and last its
  // "Error" record.
  ASSERT_EQ(5u, errors.size());
  for (const char* caption :
       {"Tessaran::GetDocView | Answer not read: ", "Tessaran::GetDocData | Answer not read: ",
        "Tessaran::GetDataFromDP | Answer not read: Unknown column",
        "Tessaran::GetDocStruct | Answer not read: "}) {
    bool found = false;
    // rfind(caption, 0) == 0 is a prefix test: the parser's message after the caption varies.
    for (const std::string& error : errors) found = found || error.rfind(caption, 0) == 0;
    EXPECT_TRUE(found) << caption;
  }
  EXPECT_EQ("Tessaran::GetDocStruct | Error The dictionary could not be read", errors.back());
}

// A data answer that succeeds with no bytes at all is not a document: each
// read ends with the parse's record, whatever form the answer came in.
TEST_F(DataReads, AnEmptyDataAnswerFailsTheReadWithTheParsersRecord) {
  // The same edit empties both data answers while their status stays success.
  const auto empty = [](CORBA_ULong&, std::string& answer) { answer.clear(); };
  server_->edit("getDPResults", empty);
  server_->edit("submitReport", empty);
  sCube cube;
  EXPECT_EQ(-1, client_->GetDataFromDP(kTiny, "Tiny", "Samples", false, cube));
  EXPECT_EQ(-1, client_->GetDocData(kTiny, "Tiny", "Samples", false, cube));
  EXPECT_EQ(-1, client_->GetDocView(kTiny, "Tiny", "P&L", "Samples", false, cube));
  // The parser's message is the same for all three reads, since each gets an empty answer.
  EXPECT_EQ((std::vector<std::string>{
                "Tessaran::GetDataFromDP | Answer not read: no element found (line 1, column 0)",
                "Tessaran::GetDocData | Answer not read: no element found (line 1, column 0)",
                "Tessaran::GetDocView | Answer not read: no element found (line 1, column 0)"}),
            Errors());
}

TEST_F(DataReads, ExceptionsAreCaughtLoggedAndAnsweredWithMinusOne) {
  // A system exception the retry proxy does not retry reaches the read as the
  // framework's exception.
  server_->edit("openDocumentMDP",
                [](CORBA_ULong&, std::string&) { throw CORBA_BAD_PARAM("refused", 0, CORBA_COMPLETED_NO); });
  // BAD_PARAM with completed NO is thrown on every opening until the edit is removed below.
  sCube cube;
  Prefill(cube);
  EXPECT_EQ(-1, client_->GetDataFromDP(kTiny, "Tiny", "Samples", false, cube));
  // The prefilled cube is untouched after GetDataFromDP's exception. The later reads share this
  // cube.
  EXPECT_EQ((Texts{"Old:d"}), HeaderOf(cube));
  EXPECT_EQ(-1, client_->GetDocData(kTiny, "Tiny", "Samples", false, cube));
  EXPECT_EQ(-1, client_->GetDocView(kTiny, "Tiny", "P&L", "Samples", false, cube));
  zq_utf8string structure = "left over";
  zq_utf8string err;
  EXPECT_EQ(-1, client_->GetDocStruct(kTiny, "Tiny", "Samples", structure, err));
  EXPECT_EQ("", structure);
  // The structure read empties its output and reports the exception in err.
  EXPECT_EQ("Unknown Exception caught", err);
  const std::vector<std::string> expected = {"Tessaran::GetDataFromDP | Unknown exception caught",
                                             "Tessaran::GetDocData | Unknown Exception caught",
                                             "Tessaran::GetDocView | Unknown Exception caught",
                                             "Tessaran::GetDocStruct | Error Unknown Exception caught"};
  // Each read's own record follows the failure's reason, logged where the
  // call was given up.
  const std::string cause =
      "ManagedService | the call failed and is not retried: IDL:omg.org/CORBA/BAD_PARAM:1.0 (minor 0, "
      "completed NO): refused";
  // Each read produces two records in order: the proxy's reason for giving up, then the read's own
  // record.
  EXPECT_EQ((std::vector<std::string>{cause, expected[0], cause, expected[1], cause, expected[2], cause,
                                      expected[3]}),
            Errors());
  // The edit is removed so the rest of the test sees no exception from it.
  server_->edit("openDocumentMDP", nullptr);

  // No server at all: the lookup finds no service ("no VSK available").
  report_client_test::InstalledServiceMgr nothing;
  // A second client, never given InitInstance. Its token's secret part is also covered by
  // TearDown's check.
  OVVelisca unbound("nowhere@secret-logon-token");
  log_.clear();
  Prefill(cube);
  EXPECT_EQ(-1, unbound.GetDataFromDP(kTiny, "Tiny", "Samples", true, cube));
  EXPECT_EQ(-1, unbound.GetDocData(kTiny, "Tiny", "Samples", true, cube));
  EXPECT_EQ((Texts{"Old:d"}), HeaderOf(cube));  // the server is found before the cube is touched
  EXPECT_EQ(-1, unbound.GetDocView(kTiny, "Tiny", "P&L", "Samples", true, cube));
  EXPECT_EQ(-1, unbound.GetDocStruct(kTiny, "Tiny", "Samples", structure, err));
  // With no service found, no call is made, so only the reads' own records appear, identical to
  // those above.
  EXPECT_EQ(expected, Errors());
}

}  // namespace
}  // namespace data_reads_test
