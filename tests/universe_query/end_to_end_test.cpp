// The whole road on the 32-bit line: a universe's objects, a query with a
// prompt, its SQL, the universe's connection, and the rows from SQLite,
// compared with the same SQL run directly.
#include <gtest/gtest.h>

#include "lqtools/log.h"
#include "tessaran/cs_result_set.h"
#include "universe_fixture.h"

namespace {

using namespace universe_testing;

using EndToEndTest = UniverseTest;

TEST_F(EndToEndTest, UniverseQueryPromptSqlConnectionRows) {
  lqtools::test::LogCapture capture;
  RJProxy proxy(session.get());
  std::vector<UnvItem*> items;
  zq_utf8string a, b, err;
  ASSERT_EQ(proxy.GetUnvDesc(universe(), RJ_CLASS, items, a, b, err), 0) << err;
  EXPECT_FALSE(items.empty());
  proxy.ReleaseItems(items);

  vemt_auto_ptr<RJ_Query> query;
  ASSERT_EQ(proxy.NewQuery(universe(), query, err), 0) << err;
  for (uint32_t id : {kCountry, kProductName, kAmount, kQuantity}) query->request()->addResultObject(id);
  RJ_Condition* byCountry = nullptr;
  ASSERT_TRUE(RJProxy::AddRootAndCond(*query->request(), byCountry, a));
  byCountry->setObject(kCountry);
  byCountry->setOperator("IN");
  byCountry->setPrompt(u"Countries", RJ_PROMPT_CHARACTER, true);

  UnvPromptValues values;
  values["Countries"] = "France;C\xc3\xb4te d'Ivoire";
  zq_utf8string sql;
  bool missing = true;
  std::vector<zq_utf8string> names;
  ASSERT_EQ(proxy.ViewSQL(query, values, sql, missing, names, err, false), 0) << err;
  const std::string ordered = sql.str() + " ORDER BY 1, 2";

  UnvConnection connection;
  ASSERT_EQ(proxy.GetUniverseConnection(session.get(), universe(), connection, err), 0) << err;
  EXPECT_EQ(connection.jobSpec, databasePath);

  CSResultSet rs(connection, ordered);
  ASSERT_EQ(rs.GetStatus(), CS_EXECUTED);
  std::vector<std::vector<std::string>> rows;
  while (rs.Next()) {
    std::vector<std::string> row;
    for (unsigned short c = 0; c < 4; ++c) {
      zq_utf8string v;
      bool isNull = false;
      EXPECT_EQ(rs.GetFieldValue(c, v, isNull, err, true), 0) << err;
      row.push_back(isNull ? "NULL" : v.str());
    }
    rows.push_back(row);
  }
  const auto direct = RunDirectly(databasePath, ordered);
  EXPECT_EQ(rows, direct);
  ASSERT_EQ(rows.size(), 4u);  // France: Salt, Tea; Côte d'Ivoire: Salt, Tea
  EXPECT_EQ(rows[0][0], "C\xc3\xb4te d'Ivoire");
  EXPECT_EQ(rows[1][2], "3000000000");
  EXPECT_EQ(rows[3][2], "1234567.5");

  // The user's database logon was used (the connection asks for it) and
  // never written to the log.
  EXPECT_EQ(connection.dbPassword, "tiger");
  for (const auto& r : capture.records()) {
    EXPECT_EQ(r.caption.find("tiger"), std::string::npos) << r.caption;
    EXPECT_EQ(r.text.find("tiger"), std::string::npos) << r.text;
    EXPECT_EQ(r.text.find("scott"), std::string::npos) << r.text;
  }
}

}  // namespace
