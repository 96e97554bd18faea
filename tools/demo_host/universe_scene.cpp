/*
 * On the 32-bit line, builds a SQLite sample database in a fresh temporary folder and registers a
 * universe that describes it. Then, through a session from the logon token, it lists the
 * universe's objects, builds a query with a country prompt, turns the query into SQL and runs that
 * SQL over the universe's connection. RunUniverseScene sets things up in order: server
 * directories, database, universe, then the universe cache and the result-set job factory, all
 * before the session. After the session ends it tears them down again. On the 64-bit line only a
 * note is printed.
 */
#include "universe_scene.h"

#include <cstdio>

#ifdef TESSARAN_LINE32

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "cube_table.h"
#include "lqtools/paths.h"
#include "rjlib/rjlib.h"
#include "scene_outcome.h"
#include "tessaran/cs_result_set.h"
#include "tessaran/nxsession.h"
#include "tessaran/rj_proxy.h"
#include "zqdeploy/zqdeploy.h"

namespace demo {
namespace {

constexpr char kCuid[] = "DemoSalesUniverse";

// The sample database, built from its SQL text in `path`.
bool BuildDatabase(const std::string& path) {
  std::ifstream in(TESSARAN_DEMO_UNIVERSE_SQL);
  std::stringstream sql;
  sql << in.rdbuf();
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  // Every statement in the file runs in one sqlite3_exec call; any failing statement makes the
  // whole build fail.
  const bool ok = sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Builds one leaf object of a class from one SELECT expression over one table; callers set
// aggregation and format afterwards where needed.
rjlib::UniverseObject Item(uint32_t id, const char* name, RJ_ItemType kind, RJ_ObjectType type, const char* select,
                           const char* table) {
  rjlib::UniverseObject o;
  o.id = id;
  o.name = name;
  o.kind = kind;
  o.type = type;
  o.select = select;
  o.tables = {table};
  return o;
}

// The universe the platform would publish for the sample database.
void RegisterUniverse(const std::string& databasePath) {
  rjlib::UniverseDefinition u;
  u.cuid = kCuid;
  rjlib::UniverseObject customers, products, sales;
  // These ids are the ones Scene's query asks for: 2 is Country, 11 Product, 21 Amount and 23
  // Quantity. The classes take 1, 10 and 20, and their children follow them.
  customers.id = 1;
  customers.name = "Customers";
  customers.kind = RJ_CLASS;
  customers.type = RJ_NONE;
  customers.children = {Item(2, "Country", RJ_DIMENSION, RJ_CHARACTER, "customer.country", "customer"),
                        Item(3, "Customer", RJ_DETAIL, RJ_CHARACTER, "customer.name", "customer")};
  products.id = 10;
  products.name = "Products";
  products.kind = RJ_CLASS;
  products.type = RJ_NONE;
  products.children = {Item(11, "Product", RJ_DIMENSION, RJ_CHARACTER, "product.name", "product"),
                       Item(12, "Category", RJ_DIMENSION, RJ_CHARACTER, "product.category", "product")};
  sales.id = 20;
  sales.name = "Sales";
  sales.kind = RJ_CLASS;
  sales.type = RJ_NONE;
  auto amount = Item(21, "Amount", RJ_MEASURE, RJ_NUMERIC, "SUM(sales.amount)", "sales");
  amount.aggregation = RJ_AGG_SUM;
  amount.format = "_NF~&1~&~&~&~&~&~&~&#,##0.00~&~&~&~&~&~&~&NF_";
  auto soldOn = Item(22, "Sold on", RJ_DIMENSION, RJ_DATE, "sales.sold_on", "sales");
  soldOn.format = "_NF~&5~&~&~&~&~&~&~&dd/MM/yyyy~&~&~&~&~&~&~&NF_";
  sales.children = {amount, soldOn, Item(23, "Quantity", RJ_MEASURE, RJ_NUMERIC, "SUM(sales.quantity)", "sales")};
  // Quantity is the last child, so back() reaches it to give it a SUM aggregation like Amount's.
  sales.children.back().aggregation = RJ_AGG_SUM;
  u.roots = {customers, products, sales};
  // The joins link sales to customer and to product, the tables that the query's dimensions come
  // from.
  u.joins = {{"sales", "customer", "sales.customer_id = customer.id"},
             {"sales", "product", "sales.product_id = product.id"}};
  // The database path and the FETCH_SIZE option are stored encoded with the mode that the deploy
  // configuration reports, not as plain text.
  const uint32_t mode = Deploy::Crypto::configuration::Mode();
  u.connection = {"3", "SQLite", Deploy::Crypto::testing::EncodeField(databasePath, mode),
                  Deploy::Crypto::testing::EncodeField("FETCH_SIZE=2", mode), "", "", ""};
  rjlib::RegisterUniverse(u);
}

void Scene(NXSession& session, const Universe& universe) {
  RJProxy proxy(&session);
  zq_utf8string a, b, err;
  std::vector<UnvItem*> items;
  // The description starts from classes; the items are printed and then handed back through
  // ReleaseItems.
  if (proxy.GetUnvDesc(universe, RJ_CLASS, items, a, b, err) != 0) {
    demo::Failed("universe objects: FAILED (%s)\n", err.c_str());
    return;
  }
  std::printf("\nobjects of universe \"%s\":\n", universe.name.c_str());
  for (const UnvItem* item : items) {
    zq_utf8string kind, type;
    UnvItem::getItemTypeAsString(item->getItemType(), kind);
    UnvItem::getDataTypeAsString(item->getObjectType(), type);
    std::printf("  #%-3u %-10s %-7s %-6s in #%-3u %s%s\n", item->getId(), item->getName().c_str(), kind.c_str(),
                type.c_str(), item->getParentId(), item->getFormat().c_str(), item->getDateFormat().c_str());
  }
  proxy.ReleaseItems(items);

  vemt_auto_ptr<RJ_Query> query;
  if (proxy.NewQuery(universe, query, err) != 0) {
    demo::Failed("new query: FAILED (%s)\n", err.c_str());
    return;
  }
  // The result objects are Country, Product, Amount and Quantity, by the ids that RegisterUniverse
  // gave them.
  for (uint32_t id : {2u, 11u, 21u, 23u}) query->request()->addResultObject(id);
  RJ_Condition* byCountry = nullptr;
  // The condition is filled in only when AddRootAndCond hands one back; without it the query has
  // no country filter and the prompt answer goes unused.
  if (RJProxy::AddRootAndCond(*query->request(), byCountry, a)) {
    byCountry->setObject(2);
    byCountry->setOperator("IN");
    byCountry->setPrompt(u"Countries", RJ_PROMPT_CHARACTER, true);
  }
  UnvPromptValues answers;
  // The answer carries two values separated by ';', one of them with non-ASCII UTF-8 bytes, so
  // that a multi-value answer goes through to the SQL.
  answers["Countries"] = "France;C\xc3\xb4te d'Ivoire";
  zq_utf8string sql;
  bool missing = false;
  std::vector<zq_utf8string> prompts;
  if (proxy.ViewSQL(query, answers, sql, missing, prompts, err, false) != 0) {
    demo::Failed("SQL: FAILED (%s)\n", err.c_str());
    return;
  }
  std::printf("\nprompt \"Countries\" answered with \"%s\"; SQL:\n  %s\n", answers["Countries"].c_str(), sql.c_str());

  UnvConnection connection;
  if (proxy.GetUniverseConnection(&session, universe, connection, err) != 0) {
    demo::Failed("connection: FAILED (%s)\n", err.c_str());
    return;
  }
  // Sorting by the first two result columns keeps the printed rows in a fixed order.
  CSResultSet rows(connection, sql + " ORDER BY 1, 2");
  if (rows.GetStatus() != CS_EXECUTED) {
    rows.GetStatusError("", err);
    demo::Failed("rows: FAILED (%s)\n", err.c_str());
    return;
  }
  std::printf("\nrows from %s driver %s:\n", connection.factoryName.c_str(), connection.factoryVariant.c_str());
  while (rows.Next()) {
    std::printf(" ");
    // Exactly four columns are read, matching the four result objects; each value is padded to 14
    // characters, and a null shows as (null).
    for (unsigned short c = 0; c < 4; ++c) {
      zq_utf8string value;
      bool isNull = false;
      rows.GetFieldValue(c, value, isNull, err, true);
      std::printf(" | %s", demo::Padded(isNull ? std::string("(null)") : value.str(), 14).c_str());
    }
    std::printf(" |\n");
  }
}

}  // namespace

void RunUniverseScene(const std::string& logonToken) {
  // Everything the scene writes lives in a folder of its own, in the
  // temporary folder ($TMPDIR, else /tmp).
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  std::string pattern = (folder / "tessaran-demo-XXXXXX").string();
  // The error from temp_directory_path is checked before mkdtemp is tried; on failure the message
  // shows the pattern as it was built.
  if (error || mkdtemp(&pattern[0]) == nullptr) {
    demo::Failed("scene folder in %s: FAILED\n", pattern.c_str());
    return;
  }
  const std::string root = pattern;
  // The server and server-temp directories point into the scene's folder, so removing that folder
  // at the end removes what the scene wrote.
  setenv("TESSARAN_SERVER_DIR", (root + "/server").c_str(), 1);
  setenv("TESSARAN_SERVER_TEMP_DIR", (root + "/srvtmp").c_str(), 1);
  const std::string databasePath = root + "/sales.db";
  if (!BuildDatabase(databasePath)) {
    demo::Failed("sample database: FAILED\n");
    return;
  }
  RegisterUniverse(databasePath);

  // The universe cache and the result-set job factory are set up before the session runs its
  // queries, and the cache is released only after the session's block closes.
  RJProxy::InitializeUniverseCache(QUASTEL_NS::SWCharString(u"demo-cache"));
  CSResultSet::InitializeJobFactory();
  {
    NXSession session(logonToken.c_str(), true);
    // The universe is named by the CUID registered above; the other constructor arguments are left
    // empty or zero.
    Scene(session, Universe(kCuid, "Sales", "", 0, "", 0));
  }
  RJProxy::UninitializeUniverseCache();
  // The registered universe is removed after the cache is released, and then the whole folder with
  // the database and server directories goes.
  rjlib::RemoveUniverse(kCuid);
  zq_utf8string err;
  PX_FILE_HELPER::RemoveDir(root, err);
}

}  // namespace demo

#else  // the 64-bit line has no universe query

namespace demo {
// The 64-bit line keeps the same entry point, so main calls it unchanged.
void RunUniverseScene(const std::string&) {
  std::printf("\n(universe queries are part of the 32-bit line: TESSARAN_DEMO_LINE=32 bash scripts/demo.sh)\n");
}
}  // namespace demo

#endif
