// The SQLite driver: a job is one read-only connection to a database file or
// URI; columns report types from their declared types; values are converted
// to the fetch types as batches of FETCH_SIZE rows are stepped. SQLite has no
// users, so EXPECT_USER/EXPECT_PASSWORD in the properties stand for the
// database's logon check.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "csex/cell.h"
#include "csex/cs_interfaces.h"
#include "csex/drivers.h"

namespace csex {
namespace {

using namespace ConnectionServer;

using Database = std::shared_ptr<sqlite3>;

// Lets a Statement finalize its handle when it is reset or destroyed.
struct StatementCloser {
  void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// A null declared type becomes an empty text.
std::string Upper(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Has(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

// The driver's numbering of declared types.
int32_t ReportedType(const std::string& declared) {
  // The order matters: "BIGINT" gives 10, "DATETIME" gives 19 before the DATE and TIME tests, and
  // "TIMESTAMP" is caught before "TIME".
  if (Has(declared, "INT")) return 10;
  if (Has(declared, "DATETIME") || Has(declared, "TIMESTAMP")) return 19;
  if (Has(declared, "DATE")) return 18;
  if (Has(declared, "TIME")) return 17;
  if (Has(declared, "REAL") || Has(declared, "DOUBLE") || Has(declared, "FLOAT")) return 15;
  if (Has(declared, "NUMERIC") || Has(declared, "DECIMAL")) return 14;
  if (Has(declared, "CLOB") || Has(declared, "LONGTEXT")) return 2;
  return 1;
}

// "VARCHAR(40)" -> 40; texts without a length hold up to 4000 bytes.
std::size_t DeclaredSize(const std::string& declared) {
  // Only the first number after '(' is read, so "DECIMAL(10,2)" gives 10, while "VARCHAR(0)" and
  // "VARCHAR(x)" give 4000.
  const auto open = declared.find('(');
  if (open != std::string::npos) {
    const long n = std::strtol(declared.c_str() + open + 1, nullptr, 10);
    if (n > 0) return static_cast<std::size_t>(n);
  }
  return 4000;
}

// Takes the connection's latest error message.
Error SqlError(sqlite3* db) { return Error("SQL", sqlite3_errmsg(db)); }

// Shares the connection, so it stays open as long as the cursor needs it, even after its job is
// released.
class SqliteCursor : public GenericJob {
 public:
  SqliteCursor(Database db, Statement statement, const DescriptionSet& columns, std::size_t batchSize)
      : db_(std::move(db)), statement_(std::move(statement)), batchSize_(batchSize) {
    for (std::size_t i = 0; i < columns.GetCount(); ++i) {
      types_.push_back(columns[i].GetCType());
      sizes_.push_back(columns[i].GetSize());
    }
  }

  std::size_t fetch(std::vector<Row>& batch) override {
    // A finalized statement means the rows ran out or the fetch was aborted, so each later fetch
    // returns 0.
    if (!statement_) return 0;
    sqlite3_stmt* s = statement_.get();
    const std::size_t n = types_.size();
    // The batch grows to batchSize_ rows, and only the first count rows returned hold this fetch's
    // values.
    if (batch.size() < batchSize_) batch.resize(batchSize_);
    std::size_t count = 0;
    while (count < batchSize_) {
      const int rc = sqlite3_step(s);
      if (rc == SQLITE_DONE) {
        // Finalizing at SQLITE_DONE makes the next fetch return 0 without stepping again.
        statement_.reset();
        break;
      }
      if (rc != SQLITE_ROW) {
        // The message is read before the statement is finalized, so it describes the failed step.
        Error e = SqlError(db_.get());
        statement_.reset();
        throw e;
      }
      Row& row = batch[count++];
      if (row.size() != n) row.resize(n);
      for (std::size_t c = 0; c < n; ++c) {
        const int col = static_cast<int>(c);
        // Conversion follows each value's storage class in this row, not the declared type, so an
        // INT column holding text goes through the text branch.
        switch (sqlite3_column_type(s, col)) {
          case SQLITE_NULL:
            ConvertInto(row[c], types_[c], sizes_[c], Cell::Kind::Null, 0, 0, nullptr, 0);
            break;
          case SQLITE_INTEGER:
            ConvertInto(row[c], types_[c], sizes_[c], Cell::Kind::Integer, sqlite3_column_int64(s, col), 0, nullptr, 0);
            break;
          case SQLITE_FLOAT:
            ConvertInto(row[c], types_[c], sizes_[c], Cell::Kind::Real, 0, sqlite3_column_double(s, col), nullptr, 0);
            break;
          default: {
            // The text pointer is taken before its byte count, and a null pointer is read as an
            // empty text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
            const int length = sqlite3_column_bytes(s, col);
            ConvertInto(row[c], types_[c], sizes_[c], Cell::Kind::Text, 0, 0, text ? text : "",
                        static_cast<std::size_t>(length));
            break;
          }
        }
      }
    }
    return count;
  }

  // Finalizes the statement early, so the rest of the rows are never stepped.
  void AbortFetching() override {
    statement_.reset();
    ++Counters().fetchesAborted;
  }

 private:
  Database db_;
  Statement statement_;
  std::size_t batchSize_;
  std::vector<CType> types_;
  std::vector<std::size_t> sizes_;
};

class SqliteJob : public CountedObject<IConnectionServer::Job> {
 public:
  SqliteJob(Database db, std::size_t batchSize)
      : CountedObject<IConnectionServer::Job>("ICS_JOB_RESULTSET", testing::ObjectKind::Job),
        db_(std::move(db)),
        batchSize_(batchSize) {
    ++Counters().jobsCreated;
    ++Counters().jobsLive;
  }

  void describe(const std::string& sql, DescriptionSet& columns) override {
    Statement s = prepare(sql);
    // prepare leaves the reason in prepareError_.
    if (!s) throw Error("SQL", prepareError_);
    const int n = sqlite3_column_count(s.get());
    bool stepped = false;
    for (int c = 0; c < n; ++c) {
      const char* declared = sqlite3_column_decltype(s.get(), c);
      int32_t reported = 1;
      // Columns without a declared type get the default text size of 4000.
      std::size_t size = 4000;
      if (declared != nullptr) {
        const std::string upper = Upper(declared);
        reported = ReportedType(upper);
        size = DeclaredSize(upper);
      } else {
        // An expression has no declared type: the first row's value tells.
        if (!stepped) {
          stepped = true;
          // Steps once at most, for the first column that needs it, and the later expression
          // columns read the same row.
          const int rc = sqlite3_step(s.get());
          if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw SqlError(db_.get());
        }
        // After SQLITE_DONE the data count is 0, so on an empty result every expression column
        // reports 1.
        const int type = sqlite3_data_count(s.get()) > c ? sqlite3_column_type(s.get(), c) : SQLITE_NULL;
        reported = type == SQLITE_INTEGER ? 10 : type == SQLITE_FLOAT ? 15 : 1;
      }
      // Every column is fetched as text with its declared or default size, and only the reported
      // type differs.
      ColumnDescription column(CT_TEXT, size);
      column.SetName(sqlite3_column_name(s.get(), c) ? sqlite3_column_name(s.get(), c) : "");
      column.SetReportedType(reported);
      columns.Add(column);
    }
    // The reset sends the kept statement back before its first row for execute.
    if (stepped) sqlite3_reset(s.get());
    // Replaces any statement kept by an earlier describe.
    described_ = std::move(s);
    describedSql_ = sql;
  }

  int32_t execute(const std::string& sql, ResultSet& results) override {
    Statement s;
    // The described statement is reused only when execute receives the identical SQL text.
    if (described_ && describedSql_ == sql) {
      s = std::move(described_);
      sqlite3_reset(s.get());
    } else {
      s = prepare(sql);
    }
    // Any kept statement is dropped, so a second execute of the same SQL prepares it again.
    described_.reset();
    // Prepare failures, including a second statement, give 3 without an Error, and prepareError_
    // is not passed on.
    if (!s) return 3;
    results.GetRecordSet().Attach(
        std::make_shared<SqliteCursor>(db_, std::move(s), results.GetDescriptionSet(), batchSize_));
    return 0;
  }

 protected:
  ~SqliteJob() override { --Counters().jobsLive; }

 private:
  Statement prepare(const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK) {
      prepareError_ = sqlite3_errmsg(db_.get());
      return Statement();
    }
    Statement s(raw);
    // SQLite gives no statement for empty input or input with only comments or blanks.
    if (!s) {
      prepareError_ = "no statement to run";
      return Statement();
    }
    // One statement per job call: a second one would go unseen.
    for (const char* p = tail; p != nullptr && *p; ++p) {
      // Only blanks and semicolons may follow, so "SELECT 1;  " passes and "SELECT 1; SELECT 2"
      // fails.
      if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';') {
        prepareError_ = "more than one statement";
        return Statement();
      }
    }
    return s;
  }

  Database db_;
  std::size_t batchSize_;
  Statement described_;
  std::string describedSql_;
  std::string prepareError_;
};

class SqliteDriver : public DriverImpl {
 public:
  // The logon check runs only when EXPECT_USER is set. Then both USER and PASSWORD must equal the
  // expected texts exactly, with EXPECT_PASSWORD compared even when it is absent.
  IZqUnknown* createJob(const std::string& jobSpec, const JobPropertySet& properties) override {
    if (properties.HasProperty("EXPECT_USER")) {
      if (properties.GetStringProperty(PropertySet::USER) != properties.GetStringProperty("EXPECT_USER") ||
          properties.GetStringProperty(PropertySet::PASSWORD) != properties.GetStringProperty("EXPECT_PASSWORD")) {
        throw Error("Authentication", "login failed");
      }
    }
    sqlite3* raw = nullptr;
    // SQLITE_OPEN_NOMUTEX gives the connection no mutex of its own, so one connection must not be
    // used by two threads at once.
    const int rc = sqlite3_open_v2(jobSpec.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    // The handle is wrapped before rc is checked, because sqlite3_open_v2 can return a handle even
    // on failure, and that handle must still be closed.
    Database db(raw, [](sqlite3* d) { sqlite3_close_v2(d); });
    if (rc != SQLITE_OK) throw Error("Connection", raw ? sqlite3_errmsg(raw) : "cannot open the database");
    // The job takes its batch size from FETCH_SIZE at creation, and each of its cursors uses that
    // size.
    return new SqliteJob(std::move(db), FetchSize(properties));
  }
};

}  // namespace

std::shared_ptr<DriverImpl> MakeSqliteDriver() { return std::make_shared<SqliteDriver>(); }

}  // namespace csex
