// The result set over the connection server: statuses, column kinds, every
// field form, batch boundaries and reads past the end, the references job
// creation lets go of, with the scripted driver for exact types and SQLite
// for real SQL and the emulated logon.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "csex/testing.h"
#include "lqtools/catalogue.h"
#include "lqtools/log.h"
#include "mevrin/izq_factory.h"
#include "support/process_of_its_own.h"
#include "tessaran/cs_result_set.h"
#include "tessaran/zorezir.h"

namespace {

using csex::Cell;
using csex::testing::Script;
using csex::testing::ScriptedColumn;

// Reads message number n from the "toolsmsg" catalogue into a fresh string, with the second
// argument left empty, so the expectations below compare against the catalogue's own texts instead
// of copies of them.
zq_utf8string Msg(int n) {
  zq_utf8string t;
  get_msg_locale("toolsmsg", "", n, t);
  return t;
}

// Builds a connection for the scripted driver. The job spec is the name a script was registered
// under with SetScript, so each name plays its own script. A name with no script makes the job
// fail, as the last block of StatusesOfEachFailingStep shows.
UnvConnection Scripted(const std::string& jobSpec) {
  UnvConnection c;
  c.factoryName = "Scripted";
  c.factoryVariant = "1";
  c.jobSpec = jobSpec;
  return c;
}

// Scripts are registered by name and outlive a single result set. The destructor clears all of
// them so that a name set in one test cannot leak into the next.
class CsResultSetTest : public ::testing::Test {
 protected:
  ~CsResultSetTest() override { csex::testing::ClearScripts(); }
};

// In a process of its own, where the job factory has not been made yet.
TEST_F(CsResultSetTest, AFactoryThatCannotBeMadeLeavesTheConstructor) {
  // The job factory holder is process-wide, so this case only checks anything when it runs in a
  // process of its own, before any other test has made the factory.
  if (!tessaran_test::InAProcessOfItsOwn()) return;
  // For this scope the csEX factory returns a failure code. The constructor then throws
  // ClsIdNotFound instead of yielding a result set with a failure status.
  IzqFactoryRegistration failing("csEX", [](IZqUnknown**) { return static_cast<int32_t>(0x80004005u); });
  EXPECT_THROW(CSResultSet(Scripted("x"), "SELECT 1"), ZORezir::Izq::ClsIdNotFound);
}

// Each case makes exactly one step fail and then checks four things: the status, the status text,
// that Next is false, and that a field read returns 2 with message 129, the same answer as a read
// before the first Next.
TEST_F(CsResultSetTest, StatusesOfEachFailingStep) {
  struct Case {
    const char* name;
    Script script;
    CS_Status status;
    int message;
  };
  Script describe;
  describe.describeError = ConnectionServer::Error("SQL", "no such table");
  Script fatal;
  fatal.executeCode = 3;
  Script thrown;
  thrown.executeError = ConnectionServer::Error("SQL", "gone");
  Script nullJob;
  nullJob.nullJob = true;
  Script noInterface;
  noInterface.noResultSetInterface = true;
  const Case cases[] = {
      {"describe fails", describe, CS_DESCRIBE_FAILED, 124},
      {"execute code 3", fatal, CS_EXECUTING, 125},
      {"execute throws", thrown, CS_EXECUTING, 125},
      {"null job", nullJob, CS_JOB_FAILED, 123},
      {"job without the result-set interface", noInterface, CS_JOB_FAILED, 123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name serves both as the script name and as the job spec, so each iteration builds
    // its own scripted job.
    csex::testing::SetScript(c.name, c.script);
    CSResultSet rs(Scripted(c.name), "SELECT x");
    EXPECT_EQ(rs.GetStatus(), c.status);
    zq_utf8string text;
    rs.GetStatusError("", text);
    EXPECT_EQ(text, Msg(c.message));
    EXPECT_FALSE(rs.Next());
    zq_utf8string value, err;
    bool isNull = false;
    EXPECT_EQ(rs.GetFieldValue(0, value, isNull, err, false), 2);
    EXPECT_EQ(err, Msg(129));
  }
  CSResultSet unknown(Scripted("no script at all"), "SELECT x");
  EXPECT_EQ(unknown.GetStatus(), CS_JOB_FAILED);
  // The map starts with a stray entry for column 9. On a failed job GetDescriptionSet still
  // returns 0, but it empties the map, so callers never see stale kinds. The field count of -1
  // marks the missing description.
  std::map<unsigned short, CS_MappedType> columns = {{9, CS_OTHER}};
  zq_utf8string err;
  EXPECT_EQ(unknown.GetDescriptionSet(columns, err), 0);
  EXPECT_TRUE(columns.empty());
  EXPECT_EQ(unknown.GetFieldCount(), -1);
}

TEST_F(CsResultSetTest, AnEmptyResultHasNoRows) {
  Script empty;
  // A single column and no rows. The second number is the type the driver reports.
  empty.columns = {{"a", 10, 4}};
  csex::testing::SetScript("empty", empty);
  CSResultSet rs(Scripted("empty"), "SELECT a");
  EXPECT_EQ(rs.GetStatus(), CS_EXECUTED);
  zq_utf8string text;
  rs.GetStatusError("", text);
  EXPECT_EQ(text, "");
  EXPECT_FALSE(rs.Next());
  EXPECT_FALSE(rs.Next());
}

// Columns of every kind, read in every form.
class FieldFormsTest : public CsResultSetTest {
 protected:
  // Nine columns and five rows with a batch size of 2, so the rows arrive in batches of 2, 2 and
  // 1. The third and fifth calls to Next each fetch a new batch.
  FieldFormsTest() {
    Script s;
    // "odd" reports type 99, which comes back as CS_STRING (index 7 below). "big" holds
    // 3000000000, which does not fit a 32-bit int.
    s.columns = {{"clob", 2, 10}, {"int", 7, 4},     {"dbl", 15, 8},   {"date", 18, 10},
                 {"time", 17, 8}, {"ts", 19, 26},    {"str", 1, 20},   {"odd", 99, 20},
                 {"big", 13, 4}};
    s.rows = {
        {Cell::Text(std::string(50, 'x')), Cell::Int(42), Cell::Real(12.0), Cell::Text("2024-02-29"),
         Cell::Text("13:45:07"), Cell::Text("2024-02-29 13:45:07.5"), Cell::Text("trail   "), Cell::Text("o"),
         Cell::Int(3000000000LL)},
        {Cell::Null(), Cell::Null(), Cell::Real(12.5), Cell::Null(), Cell::Null(), Cell::Null(), Cell::Null(),
         Cell::Null(), Cell::Int(1)},
        {Cell::Text("c"), Cell::Int(-1), Cell::Real(0.1), Cell::Text("abc"), Cell::Text("x"), Cell::Text("y"),
         Cell::Text("s"), Cell::Text("o"), Cell::Int(2)},
        {Cell::Text("d"), Cell::Int(0), Cell::Real(3e9), Cell::Text("2000-01-01"), Cell::Text("00:00:00"),
         Cell::Text("2000-01-01"), Cell::Text("t"), Cell::Text("o"), Cell::Int(3)},
        {Cell::Text("e"), Cell::Int(0), Cell::Real(1234567.5), Cell::Text("2000-01-01"), Cell::Text("00:00:00"),
         Cell::Text("2000-01-01"), Cell::Text("t"), Cell::Text("o"), Cell::Int(4)},
    };
    s.batchSize = 2;
    csex::testing::SetScript("forms", s);
  }
};

TEST_F(FieldFormsTest, EveryFormOnEveryKind) {
  // The request asks for column 8 as CS_DOUBLE, column 7 as CS_OTHER and column 40 as CS_INTEGER.
  // The description below keeps column 7 as CS_STRING, gives column 8 CS_DOUBLE, and leaves out
  // index 40, which has no column.
  std::map<unsigned short, CS_MappedType> wanted = {{8, CS_DOUBLE}, {7, CS_OTHER}, {40, CS_INTEGER}};
  CSResultSet rs(Scripted("forms"), "SELECT *", wanted);
  ASSERT_EQ(rs.GetStatus(), CS_EXECUTED);
  std::map<unsigned short, CS_MappedType> kinds;
  zq_utf8string err;
  ASSERT_EQ(rs.GetDescriptionSet(kinds, err), 0);
  const std::map<unsigned short, CS_MappedType> expected = {
      {0, CS_STRING}, {1, CS_INTEGER}, {2, CS_DOUBLE}, {3, CS_DATE}, {4, CS_TIME},
      {5, CS_DATETIME}, {6, CS_STRING}, {7, CS_STRING}, {8, CS_DOUBLE}};
  EXPECT_EQ(kinds, expected);

  zq_utf8string text;
  int i = 0;
  double d = 0;
  CDateEx date;
  bool isNull = true;
  EXPECT_EQ(rs.GetFieldValue(0, text, isNull, err, false), 2);  // before the first Next
  EXPECT_EQ(err, Msg(129));

  ASSERT_TRUE(rs.Next());
  EXPECT_EQ(rs.GetFieldValue(0, text, isNull, err, false), 0);
  EXPECT_EQ(text, std::string(50, 'x'));  // a reported type 2 column holds up to 10000 bytes
  EXPECT_FALSE(isNull);
  EXPECT_EQ(rs.GetFieldValue(1, i, isNull, err), 0);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(rs.GetFieldValue(1, text, isNull, err, false), 0);
  EXPECT_EQ(text, "42");
  EXPECT_EQ(rs.GetFieldValue(2, text, isNull, err, false), 0);
  EXPECT_EQ(text, "12");
  // The same 12.0 that reads as the text "12" refuses to be read as an int. The read returns 4
  // with message 131, although the value is whole.
  EXPECT_EQ(rs.GetFieldValue(2, i, isNull, err), 4);
  EXPECT_EQ(err, Msg(131));
  EXPECT_EQ(rs.GetFieldValue(3, date, isNull, err), 0);
  EXPECT_EQ(date, CDateEx(2024, 2, 29, 0, 0, 0));
  // A date column read as text is refused with 4, the same code as the double read as an int.
  EXPECT_EQ(rs.GetFieldValue(3, text, isNull, err, false), 4);
  EXPECT_EQ(rs.GetFieldValue(4, date, isNull, err), 0);
  // A time-only column fills only the clock parts and leaves the year, month and day at zero.
  EXPECT_EQ(date, CDateEx(0, 0, 0, 13, 45, 7));
  EXPECT_EQ(rs.GetFieldValue(5, date, isNull, err), 0);
  EXPECT_EQ(date, CDateEx(2024, 2, 29, 13, 45, 7));
  // The final argument trims trailing blanks: "trail   " becomes "trail" with true and stays as it
  // is with false.
  EXPECT_EQ(rs.GetFieldValue(6, text, isNull, err, true), 0);
  EXPECT_EQ(text, "trail");
  EXPECT_EQ(rs.GetFieldValue(6, text, isNull, err, false), 0);
  EXPECT_EQ(text, "trail   ");
  // The 64-bit value survives both forms: exactly 3000000000.0 as a double and "3000000000" as
  // text.
  EXPECT_EQ(rs.GetFieldValue(8, d, isNull, err), 0);
  EXPECT_EQ(d, 3000000000.0);
  EXPECT_EQ(rs.GetFieldValue(8, text, isNull, err, false), 0);
  EXPECT_EQ(text, "3000000000");
  // Columns are numbered 0 to 8, so index 9 lies past the last one and returns 3 with message 130.
  EXPECT_EQ(rs.GetFieldValue(9, text, isNull, err, false), 3);
  EXPECT_EQ(err, Msg(130));

  // On a null field isNull is set and the output is left untouched, so callers must test isNull
  // rather than the value. The non-null double in the same row still reads as "12.5".
  ASSERT_TRUE(rs.Next());  // nulls leave the value as it was
  text = "before";
  EXPECT_EQ(rs.GetFieldValue(3, text, isNull, err, false), 0);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(text, "before");
  i = 7;
  EXPECT_EQ(rs.GetFieldValue(1, i, isNull, err), 0);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(rs.GetFieldValue(2, text, isNull, err, false), 0);
  EXPECT_EQ(text, "12.5");

  // This is the third row, so this Next had to fetch the second batch.
  ASSERT_TRUE(rs.Next());  // second batch
  EXPECT_EQ(rs.GetFieldValue(2, text, isNull, err, false), 0);
  EXPECT_EQ(text, "0.1");
  // The error text carries the driver's conversion error, formatted as "CSError : TYPE :
  // Conversion; MESSAGE : ...".
  EXPECT_EQ(rs.GetFieldValue(3, date, isNull, err), 1);  // "abc" is no date
  zq_utf8string expectedErr = Msg(127);
  EXPECT_NE(err.find("CSError : TYPE : Conversion; MESSAGE : "), zq_utf8string::npos) << err;

  ASSERT_TRUE(rs.Next());
  EXPECT_EQ(rs.GetFieldValue(2, text, isNull, err, false), 0);
  // For comparison, printf's %g would give "3e+09" here and "1.23457e+06" for the next row.
  EXPECT_EQ(text, "3000000000");  // not a 32-bit int, not an exponent
  ASSERT_TRUE(rs.Next());
  EXPECT_EQ(rs.GetFieldValue(2, text, isNull, err, false), 0);
  EXPECT_EQ(text, "1234567.5");  // not six significant digits

  // After the fifth row Next stays false. A read then returns 1 with message 128, which is
  // distinct from the 2 and message 129 returned before the first row.
  EXPECT_FALSE(rs.Next());
  EXPECT_FALSE(rs.Next());
  EXPECT_EQ(rs.GetFieldValue(0, text, isNull, err, false), 1);  // read after the end
  EXPECT_EQ(err, Msg(128));
}

// Matches the whole caption of an error-kind record, so the expected captions must include the
// method prefix.
bool LoggedError(const lqtools::test::LogCapture& capture, const std::string& caption) {
  for (const auto& r : capture.records()) {
    if (r.kind == lqtools::LogKind::Error && r.caption == caption) return true;
  }
  return false;
}

// A job whose release throws: the destructor logs it and the process goes on.
TEST_F(CsResultSetTest, AJobReleaseThatThrowsIsLoggedAndGoesNoFurther) {
  // A ConnectionServer::Error is logged with its type and message. Any other exception is logged
  // with one fixed text. Either way the destructor swallows it.
  struct Case {
    const char* name;
    std::optional<ConnectionServer::Error> error;
    bool other;
    const char* logged;
  };
  const Case cases[] = {
      {"server error", ConnectionServer::Error("Connection", "the server went away"), false,
       "CSResultSetImpl::~CSResultSetImpl :: CSError : TYPE : Connection; MESSAGE : the server went away"},
      {"other exception", std::nullopt, true,
       "CSResultSetImpl::~CSResultSetImpl :: Error caught while releasing CS_Factory and CS_Job"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script s;
    s.columns = {{"a", 10, 4}};
    // Three rows, of which only one is read, so the result set is destroyed in the middle of a
    // fetch.
    s.rows = {{Cell::Int(1)}, {Cell::Int(2)}, {Cell::Int(3)}};
    s.releaseError = c.error;
    s.releaseThrowsOther = c.other;
    csex::testing::SetScript(c.name, s);
    // If jobsLive returns to this snapshot, the job was freed even though its release threw.
    const auto before = csex::testing::GetCounters();
    lqtools::test::LogCapture capture;
    {
      CSResultSet rs(Scripted(c.name), "SELECT a");
      ASSERT_EQ(rs.GetStatus(), CS_EXECUTED);
      ASSERT_TRUE(rs.Next());  // an unfinished fetch is aborted too
    }
    EXPECT_TRUE(LoggedError(capture, c.logged));
    EXPECT_EQ(csex::testing::GetCounters().jobsLive, before.jobsLive);
  }
}

using csex::testing::ObjectKind;

// The order is fixed so that two snapshots compare kind by kind.
constexpr ObjectKind kObjectKinds[] = {ObjectKind::Environment, ObjectKind::Driver, ObjectKind::JobFactory,
                                       ObjectKind::Job};

// Records the reference count of each of the four object kinds, in the order of kObjectKinds.
std::vector<int64_t> HeldReferences() {
  std::vector<int64_t> held;
  for (ObjectKind kind : kObjectKinds) held.push_back(csex::testing::References(kind));
  return held;
}

// Making a result set lets go of every reference it took on the way, each
// through its own guarded release: the environment, the driver, the job
// factory (the constructor's check and job creation's own copy) and the job
// object's first copy. A release that throws is logged and goes no further:
// the reference is gone all the same and the statement still runs.
TEST_F(CsResultSetTest, EachReleaseOfJobCreationHappensAndOneThatThrowsIsLogged) {
  Script s;
  s.columns = {{"a", 10, 4}};
  s.rows = {{Cell::Int(1)}};
  csex::testing::SetScript("releases", s);
  {
    // The process-wide environment and job factory are made here once, and
    // keep their own references.
    CSResultSet first(Scripted("releases"), "SELECT a");
    ASSERT_EQ(first.GetStatus(), CS_EXECUTED);
  }
  struct Case {
    const char* name;
    ObjectKind kind;
    int passingReleases;  // releases of that kind before the one that throws
    const char* logged;
  };
  // The caption prefix shows where each release happens. The constructor makes the job factory
  // check; getJob makes every other release. The second job factory release is reached by letting
  // one release of that kind pass first.
  const Case cases[] = {
      {"environment", ObjectKind::Environment, 0, "CSResultSet::getJob :: CSError : TYPE : Release; MESSAGE : environment"},
      {"driver", ObjectKind::Driver, 0, "CSResultSet::getJob :: CSError : TYPE : Release; MESSAGE : driver"},
      {"job factory, checked by the constructor", ObjectKind::JobFactory, 0,
       "CSResultSetImpl::CSResultSetImpl :: CSError : TYPE : Release; MESSAGE : job factory, checked by the constructor"},
      {"job factory, in job creation", ObjectKind::JobFactory, 1,
       "CSResultSet::getJob :: CSError : TYPE : Release; MESSAGE : job factory, in job creation"},
      {"job object", ObjectKind::Job, 0, "CSResultSet::getJob :: CSError : TYPE : Release; MESSAGE : job object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int64_t> before = HeldReferences();
    const int64_t jobsLive = csex::testing::GetCounters().jobsLive;
    // Arms the release of this kind that comes after passingReleases successful ones, so that it
    // throws an Error whose message is the case name. That message then appears in the logged
    // caption.
    csex::testing::FailRelease(c.kind, ConnectionServer::Error("Release", c.name), c.passingReleases);
    lqtools::test::LogCapture capture;
    {
      CSResultSet rs(Scripted("releases"), "SELECT a");
      EXPECT_EQ(rs.GetStatus(), CS_EXECUTED);
      EXPECT_TRUE(rs.Next());
    }
    EXPECT_TRUE(LoggedError(capture, c.logged));
    // Equal counts show that the release which threw still dropped its reference.
    EXPECT_EQ(HeldReferences(), before) << "a reference was kept";
    EXPECT_EQ(csex::testing::GetCounters().jobsLive, jobsLive);
  }
}

// Job creation that fails on the way lets go of what it had taken so far.
TEST_F(CsResultSetTest, JobCreationThatFailsReleasesWhatItTook) {
  // Each script makes job creation fail at a different point. noDriver names an unknown factory,
  // so it fails before any job is asked for.
  Script throws;
  throws.createError = ConnectionServer::Error("Connection", "refused");
  Script nullJob;
  nullJob.nullJob = true;
  Script noInterface;
  noInterface.noResultSetInterface = true;
  csex::testing::SetScript("throws", throws);
  csex::testing::SetScript("null", nullJob);
  csex::testing::SetScript("no interface", noInterface);
  UnvConnection noDriver = Scripted("null");
  noDriver.factoryName = "NoSuchDriver";
  {
    // The first result set puts the process-wide holders' own references in place, so the
    // snapshots in the loop do not count them as kept.
    CSResultSet first(Scripted("null"), "SELECT a");  // makes the process-wide holders
  }
  struct Case {
    const char* name;
    UnvConnection connection;
  };
  const Case cases[] = {
      {"no such driver", noDriver},
      {"job creation throws", Scripted("throws")},
      {"no job object", Scripted("null")},
      {"a job without the result-set interface", Scripted("no interface")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int64_t> before = HeldReferences();
    const int64_t jobsLive = csex::testing::GetCounters().jobsLive;
    {
      CSResultSet rs(c.connection, "SELECT a");
      EXPECT_EQ(rs.GetStatus(), CS_JOB_FAILED);
    }
    EXPECT_EQ(HeldReferences(), before) << "a reference was kept";
    EXPECT_EQ(csex::testing::GetCounters().jobsLive, jobsLive);
  }
}

// A batch that cannot be fetched is not the end of the rows: Next stops and
// the status tells the host why.
TEST_F(CsResultSetTest, AFailedBatchFetchShowsInTheStatus) {
  // Five rows in batches of 2. Batch index 1 fails, so the first two rows read and the third Next,
  // which has to fetch that batch, fails.
  Script s;
  s.columns = {{"a", 10, 4}};
  s.rows = {{Cell::Int(1)}, {Cell::Int(2)}, {Cell::Int(3)}, {Cell::Int(4)}, {Cell::Int(5)}};
  s.batchSize = 2;
  s.fetchErrorAtBatch = 1;  // the second batch
  csex::testing::SetScript("lost", s);
  lqtools::test::LogCapture capture;
  CSResultSet rs(Scripted("lost"), "SELECT a");
  ASSERT_EQ(rs.GetStatus(), CS_EXECUTED);
  ASSERT_TRUE(rs.Next());
  ASSERT_TRUE(rs.Next());
  EXPECT_FALSE(rs.Next());
  EXPECT_EQ(rs.GetStatus(), CS_FETCH_FAILED);
  zq_utf8string text;
  rs.GetStatusError("", text);
  EXPECT_EQ(text, Msg(132));
  EXPECT_FALSE(text.empty());
  EXPECT_TRUE(LoggedError(capture, "CSResultSet::Next :: CSError : TYPE : Fetch; MESSAGE : the connection was lost"));
  // The failure is sticky. Next stays false and the status stays CS_FETCH_FAILED. A field read
  // gives 2 with message 129, as if no row had been read, and not the 1 with message 128 that
  // follows a normal end.
  EXPECT_FALSE(rs.Next());
  EXPECT_EQ(rs.GetStatus(), CS_FETCH_FAILED);
  zq_utf8string value, err;
  bool isNull = false;
  EXPECT_EQ(rs.GetFieldValue(0, value, isNull, err, false), 2);
  EXPECT_EQ(err, Msg(129));
}

// A SQLite database the test builds, and the emulated logon.
class SqliteResultTest : public CsResultSetTest {
 protected:
  SqliteResultTest() {
    // mkstemp creates a file with a unique name, closed at once. SQLite then opens that empty file
    // as a new database.
    char pattern[] = "/tmp/tessaran-rs-XXXXXX";
    close(mkstemp(pattern));
    path_ = pattern;
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    // Row 2 has a null amount and row 3 a null date. The nulls are checked after the rows have
    // crossed batches.
    sqlite3_exec(db,
                 "CREATE TABLE sales (id INTEGER, amount DOUBLE, sold DATE);"
                 "INSERT INTO sales VALUES (1, 10.5, '2024-01-02'), (2, NULL, '2024-01-03'), (3, 2.25, NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~SqliteResultTest() override { unlink(path_.c_str()); }

  // The job spec is the database file path. The property text is passed on as given.
  UnvConnection connection(const std::string& properties) const {
    UnvConnection c;
    c.factoryName = "SQLite";
    c.factoryVariant = "3";
    c.jobSpec = path_;
    c.propertySpec = properties;
    return c;
  }

  std::string path_;
};

TEST_F(SqliteResultTest, RowsAcrossBatchesAndTheLogon) {
  // With FETCH_SIZE=2 the three rows take two batches. The amounts come back as the text "10.5"
  // and "2.25".
  CSResultSet rs(connection("FETCH_SIZE=2"), "SELECT id, amount, sold FROM sales ORDER BY id");
  ASSERT_EQ(rs.GetStatus(), CS_EXECUTED);
  std::string seen;
  while (rs.Next()) {
    zq_utf8string a, b;
    bool n1 = false, n2 = false;
    zq_utf8string err;
    EXPECT_EQ(rs.GetFieldValue(0, a, n1, err, false), 0);
    EXPECT_EQ(rs.GetFieldValue(1, b, n2, err, false), 0);
    seen += a.str() + "=" + (n2 ? std::string("null") : b.str()) + ";";
  }
  EXPECT_EQ(seen, "1=10.5;2=null;3=2.25;");

  // A query on a table that does not exist fails at the describe step, not at job creation.
  CSResultSet bad(connection(""), "SELECT nothing FROM nowhere");
  EXPECT_EQ(bad.GetStatus(), CS_DESCRIBE_FAILED);

  // In mode 1 the connection's dbUser and dbPassword must match EXPECT_USER and EXPECT_PASSWORD.
  // The USER=x and PASSWORD=y in the property text do not satisfy it, as the cases below show.
  const std::string logon = "AUTHENTICATION_MODE=1;EXPECT_USER=scott;EXPECT_PASSWORD=tiger;USER=x;PASSWORD=y";
  UnvConnection own = connection(logon);
  own.dbUser = "scott";
  own.dbPassword = "tiger";
  EXPECT_EQ(CSResultSet(own, "SELECT 1").GetStatus(), CS_EXECUTED);
  own.dbPassword = "lion";
  // A wrong password ("lion" against the expected "tiger") fails at job creation.
  EXPECT_EQ(CSResultSet(own, "SELECT 1").GetStatus(), CS_JOB_FAILED);
  own.dbUser = "";  // the property text's own USER and PASSWORD stay
  EXPECT_EQ(CSResultSet(own, "SELECT 1").GetStatus(), CS_JOB_FAILED);
  UnvConnection other = connection("AUTHENTICATION_MODE=0;EXPECT_USER=scott;EXPECT_PASSWORD=tiger");
  other.dbUser = "scott";
  other.dbPassword = "tiger";  // not the user's own credentials in mode 0
  // In mode 0 the connection's own credentials are not used. The property text has no USER, so the
  // logon fails even with the right pair.
  EXPECT_EQ(CSResultSet(other, "SELECT 1").GetStatus(), CS_JOB_FAILED);
}

// One row per batch, with one row read, leaves the fetch open. Destruction must count exactly one
// abort and free the job.
TEST_F(SqliteResultTest, AnUnfinishedResultIsAbortedAndItsJobReleased) {
  const auto before = csex::testing::GetCounters();
  {
    CSResultSet rs(connection("FETCH_SIZE=1"), "SELECT id FROM sales");
    ASSERT_TRUE(rs.Next());
  }
  const auto after = csex::testing::GetCounters();
  EXPECT_EQ(after.fetchesAborted, before.fetchesAborted + 1);
  EXPECT_EQ(after.jobsLive, before.jobsLive);
}

// In a process of its own: the job factory is gone for good afterwards.
TEST_F(SqliteResultTest, ResultSetsAfterTheFactoryWasReleasedCannotMakeJobs) {
  if (!tessaran_test::InAProcessOfItsOwn()) return;
  // After the release, InitializeJobFactory still returns true but makes nothing. A new result set
  // then ends with CS_JOB_FAILED instead of throwing, which differs from
  // AFactoryThatCannotBeMadeLeavesTheConstructor.
  ASSERT_TRUE(CSResultSet::InitializeJobFactory());
  CSResultSet::unInitializeJobFactory();
  EXPECT_TRUE(CSResultSet::InitializeJobFactory());
  CSResultSet rs(connection(""), "SELECT 1");
  EXPECT_EQ(rs.GetStatus(), CS_JOB_FAILED);
}

}  // namespace
