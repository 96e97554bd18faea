// Queries with long IN lists and OR chains, as the library's listings send
// them for many documents at once, and the bound on the activity log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk_test_support.h"

namespace {

using sdk_test::Fixture;

constexpr int kDocuments = 40000;

// One folder with kDocuments objects named "doc-<n>" (folders: the cheapest
// kind to make); their ids in order.
struct ManyDocuments {
  ManyDocuments() {
    sdk::testing::RepositoryBuilder b;
    repo = b.repository();
    folder = b.folder("Many");
    ids.reserve(kDocuments);
    for (int i = 0; i < kDocuments; ++i) {
      ids.push_back(b.folder("doc-" + std::to_string(i), folder));
    }
  }
  sdk::RepositoryPtr repo;
  std::int32_t folder = 0;
  std::vector<std::int32_t> ids;
  sdk::Caller admin{sdk::ids::kAdministratorUser, 1};
};

std::vector<std::int32_t> IdsOf(const sdk::Collection& result) {
  std::vector<std::int32_t> out;
  for (const auto& item : result.items) out.push_back(item->id());
  return out;
}

TEST(LongListTest, AnInListOrAnOrChainOf40000IdsFindsEveryListedObject) {
  ManyDocuments m;
  // Every second id, one unknown id, and every name of the other half.
  std::string idList, orChain, nameList;
  std::vector<std::int32_t> expected;
  for (int i = 0; i < kDocuments; ++i) {
    if (i % 2 == 0) {
      idList += std::to_string(m.ids[i]) + ",";
      orChain += "SI_ID = " + std::to_string(m.ids[i]) + " OR ";
      expected.push_back(m.ids[i]);
    } else {
      nameList += "'DOC-" + std::to_string(i) + "',";  // names compare without regard to case
    }
  }
  idList += "999999999";
  orChain += "SI_ID = 999999999";
  nameList.pop_back();

  const std::string head = "select TOP 1000000 SI_ID from ci_infoobjects where ";
  EXPECT_EQ(IdsOf(*m.repo->query(head + "SI_ID IN (" + idList + ") ORDER BY SI_ID", m.admin)), expected);
  EXPECT_EQ(IdsOf(*m.repo->query(head + orChain + " ORDER BY SI_ID", m.admin)), expected);

  // A list on a property without an index is tested object by object.
  std::vector<std::int32_t> others;
  for (int i = 1; i < kDocuments; i += 2) others.push_back(m.ids[i]);
  EXPECT_EQ(IdsOf(*m.repo->query(head + "SI_NAME IN (" + nameList + ") ORDER BY SI_ID", m.admin)), others);
  EXPECT_EQ(IdsOf(*m.repo->query(head + "SI_PARENTID = " + std::to_string(m.folder) +
                                     " AND SI_NAME NOT IN (" + nameList + ") ORDER BY SI_ID",
                                 m.admin)),
            expected);
}

// Gathering equalities into one list must not change what a query finds:
// numbers against texts, letter case, SI_ANCESTOR, literals on the left and
// branches of other kinds between them.
TEST(LongListTest, OrChainsOfEqualitiesFindWhatTheirBranchesFind) {
  Fixture f;
  const sdk::Caller admin{sdk::ids::kAdministratorUser, 1};
  auto id = [&](const char* name) { return std::to_string(f.id.at(name)); };
  struct Row {
    std::string where;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"SI_NAME = 'q3 report' OR SI_NAME = 'DEEP'", {"Deep", "Q3 Report"}},
      {"SI_ID = '" + id("Sub") + "' OR " + id("Deep") + " = SI_ID", {"Sub", "Deep"}},
      {"SI_ID = " + id("Sub") + " OR SI_NAME LIKE 'Q3%' OR si_id = " + id("Deep"),
       {"Sub", "Deep", "Q3 Report"}},
      {"SI_ANCESTOR = " + id("Sub") + " OR SI_ANCESTOR = " + id("Other"),
       {"Deep", "O'Brien Notes", "Budget_2024", "budget 2023", "Jobs", "Job 7"}},
      {"SI_INSTANCE = 1 OR SI_INSTANCE = 2", {"Budget_2024"}},
      {"SI_NAME = 'Sub' OR SI_NAME = 'not there'", {"Sub"}},
      {"NOT (SI_PROGID = 'LumoraEnterprise.Folder' OR SI_PROGID = 'LumoraEnterprise.Program') AND "
       "SI_ANCESTOR = " +
           id("Reports"),
       {"Q3 Report", "O'Brien Notes", "Budget_2024"}},
  };
  for (const Row& row : rows) {
    const std::string text = "select SI_ID from ci_infoobjects where " + row.where + " ORDER BY SI_ID";
    SCOPED_TRACE(text);
    EXPECT_EQ(sdk_test::Titles(*f.repo->query(text, admin)), row.expected);
  }
}

TEST(ActivityLogTest, KeepsOnlyTheNewestRecordsWithinItsLimits) {
  sdk::ActivityLog log;
  log.setLimits({3, 1000});
  for (int i = 0; i < 10; ++i) {
    log.recordQuery("query " + std::to_string(i), 7);
    log.recordTokenLogon("token " + std::to_string(i), true);
    log.recordBatch("event " + std::to_string(i));
  }
  EXPECT_EQ(log.queryTexts(), (std::vector<std::string>{"query 7", "query 8", "query 9"}));
  EXPECT_EQ(log.tokensReceived(), (std::vector<std::string>{"token 7", "token 8", "token 9"}));
  EXPECT_EQ(log.batchEvents(), (std::vector<std::string>{"event 7", "event 8", "event 9"}));
  EXPECT_EQ(log.tokenLogons(), 10) << "counters are never dropped";

  // The text budget: long texts push out the oldest ones.
  log.setLimits({100, 1000});
  log.recordQuery(std::string(600, 'a'), 7);
  log.recordQuery(std::string(600, 'b'), 7);
  const auto texts = log.queryTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), std::string(600, 'b'));
  std::size_t kept = 0;
  for (const auto& t : texts) kept += t.size();
  for (const auto& t : log.tokensReceived()) kept += t.size();
  EXPECT_LE(kept, 1000u);
}

}  // namespace
