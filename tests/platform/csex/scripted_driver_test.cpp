// The scripted driver: exact reported types and codes, and errors at each
// step, as the result-set tests need them.
#include <gtest/gtest.h>

#include "csex/testing.h"
#include "cs_test_support.h"

namespace {

using namespace ConnectionServer;
using csex::Cell;
using csex::testing::Script;

class ScriptedDriverTest : public ::testing::Test {
 protected:
  // The scripts are registered by name; clearing them here keeps one test's scripts from reaching
  // the next.
  ~ScriptedDriverTest() override { csex::testing::ClearScripts(); }
};

TEST_F(ScriptedDriverTest, ReportsExactTypesAndServesRowsInBatches) {
  Script script;
  // One column for each reported type, including 99, every one with size 20.
  for (int32_t t : {2, 7, 13, 14, 16, 17, 18, 19, 99}) script.columns.push_back({"c" + std::to_string(t), t, 20});
  script.rows = {{Cell::Text("a")}, {Cell::Text("b")}, {Cell::Text("c")}};
  // Three rows in batches of two: execute serves rows a and b, and fetchNext serves row c alone.
  script.batchSize = 2;
  script.executeCode = 1;  // any code but 3 means the statement ran
  csex::testing::SetScript("exact", script);
  auto job = cs_testing::MakeJob("Scripted", "1", "exact", "");
  DescriptionSet set;
  // The scripted driver ignores the statement text; the script chosen at job creation supplies
  // everything.
  job->describe("ignored", set);
  ASSERT_EQ(set.GetCount(), 9u);
  // Reported types come back exactly as scripted, including 99.
  for (std::size_t i = 0; i < set.GetCount(); ++i) EXPECT_EQ(set[i].GetReportedType(), script.columns[i].reportedType);
  ResultSet rs(set);
  // execute returns the script's executeCode.
  EXPECT_EQ(job->execute("ignored", rs), 1);
  EXPECT_EQ(rs.GetRecordSet().GetRowCount(), 2u);
  rs.GetRecordSet().fetchNext();
  EXPECT_EQ(rs.GetRecordSet().GetRowCount(), 1u);
  std::string s;
  rs.GetRecordSet().GetRow(0)[0].Value(s);
  EXPECT_EQ(s, "c");
  EXPECT_TRUE(rs.GetRecordSet().GetRow(0)[1].IsNull());  // a row shorter than the columns
}

TEST_F(ScriptedDriverTest, ErrorsAndCodesAtEachStep) {
  Script fatal;
  // Code 3 is what execute returns here; it does not throw.
  fatal.executeCode = 3;
  csex::testing::SetScript("fatal", fatal);
  DescriptionSet set;
  ResultSet rs(set);
  EXPECT_EQ(cs_testing::MakeJob("Scripted", "1", "fatal", "")->execute("x", rs), 3);

  Script describe;
  // The error is thrown by describe, after the job was created normally.
  describe.describeError = Error("Describe", "no such table");
  csex::testing::SetScript("describe", describe);
  EXPECT_THROW(cs_testing::MakeJob("Scripted", "1", "describe", "")->describe("x", set), Error);

  Script create;
  // The error is thrown while the job is being made, so MakeJob itself throws.
  create.createError = Error("Authentication", "login failed");
  csex::testing::SetScript("create", create);
  EXPECT_THROW(cs_testing::MakeJob("Scripted", "1", "create", ""), Error);

  Script null;
  // A job that comes back null fails with ZQException rather than Error.
  null.nullJob = true;
  csex::testing::SetScript("null", null);
  EXPECT_THROW(cs_testing::MakeJob("Scripted", "1", "null", ""), ZQException);

  Script fetch;
  fetch.columns = {{"a", 10, 4}};
  fetch.rows = {{Cell::Int(1)}, {Cell::Int(2)}, {Cell::Int(3)}};
  fetch.batchSize = 2;
  // Batch 0 holds rows 1 and 2 and is served; fetching batch 1 throws.
  fetch.fetchErrorAtBatch = 1;
  fetch.abortError = Error("Abort", "gone");
  csex::testing::SetScript("fetch", fetch);
  // The counters are global, so the test compares with the value it read before.
  const auto abortedBefore = csex::testing::GetCounters().fetchesAborted;
  {
    auto job = cs_testing::MakeJob("Scripted", "1", "fetch", "");
    DescriptionSet cols;
    job->describe("x", cols);
    cs_testing::DefaultFetchTypes(cols);
    ResultSet rows(cols);
    EXPECT_EQ(job->execute("x", rows), 0);
    EXPECT_EQ(rows.GetRecordSet().GetRowCount(), 2u);
    EXPECT_THROW(rows.GetRecordSet().fetchNext(), Error);
  }  // the failing abort is swallowed by the result set's end
  EXPECT_EQ(csex::testing::GetCounters().fetchesAborted, abortedBefore + 1);
  // No job is left alive once the job pointer has gone out of scope.
  EXPECT_EQ(csex::testing::GetCounters().jobsLive, 0);
}

}  // namespace
