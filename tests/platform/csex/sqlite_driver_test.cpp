// The SQLite driver against a database the test builds: reported types,
// conversions into fetch types, batches, NULLs, errors and the emulated logon.
#include <gtest/gtest.h>

#include <vector>

#include "csex/testing.h"
#include "cs_test_support.h"

namespace {

using namespace ConnectionServer;
using cs_testing::MakeJob;
using cs_testing::TempDatabase;

// Row 1 holds valid values, row 2 is all NULL, and row 3 holds values that fail as dates or times
// ('abc', '25:00:00', month 13), with -7 in big.
const char kSchema[] =
    "CREATE TABLE t (i INTEGER, r REAL, d DOUBLE, n NUMERIC(10,2), dt DATE, tm TIME, ts DATETIME,"
    "  c CLOB, v VARCHAR(4), x TEXT, big BIGINT);"
    "INSERT INTO t VALUES (1, 1234567.5, 0.1, 12, '2024-02-29', '13:45:07', '2024-02-29 13:45:07.25',"
    "  'long text', 'abcdefgh', 'plain', 3000000000);"
    "INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
    "INSERT INTO t VALUES (3, 3.0, -2.5, 1.25, 'abc', '25:00:00', '2024-13-01', '', '', '', -7);";

class SqliteDriverTest : public ::testing::Test {
 protected:
  // Every test gets its own new database, built before the test body and removed after it.
  TempDatabase db{kSchema};
};

TEST_F(SqliteDriverTest, DeclaredTypesAreReportedInTheDriversNumbering) {
  // FETCH_SIZE=2 makes the driver deliver rows in batches of two.
  auto job = MakeJob("SQLite", "3", db.path(), "FETCH_SIZE=2");
  DescriptionSet set;
  job->describe("SELECT i, r, d, n, dt, tm, ts, c, v, x, big, SUM(i), COUNT(*), AVG(r) FROM t", set);
  // INTEGER, BIGINT, SUM and COUNT report 10; REAL, DOUBLE and AVG report 15; NUMERIC 14, DATE 18,
  // TIME 17 and DATETIME 19; CLOB 2; VARCHAR and TEXT 1.
  const std::vector<int32_t> expected = {10, 15, 15, 14, 18, 17, 19, 2, 1, 1, 10, 10, 10, 15};
  ASSERT_EQ(set.GetCount(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(set[i].GetReportedType(), expected[i]) << i;
  EXPECT_EQ(set[8].GetSize(), 4u);  // VARCHAR(4)
  EXPECT_EQ(set[0].GetName(), "i");
}

TEST_F(SqliteDriverTest, ValuesArriveInTheirFetchTypesAcrossBatches) {
  auto job = MakeJob("SQLite", "3", db.path(), "FETCH_SIZE=2");
  // big and r each appear twice, so the second copy can be fetched in a different type.
  const std::string sql = "SELECT i, r, d, dt, tm, ts, c, v, big, big, r FROM t ORDER BY rowid";
  DescriptionSet set;
  job->describe(sql, set);
  cs_testing::DefaultFetchTypes(set);
  // Overrides a default fetch type; ComputeSize must follow SetCType so the size matches the new
  // type.
  set[9].SetCType(CT_DOUBLE);  // big as a double
  set[9].ComputeSize();
  set[10].SetCType(CT_TEXT);  // r as text
  set[10].ComputeSize();
  ResultSet rs(set);
  ASSERT_EQ(job->execute(sql, rs), 0);
  RecordSet& records = rs.GetRecordSet();
  ASSERT_EQ(records.GetRowCount(), 2u);  // first batch of two

  const Row& first = records.GetRow(0);
  int32_t l = 0;
  double d = 0;
  std::string s;
  Date date;
  Time time;
  Timestamp ts;
  first[0].Value(l);
  EXPECT_EQ(l, 1);
  first[1].Value(d);
  EXPECT_EQ(d, 1234567.5);
  first[2].Value(d);
  // Compared exactly, so the stored double must arrive unchanged.
  EXPECT_EQ(d, 0.1);
  first[3].Value(date);
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.day, 29);
  first[4].Value(time);
  EXPECT_EQ(time.hour, 13);
  EXPECT_EQ(time.second, 7);
  first[5].Value(ts);
  EXPECT_EQ(ts.minute, 45);
  // The fraction is in nanoseconds: the .25 seconds in the stored timestamp become 250000000.
  EXPECT_EQ(ts.fraction, 250000000u);
  first[6].Value(s);
  EXPECT_EQ(s, "long text");  // a CLOB column fetched as text of size 10000
  first[7].Value(s);
  EXPECT_EQ(s, "abcd");  // cut to the declared size
  EXPECT_THROW(first[8].Value(l), Error);  // 3000000000 does not fit 32 bits
  first[9].Value(d);
  EXPECT_EQ(d, 3000000000.0);
  first[10].Value(s);
  EXPECT_EQ(s, "1234567.5");
  // A field is read only in its fetch type, so reading a double as a long throws.
  EXPECT_THROW(first[1].Value(l), Error);  // a double column read as a long

  const Row& second = records.GetRow(1);
  for (const Field& f : second) EXPECT_TRUE(f.IsNull());
  // Rows are indexed within the current batch only; index 2 is past the two rows held.
  EXPECT_THROW(records.GetRow(2), std::out_of_range);

  // The next batch holds only the third row.
  records.fetchNext();
  ASSERT_EQ(records.GetRowCount(), 1u);
  const Row& third = records.GetRow(0);
  try {
    third[3].Value(date);
    FAIL() << "'abc' read as a date";
  } catch (const Error& e) {
    // A value that cannot be converted throws an Error of type "Conversion".
    EXPECT_EQ(e.GetType(), "Conversion");
  }
  EXPECT_THROW(third[4].Value(time), Error);
  EXPECT_THROW(third[5].Value(ts), Error);
  third[8].Value(l);
  // -7 fits 32 bits, unlike 3000000000 in the first row.
  EXPECT_EQ(l, -7);
  records.fetchNext();
  // Past the last row, fetchNext gives an empty batch, and calling it again neither throws nor
  // refills the batch.
  EXPECT_EQ(records.GetRowCount(), 0u);
  records.fetchNext();
  EXPECT_EQ(records.GetRowCount(), 0u);
}

TEST_F(SqliteDriverTest, BadSqlFailsDescribeAndExecute) {
  auto job = MakeJob("SQLite", "3", db.path(), "");
  DescriptionSet set;
  try {
    job->describe("SELEC nothing", set);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.GetType(), "SQL");
  }
  ResultSet rs(set);
  // Bad SQL makes describe throw, while execute reports it with code 3.
  EXPECT_EQ(job->execute("SELEC nothing", rs), 3);
  EXPECT_EQ(job->execute("SELECT 1; SELECT 2", rs), 3);  // one statement per call
}

TEST_F(SqliteDriverTest, WritesAreRefusedOnTheReadOnlyConnection) {
  auto job = MakeJob("SQLite", "3", db.path(), "");
  DescriptionSet set;
  ResultSet rs(set);
  // The statement is refused with an Error.
  EXPECT_THROW(job->execute("DELETE FROM t", rs), Error);
}

TEST_F(SqliteDriverTest, EmulatedLogonRefusesWrongCredentials) {
  // The EXPECT_ entries are the credentials that the emulated logon compares USER and PASSWORD
  // against.
  EXPECT_NO_THROW(MakeJob("SQLite", "3", db.path(), "EXPECT_USER=scott;EXPECT_PASSWORD=tiger;USER=scott;PASSWORD=tiger"));
  try {
    MakeJob("SQLite", "3", db.path(), "EXPECT_USER=scott;EXPECT_PASSWORD=tiger;USER=scott;PASSWORD=lion");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.GetType(), "Authentication");
    EXPECT_EQ(e.GetText(), "login failed");
  }
  // Both a missing database file and an unknown driver name fail while the job is being made.
  EXPECT_THROW(MakeJob("SQLite", "3", "/nonexistent/db.sqlite", ""), Error);
  EXPECT_THROW(MakeJob("NoSuch", "1", db.path(), ""), Error);
}

TEST_F(SqliteDriverTest, DestroyingAnUnfinishedResultAbortsTheFetch) {
  // With batches of one, the result set is destroyed with rows still left to fetch, which counts
  // as one abort.
  auto job = MakeJob("SQLite", "3", db.path(), "FETCH_SIZE=1");
  const auto before = csex::testing::GetCounters().fetchesAborted;
  {
    DescriptionSet set;
    job->describe("SELECT i FROM t", set);
    cs_testing::DefaultFetchTypes(set);
    ResultSet rs(set);
    ASSERT_EQ(job->execute("SELECT i FROM t", rs), 0);
  }
  EXPECT_EQ(csex::testing::GetCounters().fetchesAborted, before + 1);
}

}  // namespace
