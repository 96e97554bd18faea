// The data reads over real IIOP: the report client finds the omniORB report
// peer through the client framework's server registry, and the peer answers as
// the simulated report server over the sample documents, the one of 100,000
// rows included. Skipped where the peer was not built (omniORB not found).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cube_text.h"
#include "lqtools/log.h"
#include "rendohelper/rendohelper.h"
#include "report/ovvelisca.h"
#include "report_sim/document_store.h"
#include "support/report_peer_fixture.h"

namespace data_reads_test {
namespace {

using cube_text::HeaderOf;
using cube_text::RowsOf;
using cube_text::Table;
using cube_text::Texts;
using tessaran_test::ReportPeer;
using tessaran_test::ReportPeerOptions;

// The name the peer's IOR is registered under. The client reaches it as "vsk-data@logon-token".
constexpr const char* kServerName = "vsk-data";

class DataReadsOverIiop : public ::testing::Test {
 protected:
  // Skips where the peer was not built, then widens the ORB timeouts and starts the peer over the
  // sample documents. It then registers the peer and starts the client; InitInstance returns 0, or
  // fills err on failure.
  void SetUp() override {
    if (!ReportPeer::available()) GTEST_SKIP() << "the report peer was not built (omniORB not found)";
    savedOrb_ = CORBA_ORB::settings();
    OBOrbSettings settings = savedOrb_;
    settings.connectTimeoutMs = 10000;
    settings.callTimeoutMs = 120000;  // the large answers under the sanitizers
    CORBA_ORB::settings(settings);
    ReportPeerOptions options;
    options.documents = report_sim::sample_documents_directory();
    peer_ = std::make_unique<ReportPeer>(options);
    ASSERT_TRUE(RENDO_NS::ServerRegistry::setServer(kServerName, {peer_->ior()}));
    client_ = std::make_unique<OVVelisca>((std::string(kServerName) + "@logon-token").c_str());
    zq_utf8string err;
    ASSERT_EQ(0, client_->InitInstance(err)) << err;
  }
  void TearDown() override {
    // TearDown also runs after a skip, when nothing was set up.
    if (!ReportPeer::available()) return;
    // Undone in reverse of SetUp: the client before the registration it used, then the peer, then
    // the idle connections. The saved ORB settings come back last, which also undoes a test's own
    // changes to them.
    client_.reset();
    RENDO_NS::ServerRegistry::removeServer(kServerName);
    peer_.reset();
    CORBA_ORB::closeIdleConnections();
    CORBA_ORB::settings(savedOrb_);
  }

  std::unique_ptr<ReportPeer> peer_;
  std::unique_ptr<OVVelisca> client_;

 private:
  OBOrbSettings savedOrb_;
};

TEST_F(DataReadsOverIiop, OpensRefreshesAndReadsTheSmallDocuments) {
  sCube results;
  ASSERT_EQ(0, client_->GetDataFromDP(1001, "Tiny", "Samples", true, results));
  EXPECT_EQ((Texts{"City:d", "Year:d", "Revenue:m"}), HeaderOf(results));
  // Per cube_text, "-#EMPTY" is an empty text cell holding "#EMPTY", and "#12.5" is a number cell.
  EXPECT_EQ((Table{{"Paris", "2010", "#12.5"},
                   {"Lyon", "2010", "#7"},
                   {"Paris", "2011", "#20.25"},
                   {"-#EMPTY", "2011", "#3"}}),
            RowsOf(results));

  sCube view;
  ASSERT_EQ(0, client_->GetDocView(1001, "Tiny", "P&L", "Samples", true, view));
  // The P&L view sums revenue by city: Paris gives 12.5 + 20.25 = 32.75. The row with no city
  // shows as a plain empty text.
  EXPECT_EQ((Table{{"Paris", "#32.75"}, {"Lyon", "#7"}, {"", "#3"}}), RowsOf(view));

  sCube data;
  ASSERT_EQ(0, client_->GetDocData(1002, "Sales", "Sales", true, data));
  EXPECT_EQ((Texts{"Region:d", "City:d", "Year:d", "Product:d", "Revenue:m", "Quantity:m"}), HeaderOf(data));
  EXPECT_EQ(5000u, RowsOf(data).size());

  zq_utf8string structure;
  zq_utf8string err;
  ASSERT_EQ(0, client_->GetDocStruct(1004, "Margins", "Finance", structure, err));
  // find returning 0 means the structure text starts with this prefix.
  EXPECT_EQ(0u, structure.str().find("<REPORTS><REPORT NAME=\"Margins\"><OBJECTS>"));
}

TEST_F(DataReadsOverIiop, OneHundredThousandRowsArriveWhole) {
  const report_sim::DocumentStore store =
      report_sim::DocumentStore::load_directory(report_sim::sample_documents_directory());
  // The expected rows come from the same sample document file the peer serves.
  const report_sim::DataProvider& data = store.document(1005)->data_providers.at(0);
  // Row i of the document file as the cube shows it: Row, Region, Amount.
  const auto fileRow = [&data](std::size_t row) {
    return Texts{data.rows->cell(row, 0).text, data.rows->cell(row, 1).text,
                 "#" + cube_text::Number(data.rows->cell(row, 2).number)};
  };

  sCube view;
  ASSERT_EQ(0, client_->GetDocView(1005, "Bulk rows", "Rows", "Samples", true, view));
  EXPECT_EQ((Texts{"Row:d", "Region:d", "Amount:m"}), HeaderOf(view));
  // The size is asserted before any row is indexed.
  ASSERT_EQ(100000u, view.rows->size());
  const Table viewRows = RowsOf(view);
  for (const std::size_t row : {std::size_t{0}, std::size_t{1}, std::size_t{12345}, std::size_t{99999}}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(fileRow(row), viewRows[row]);
  }
  // Rows are labelled from 1, so index 99999 reads "Row 100000".
  EXPECT_EQ("Row 100000", viewRows.back()[0]);

  sCube results;
  ASSERT_EQ(0, client_->GetDataFromDP(1005, "Bulk rows", "Samples", false, results));
  // The data provider lists Region before Row, so the expected file row swaps its first two texts.
  EXPECT_EQ((Texts{"Region:d", "Row:d", "Amount:m"}), HeaderOf(results));
  ASSERT_EQ(100000u, results.rows->size());
  const Table resultRows = RowsOf(results);
  for (const std::size_t row : {std::size_t{0}, std::size_t{54321}, std::size_t{99999}}) {
    SCOPED_TRACE(row);
    const Texts file = fileRow(row);
    EXPECT_EQ((Texts{file[1], file[0], file[2]}), resultRows[row]);
  }
}

// An answer over the largest message the ORB accepts fails the read, and the
// log says which limit it met before the read's own record.
TEST_F(DataReadsOverIiop, AnAnswerOverTheMessageLimitIsLoggedNamingTheLimit) {
  OBOrbSettings settings = CORBA_ORB::settings();
  // 64 KiB is the 65536 bytes the error text must name. TearDown restores the saved settings
  // afterwards.
  settings.maxMessageSize = 64 * 1024;
  CORBA_ORB::settings(settings);
  lqtools::test::LogCapture log;
  sCube view;
  // -1 marks the failed read.
  EXPECT_EQ(-1, client_->GetDocView(1005, "Bulk rows", "Rows", "Samples", true, view));
  std::vector<std::string> errors;
  for (const lqtools::LogRecord& record : log.records()) {
    // Only error records count, kept as "caption | text". The first must name the limit, and the
    // last is the read's own catch-all record.
    if (record.kind == lqtools::LogKind::Error) errors.push_back(record.caption + " | " + record.text);
  }
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("IMP_LIMIT"), std::string::npos) << errors.front();
  EXPECT_NE(errors.front().find("more than 65536 bytes (TESSARAN_ORB_MAX_MESSAGE)"), std::string::npos)
      << errors.front();
  EXPECT_EQ("Tessaran::GetDocView | Unknown Exception caught", errors.back());
}

}  // namespace
}  // namespace data_reads_test
