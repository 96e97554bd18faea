// Universe query speed.
//
// Goals:
//  - "cs_driver_vs_sqlite": reading 1,000,000 rows of 8 columns through the
//    connection server's SQLite driver takes at most 1.3 times reading the
//    same rows with the sqlite3 C API directly (both timed back to back in
//    every iteration, CPU time);
//  - "result_set_vs_sqlite": the same rows through CSResultSet (Next and a
//    typed GetFieldValue per field) take at most 1.5 times sqlite3 directly;
//  - "BM_SqlGeneration/N": generating the SQL of a query of N objects over N
//    tables joined in a chain grows no worse than linearly (compare the time
//    per object across N = 10, 100, 1000).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "csex/csex.h"
#include "mevrin/izq_factory.h"
#include "mevrin/izq_ptr.h"
#include "rjlib/rjlib.h"
#include "rjlib/sql_generator.h"
#include "tessaran/cs_result_set.h"
#include "vskcl/vsk_context.h"

namespace {

// Row count of the table Database builds, whose recursive CTE stops at the same bound; it is only
// reported as the "rows" counter and does not limit any read.
constexpr int kRows = 1000000;

// CPU time of the whole process in seconds, so time spent on any thread of the process during a
// read is counted.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// 1,000,000 rows of 8 columns: four integers, two doubles, two texts.
const std::string& Database() {
  // The lambda runs once, on the first call, and every reader reuses its path; the process id in
  // the name gives each concurrent run its own file.
  static const std::string path = [] {
    std::string p = "/tmp/tessaran-bench-" + std::to_string(getpid()) + ".db";
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    // With journal and sync off, the one-time load is faster; the CTE yields i = 1..1000000, so
    // row 3 is a=3, b=6, c=3, d=-3, e=1.5, f=1.0, g='name3', h='city3'.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE t (a INTEGER, b INTEGER, c INTEGER, d INTEGER, e DOUBLE, f DOUBLE, g VARCHAR(20),"
                 " h VARCHAR(20));"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)"
                 " INSERT INTO t SELECT i, i * 2, i % 97, -i, i * 0.5, i / 3.0, 'name' || i, 'city' || (i % 100)"
                 " FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Removes the database file when the process exits normally.
    std::atexit([] { unlink(Database().c_str()); });
    return p;
  }();
  return path;
}

// Selects all eight columns in table order, so index c in every reader is column c of t.
const char kSql[] = "SELECT a, b, c, d, e, f, g, h FROM t";

// Baseline reader and checksum source: for each row it adds the four integers, the truncated sum
// of the two doubles and the byte length of both texts, each copied into a reused std::string.
long long DirectRead() {
  sqlite3* db = nullptr;
  sqlite3_open_v2(Database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, kSql, -1, &s, nullptr);
  long long sum = 0;
  std::string text;
  while (sqlite3_step(s) == SQLITE_ROW) {
    for (int c = 0; c < 4; ++c) sum += sqlite3_column_int(s, c);
    // The doubles are added before truncation, so row 3 adds (long long)(1.5 + 1.0) = 2; the other
    // readers must keep this order for the sums to agree.
    sum += static_cast<long long>(sqlite3_column_double(s, 4) + sqlite3_column_double(s, 5));
    for (int c = 6; c < 8; ++c) {
      text.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
      sum += static_cast<long long>(text.size());
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return sum;
}

// The same read through the connection server: create the component, get its job factory, create a
// job on the database file with fetch size 500, describe the query, set a C type per column,
// execute, then walk the record set one block at a time.
long long DriverRead() {
  IZqUnknown* root = nullptr;
  izq_CoCreateInstance("csEX", &root);
  const auto component = izq_ptr<IZqUnknown>::adopt(root);
  auto factory = izq_ptr<IConnectionServer::JobFactory>::query(root, "ICS_JOBFACTORY");
  ConnectionServer::JobPropertySet props;
  props.SetStringProperty(ConnectionServer::PropertySet::FETCH_SIZE, "500");
  IZqUnknown* made = nullptr;
  factory->createJob(&made, Database(), "SQLite", "3", props);
  const auto object = izq_ptr<IZqUnknown>::adopt(made);
  auto job = izq_ptr<IConnectionServer::Job>::query(made, "ICS_JOB_RESULTSET");
  ConnectionServer::DescriptionSet set;
  job->describe(kSql, set);
  for (std::size_t i = 0; i < set.GetCount(); ++i) {
    const int32_t r = set[i].GetReportedType();
    // Reported type 10 becomes CT_LONG, 15 CT_DOUBLE and anything else CT_TEXT; the sum matches
    // DirectRead only if columns a–d take the first branch and e, f the second.
    set[i].SetCType(r == 10 ? ConnectionServer::CT_LONG : r == 15 ? ConnectionServer::CT_DOUBLE : ConnectionServer::CT_TEXT);
    set[i].ComputeSize();
  }
  ConnectionServer::ResultSet rs(set);
  job->execute(kSql, rs);
  long long sum = 0;
  int32_t l = 0;
  double d = 0;
  std::string text;
  auto& records = rs.GetRecordSet();
  // Each pass reads every row of the current block and then calls fetchNext; the loop ends once a
  // block holds no rows.
  while (records.GetRowCount() > 0) {
    for (std::size_t r = 0; r < records.GetRowCount(); ++r) {
      const auto& row = records.GetRow(r);
      for (int c = 0; c < 4; ++c) {
        row[c].Value(l);
        sum += l;
      }
      // e keeps column e so that d can be reused for column f, which gives the same e + d as
      // DirectRead before truncation.
      double e = 0;
      row[4].Value(d);
      e += d;
      row[5].Value(d);
      sum += static_cast<long long>(e + d);
      for (int c = 6; c < 8; ++c) {
        row[c].Value(text);
        sum += static_cast<long long>(text.size());
      }
    }
    records.fetchNext();
  }
  return sum;
}

// The same read through CSResultSet, with the connection given by factory name, variant, the
// database path as job spec and the fetch size as property text; Next advances one row and
// GetFieldValue fills i, d or text per column.
long long ResultSetRead() {
  UnvConnection c;
  c.factoryName = "SQLite";
  c.factoryVariant = "3";
  c.jobSpec = Database();
  c.propertySpec = "FETCH_SIZE=500";
  CSResultSet rs(c, kSql);
  long long sum = 0;
  int i = 0;
  double d = 0;
  bool isNull = false;
  zq_utf8string err, text;
  while (rs.Next()) {
    for (unsigned short col = 0; col < 4; ++col) {
      rs.GetFieldValue(col, i, isNull, err);
      sum += i;
    }
    double e = 0;
    rs.GetFieldValue(4, d, isNull, err);
    e += d;
    rs.GetFieldValue(5, d, isNull, err);
    sum += static_cast<long long>(e + d);
    for (unsigned short col = 6; col < 8; ++col) {
      rs.GetFieldValue(col, text, isNull, err, false);
      sum += static_cast<long long>(text.length());
    }
  }
  return sum;
}

// Read is the reader compared with DirectRead: every iteration times Read and then DirectRead back
// to back and sums each side's CPU seconds. The ratio is ours / direct, so totals of 4.2 s against
// 3.5 s give 1.2.
template <long long (*Read)()>
void VersusSqlite(benchmark::State& state) {
  // Builds the database before the loop so that its creation is not timed inside the first
  // iteration.
  Database();
  double ours = 0, direct = 0;
  for (auto _ : state) {
    const double t0 = CpuSeconds();
    const long long a = Read();
    const double t1 = CpuSeconds();
    const long long b = DirectRead();
    const double t2 = CpuSeconds();
    if (a != b) state.SkipWithError("the two reads disagree");
    ours += t1 - t0;
    direct += t2 - t1;
  }
  state.counters["ratio"] = ours / direct;
  state.counters["rows"] = kRows;
}

void BM_CsDriverVsSqlite(benchmark::State& state) { VersusSqlite<DriverRead>(state); }
void BM_ResultSetVsSqlite(benchmark::State& state) { VersusSqlite<ResultSetRead>(state); }
// A fixed three iterations, each reading the table twice.
BENCHMARK(BM_CsDriverVsSqlite)->Name("cs_driver_vs_sqlite")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ResultSetVsSqlite)->Name("result_set_vs_sqlite")->Unit(benchmark::kMillisecond)->Iterations(3);

// A universe of N objects, object i over table i, tables joined in a chain.
void BM_SqlGeneration(benchmark::State& state) {
  // Builds one class of n dimensions with ids 100 to 100+n-1, where object i selects t<i>.v from
  // table t<i>; for n = 3 the joins are t0–t1 on "t0.k = t1.k" and t1–t2 on "t1.k = t2.k".
  const int n = static_cast<int>(state.range(0));
  rjlib::UniverseDefinition u;
  u.cuid = "bench";
  rjlib::UniverseObject cls;
  cls.id = 1;
  cls.kind = RJ_CLASS;
  for (int i = 0; i < n; ++i) {
    rjlib::UniverseObject o;
    o.id = static_cast<uint32_t>(100 + i);
    o.kind = RJ_DIMENSION;
    o.select = "t" + std::to_string(i) + ".v";
    o.tables = {"t" + std::to_string(i)};
    cls.children.push_back(o);
    if (i > 0) u.joins.push_back({"t" + std::to_string(i - 1), "t" + std::to_string(i), "t" + std::to_string(i - 1) + ".k = t" + std::to_string(i) + ".k"});
  }
  u.roots = {cls};
  vskModifiableContext context("en_US", "");
  context.SetProperty("LOGNAME", "bench");
  // The stack context is current only while the loop runs and is cleared before it goes out of
  // scope.
  vskContext::setCurrent(&context);
  RJ_Query query("bench");
  // Requests the objects in descending id order, from 100+n-1 down to 100.
  for (int i = n - 1; i >= 0; --i) query.request()->addResultObject(static_cast<uint32_t>(100 + i));
  for (auto _ : state) benchmark::DoNotOptimize(rjlib::GenerateSql(u, query));
  vskContext::setCurrent(nullptr);
  // kIsIterationInvariantRate gives n × iterations / time, which is objects per second, and
  // kInvert turns it into seconds per object; for n = 100 at 50 µs per iteration that is 0.5 µs.
  state.counters["per_object"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SqlGeneration)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
