// The 32-bit report-data read: which report or instance is opened, how its
// first value becomes a number, and that every failed step ends in the
// error path.
#include <gtest/gtest.h>

#include "lqtools/catalogue.h"
#include "reportdata/report_data.h"
#include "session_test_support.h"
#include "tessaran/ov_doc_manager.h"
#include "universe_query/report_data_read.h"

namespace {

using reportdata::testing::FailAt;
using reportdata::testing::Report;
using session_testing::ProcessScope;
using session_testing::TestRepository;

// Builds one report under a folder and five instances under that report, then gives each cuid that
// gets opened a first value to read.
class ReportDataReadTest : public ::testing::Test {
 protected:
  ReportDataReadTest() {
    const int32_t folder = world.builder.folder("Reports");
    sdk::testing::ObjectSpec report;
    report.progId = "LumoraEnterprise.Pdf";
    report.title = "Margins";
    report.parentId = folder;
    report.cuid = "ReportCuid";
    const int32_t reportId = world.builder.add(report);
    const int32_t oneil = world.builder.user("O'Neil", "oneil-pw").user;
    // Three instances of O'Neil's, ended in this order: B, C, A; one of
    // someone else; one that did not succeed.
    const struct {
      const char* cuid;
      const char* owner;
      double ended;
      int32_t status;
    } instances[] = {{"InstA", "O'Neil", 300, 1}, {"InstB", "O'Neil", 100, 1}, {"InstC", "O'Neil", 200, 1},
                     {"InstD", "carol", 400, 1},  {"InstE", "O'Neil", 500, 3}};
    // Only InstD gets carol as owner; every other instance belongs to O'Neil.
    for (const auto& i : instances) {
      sdk::testing::ObjectSpec spec;
      spec.progId = "LumoraEnterprise.Pdf";
      spec.title = i.cuid;
      spec.parentId = reportId;
      spec.cuid = i.cuid;
      // Marks the object as an instance, with the status and end time that the instance lookup
      // filters and orders by, as the first test shows.
      spec.properties.set("SI_INSTANCE_OBJECT", sdk::Value(int32_t{1}));
      spec.properties.set("SI_UISTATUS", sdk::Value(i.status));
      spec.ownerId = std::string(i.owner) == "carol" ? world.carol.user : oneil;
      spec.properties.set("SI_ENDTIME", sdk::Value(sdk::Date{i.ended}));
      world.builder.add(spec);
    }
    // The session's token is not the owner's; the owner is passed to each read by name.
    session = std::make_unique<NXSession>("token-alice", false);
    for (const char* cuid : {"ReportCuid", "InstA", "InstB", "InstC"}) {
      Report r;
      // The fifth character picks the value: "InstA"[4] is 'A', giving 1.0, while "ReportCuid"[4]
      // is 'r', so the report itself reads 42.5.
      r.number = cuid[4] == 'A' ? 1.0 : cuid[4] == 'B' ? 2.0 : cuid[4] == 'C' ? 3.0 : 42.5;
      reportdata::testing::SetReport(cuid, r);
    }
  }
  // Registered reports outlive the fixture unless they are cleared here.
  ~ReportDataReadTest() override { reportdata::testing::ClearReports(); }

  // Reads with O'Neil as owner, an empty second parameter and an error callback that passes the
  // code to ThrowReportDataError. error() catches the zq_utf8string that reaches the caller.
  double read(const std::string& cuid, bool latest, int32_t offset, const std::string& p1 = "") {
    return ReadReportData(store, session.get(), cuid, latest, "O'Neil", p1, "", offset,
                          [&](long code) { ThrowReportDataError(code, session.get()); });
  }
  // The text read() throws; "" when it returns.
  std::string error(const std::string& cuid, bool latest = false, int32_t offset = 0) {
    try {
      read(cuid, latest, offset);
    } catch (const zq_utf8string& text) {
      // A throw with empty text becomes "(empty)", so it cannot be mistaken for the "" of a normal
      // return.
      return text.str().empty() ? "(empty)" : text.str();
    }
    return "";
  }

  TestRepository world;
  ProcessScope process{false};
  std::unique_ptr<NXSession> session;
  // Starts empty; a read leaves the session's info store in it, as the first test checks.
  CComPtr<ISInfoStore> store;
};

// Offset 0 is the owner's newest successful instance by end time, and each step below zero goes
// one older: A at 300, then C at 200, then B at 100. Without latestInstance, or with an offset
// above zero, the report itself is opened.
TEST_F(ReportDataReadTest, TheReportOrOneOfItsInstancesIsOpened) {
  EXPECT_EQ(read("ReportCuid", false, -1), 42.5);  // no instance lookup without latestInstance
  EXPECT_EQ(read("ReportCuid", true, 1), 42.5);    // nor with a positive offset
  EXPECT_EQ(store.p, session->GetInfoStore());
  EXPECT_EQ(read("ReportCuid", true, 0), 1.0);     // A ended last among O'Neil's successes
  EXPECT_EQ(read("ReportCuid", true, -1), 3.0);    // then C
  EXPECT_EQ(read("ReportCuid", true, -2), 2.0);    // then B
  EXPECT_NE(error("ReportCuid", true, -3), "");    // before the first instance
  // The open carries the session's token.
  const auto opened = reportdata::testing::OpenedReports();
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.front().token, session->GetToken());
}

TEST_F(ReportDataReadTest, ParametersPassAsUnicode) {
  // A UTF-8 parameter reaches the opened report byte for byte.
  read("ReportCuid", false, 0, "Z\xc3\xbcrich \xe2\x82\xac");
  EXPECT_EQ(reportdata::testing::OpenedReports().back().parameter1, "Z\xc3\xbcrich \xe2\x82\xac");
}

// A text first value is parsed as a number. An empty report fails with toolsmsg message 64 in the
// session's locale. Text that is not a number, a failure at any of the four steps, and an unknown
// cuid all end in an error.
TEST_F(ReportDataReadTest, FirstValuesAndFailures) {
  Report text;
  text.kind = Report::Kind::Text;
  text.text = "12.5";
  reportdata::testing::SetReport("Text", text);
  EXPECT_EQ(read("Text", false, 0), 12.5);

  zq_utf8string empty;
  get_msg_locale("toolsmsg", session->GetLocale(), 64, empty);
  Report none;
  none.kind = Report::Kind::Empty;
  reportdata::testing::SetReport("Empty", none);
  EXPECT_EQ(error("Empty"), empty.str());

  Report notANumber;
  notANumber.kind = Report::Kind::Text;
  notANumber.text = "n/a";
  reportdata::testing::SetReport("NaN", notANumber);
  EXPECT_NE(error("NaN"), "");

  for (FailAt step : {FailAt::Open, FailAt::Compute, FailAt::Results, FailAt::Item}) {
    Report failing;
    failing.failAt = step;
    reportdata::testing::SetReport("Failing", failing);
    // Streams the step so that a failing iteration can be told apart from the others.
    EXPECT_NE(error("Failing"), "") << static_cast<int>(step);
  }
  EXPECT_NE(error("NoSuchReport"), "");
}

TEST_F(ReportDataReadTest, CleanUpReachesTheComponent) {
  const int before = reportdata::testing::CleanUpCount();
  CleanUpReportData();
  EXPECT_EQ(reportdata::testing::CleanUpCount(), before + 1);
}

// The helper reads along the same path as read(): offset -1 on the latest instances gives C's 3.0,
// and an unknown report throws a zq_utf8string.
TEST_F(ReportDataReadTest, TheReportHelperReadsThroughTheComponent) {
  LumoraReportHelper helper;
  zq_utf8string cuid("ReportCuid"), owner("O'Neil"), p1, p2;
  EXPECT_EQ(helper.lumorareportdata(session.get(), cuid, true, owner, p1, p2, -1), 3.0);
  zq_utf8string missing("NoSuchReport");
  EXPECT_THROW(helper.lumorareportdata(session.get(), missing, false, owner, p1, p2, 0), zq_utf8string);
  const int before = reportdata::testing::CleanUpCount();
  // The static cleanUp reaches the component exactly once, just like CleanUpReportData.
  LumoraReportHelper::cleanUp();
  EXPECT_EQ(reportdata::testing::CleanUpCount(), before + 1);
}

}  // namespace
