/*
 * Builds a small SQLite sales database in a fresh folder under /tmp, registers a universe over it,
 * and logs a test user on, so that tests can query the universe. The constructor must redirect the
 * server and temporary folders before anything uses them, and must create and register the
 * database before the session opens. The destructor undoes these steps in reverse order and
 * deletes the folder. SalesUniverse can be called again through reshape, so tests can re-register
 * a changed copy. RunDirectly queries the same file without the universe and gives the reference
 * rows.
 */
#include "universe_fixture.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>

#include "lqtools/paths.h"
#include "quastelw/swcharstring.h"
#include "rendohelper/temporary_files.h"
#include "universe_query/session_temp_dir.h"
#include "zqdeploy/zqdeploy.h"

namespace universe_testing {
namespace {

// The script runs in one sqlite3_exec call. The rows hold edge values: a NULL amount, a NULL
// quantity and cost, a NULL date, an amount above 2^31, a leap day, and a name with a doubled
// quote and a non-ASCII letter. The orphan table has no join to any other table.
const char kDatabase[] =
    "CREATE TABLE customer (id INTEGER PRIMARY KEY, name VARCHAR(40), country VARCHAR(40));"
    "CREATE TABLE product (id INTEGER PRIMARY KEY, name VARCHAR(40));"
    "CREATE TABLE sales (id INTEGER PRIMARY KEY, customer_id INTEGER, product_id INTEGER, amount DOUBLE,"
    "  quantity INTEGER, sold_on DATE, cost DOUBLE);"
    "CREATE TABLE orphan (x INTEGER);"
    "INSERT INTO customer VALUES (1, 'Ada', 'France'), (2, 'Bo', 'Côte d''Ivoire'), (3, 'Cy', 'Peru');"
    "INSERT INTO product VALUES (1, 'Tea'), (2, 'Salt');"
    "INSERT INTO sales VALUES (1, 1, 1, 1234567.5, 3, '2024-01-02', 1.0), (2, 1, 2, 0.1, NULL, '2024-02-29', NULL),"
    "  (3, 2, 1, 3000000000, 7, NULL, 2.0), (4, 3, 2, NULL, 1, '2023-12-31', 3.0), (5, 2, 2, 12, 2, '2024-03-01', 1.5);";

// The description is "The " plus the name, for example "The Amount". `tables` lists the tables
// that `select` reads.
rjlib::UniverseObject Object(uint32_t id, const char* name, RJ_ItemType kind, RJ_ObjectType type,
                             const char* select, std::vector<std::string> tables) {
  rjlib::UniverseObject o;
  o.id = id;
  o.name = name;
  o.description = std::string("The ") + name;
  o.kind = kind;
  o.type = type;
  o.select = select;
  o.tables = std::move(tables);
  return o;
}

// A class has no select and no data type. Its children keep the order they are given in.
rjlib::UniverseObject Class(uint32_t id, const char* name, std::vector<rjlib::UniverseObject> children) {
  rjlib::UniverseObject c;
  c.id = id;
  c.name = name;
  c.kind = RJ_CLASS;
  c.type = RJ_NONE;
  c.children = std::move(children);
  return c;
}

}  // namespace

// `mode` is passed to both EncodeField calls, so the path and the parameter string are encoded in
// the same way. The fixture passes the mode it read from the process configuration.
rjlib::UniverseDefinition SalesUniverse(const std::string& databasePath, uint32_t mode) {
  rjlib::UniverseDefinition u;
  u.cuid = kCuid;
  auto amount = Object(kAmount, "Amount", RJ_MEASURE, RJ_NUMERIC, "SUM(sales.amount)", {"sales"});
  amount.aggregation = RJ_AGG_SUM;
  amount.format = "_NF~&1~&~&~&~&~&~&~&#,##0.00~&~&~&~&~&~&~&NF_";
  auto soldOn = Object(kSoldOn, "Sold on", RJ_DIMENSION, RJ_DATE, "sales.sold_on", {"sales"});
  soldOn.format = "_NF~&5~&~&~&~&~&~&~&dd/MM/yyyy~&~&~&~&~&~&~&NF_";
  // Cost is only reachable inside a class marked hidden, which is nested in Sales.
  auto internal = Class(kInternal, "Internal", {Object(kCost, "Cost", RJ_MEASURE, RJ_NUMERIC, "sales.cost", {"sales"})});
  internal.hidden = true;
  // This condition has an empty select. It filters only through its where clause, which holds a
  // prompt.
  auto big = Object(kBigSales, "Big sales", RJ_CONDITION, RJ_NONE, "", {"sales"});
  big.where = "sales.amount > @Prompt('Minimum','N',mono)";
  u.roots = {
      Class(kCustomers, "Customers",
            {Object(kCountry, "Country", RJ_DIMENSION, RJ_CHARACTER, "customer.country", {"customer"}),
             Object(kCustomerName, "Customer", RJ_DETAIL, RJ_CHARACTER, "customer.name", {"customer"})}),
      Class(kSales, "Sales",
            {amount, soldOn, Object(kQuantity, "Quantity", RJ_MEASURE, RJ_NUMERIC, "sales.quantity", {"sales"}),
             internal, big}),
      Class(kProducts, "Products",
            {Object(kProductName, "Product", RJ_DIMENSION, RJ_CHARACTER, "product.name", {"product"}),
             Object(kOrphan, "Orphan", RJ_DIMENSION, RJ_NUMERIC, "orphan.x", {"orphan"})}),
  };
  // Only two joins exist, both from sales, so orphan.x cannot be combined with any other object.
  u.joins = {{"sales", "customer", "sales.customer_id = customer.id"},
             {"sales", "product", "sales.product_id = product.id"}};
  u.connection = {"3", "SQLite", Deploy::Crypto::testing::EncodeField(databasePath, mode),
                  Deploy::Crypto::testing::EncodeField("FETCH_SIZE=2;AUTHENTICATION_MODE=1", mode), "", "", ""};
  return u;
}

// Each SQLITE_ROW step adds one row, and the loop stops at the first other result. A statement
// that fails to prepare gives no rows. Finalize and close accept the null handles left behind in
// that case.
std::vector<std::vector<std::string>> RunDirectly(const std::string& databasePath, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  std::vector<std::vector<std::string>> rows;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        if (sqlite3_column_type(s, c) == SQLITE_FLOAT) {
          // Reals in their exact shortest form, integral ones without a fraction.
          const double v = sqlite3_column_double(s, c);
          // 3000000000.0 becomes "3000000000" and 1234567.5 goes to to_chars. The 2^53 bound keeps
          // the cast to long long exact.
          if (std::trunc(v) == v && std::fabs(v) <= 9007199254740992.0) {
            row.push_back(std::to_string(static_cast<long long>(v)));
          } else {
            char buffer[32];
            // to_chars without a format writes the shortest text that reads back to the same
            // double, for example "0.1". Any double fits in 32 bytes.
            row.emplace_back(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
          }
          continue;
        }
        const auto* t = sqlite3_column_text(s, c);
        // Integers come back as their decimal text. SQL NULL gives a null pointer, which becomes
        // "NULL".
        row.push_back(t ? reinterpret_cast<const char*>(t) : "NULL");
      }
      rows.push_back(row);
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

UniverseTest::UniverseTest() : mode(Deploy::Crypto::configuration::Mode()) {
  char pattern[] = "/tmp/tessaran-unv-XXXXXX";
  // mkdtemp fills in the X's of `pattern` in place, so each test gets its own root folder.
  root = mkdtemp(pattern);
  lqtools::test::SetServerDir(root + "/server");
  RENDO_NS::TemporaryFiles::test::SetServerTempDirectory(
      QUASTEL_NS::SWCharString::fromUTF8String(zq_utf8string(root + "/srvtmp")));
  session_temp_dir_test::Forget();
  databasePath = root + "/sales.db";
  sqlite3* db = nullptr;
  sqlite3_open(databasePath.c_str(), &db);
  sqlite3_exec(db, kDatabase, nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // The universe is registered before the session opens, with the same path and mode that reshape
  // uses later.
  rjlib::RegisterUniverse(SalesUniverse(databasePath, mode));

  session_testing::UseTestKey();
  sdk::testing::UserSpec spec;
  spec.name = "dana";
  spec.password = "dana-pw";
  spec.locale = spec.viewingLocale = 1033;
  spec.attributes["DBUSER"] = "scott";
  spec.secretAttributes["DBPASS"] = "tiger";
  // The token is bound to the user just built. The NXSession below logs on with this token.
  world.builder.registerToken("TESTCMS@token-dana", world.builder.user(spec).user);
  // The process scope is created before the universe cache, and the session last. The destructor
  // releases them in reverse order.
  process = std::make_unique<session_testing::ProcessScope>(false);
  RJProxy::InitializeUniverseCache(QUASTEL_NS::SWCharString(u"unvcache"));
  session = std::make_unique<NXSession>("TESTCMS@token-dana", false);
}

UniverseTest::~UniverseTest() {
  // The session goes first, while the cache and the process scope it may use still exist.
  session.reset();
  RJProxy::UninitializeUniverseCache();
  process.reset();
  rjlib::RemoveUniverse(kCuid);
  RENDO_NS::TemporaryFiles::test::SetServerTempDirectory(QUASTEL_NS::SWCharString());
  lqtools::test::SetServerDir("");
  zq_utf8string err;
  // Deletes the root folder with the database, the server folder and the temporary folder.
  PX_FILE_HELPER::RemoveDir(root, err);
}

}  // namespace universe_testing
