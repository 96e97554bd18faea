// Rights: the filtering of query results by the session user's view right,
// the answers of ISRightsAdmin, and the security-cache batch.
#include <gtest/gtest.h>

#include "sdk_test_support.h"

namespace {

using sdk_test::Fixture;

// Each query runs as the given user with a Caller whose second field is 7, and returns titles in
// result order.
class RightsTest : public ::testing::Test {
 protected:
  std::vector<std::string> visibleTo(std::int32_t user, const std::string& where) {
    return sdk_test::Titles(
        *f.repo->query("select SI_ID from ci_infoobjects where " + where, sdk::Caller{user, 7}));
  }
  // Builds an ancestor condition that selects every descendant of the named fixture folder,
  // excluding the folder itself; for Reports the query tests show five.
  std::string under(const char* folder) { return "SI_ANCESTOR = " + std::to_string(f.id.at(folder)); }

  Fixture f;
};

TEST_F(RightsTest, AViewRightRefusedOnAFolderHidesItsWholeSubtree) {
  // The view entry on Sub hides Sub, Deep, O'Brien Notes and Budget_2024 from carol, leaving only
  // Q3 Report. Other users keep all five.
  f.repo->setRight(f.carol.user, f.id.at("Sub"), sdk::rights::kView, 2);
  EXPECT_EQ(visibleTo(f.carol.user, under("Reports")), (std::vector<std::string>{"Q3 Report"}));
  EXPECT_EQ(visibleTo(f.alice.user, under("Reports")).size(), 5u);
  EXPECT_EQ(visibleTo(sdk::ids::kAdministratorUser, under("Reports")).size(), 5u);
}

TEST_F(RightsTest, GroupRightsReachMembersOfSubgroupsAndTheUsersOwnEntryWins) {
  // Sales is a subgroup of Analysts, so alice (in Sales) is an analyst too.
  f.repo->setRight(f.id.at("Analysts"), f.id.at("Reports"), sdk::rights::kView, 2);
  // The entry on Analysts reaches alice through Sales, and also reaches carol, while bob keeps all
  // five.
  EXPECT_TRUE(visibleTo(f.alice.user, under("Reports")).empty());
  EXPECT_TRUE(visibleTo(f.carol.user, under("Reports")).empty());
  EXPECT_EQ(visibleTo(f.bob.user, under("Reports")).size(), 5u);
  // alice's own entry on Sub brings back Sub's subtree for her alone. Q3 Report, reached only
  // through the group's entry on Reports, stays hidden.
  f.repo->setRight(f.alice.user, f.id.at("Sub"), sdk::rights::kView, 1);
  EXPECT_EQ(visibleTo(f.alice.user, under("Reports")),
            (std::vector<std::string>{"Sub", "Deep", "O'Brien Notes", "Budget_2024"}));
  // Group membership is followed through subgroups and includes the Everyone group.
  EXPECT_EQ(f.repo->groupsOf(f.alice.user),
            (std::set<std::int32_t>{sdk::ids::kEveryoneGroup, f.id.at("Sales"), f.id.at("Analysts")}));
}

TEST_F(RightsTest, AnAdministratorGroupMemberSeesEverythingAndOwnersSeeTheirObjects) {
  sdk::testing::RepositoryBuilder b(f.repo);
  sdk::testing::ObjectSpec own;
  own.progId = "LumoraEnterprise.Txt";
  own.title = "Mine";
  own.parentId = f.id.at("Reports");
  own.ownerId = f.bob.user;
  b.add(own);
  // Even with view refused by default, bob sees the object he owns. Once he joins Administrators
  // he sees all six, the original five plus Mine.
  f.repo->setDefaultRight(sdk::rights::kView, 2);  // nothing is visible unless granted
  EXPECT_EQ(visibleTo(f.bob.user, under("Reports")), std::vector<std::string>{"Mine"});
  b.addMember(sdk::ids::kAdministratorsGroup, f.bob.user);
  EXPECT_EQ(visibleTo(f.bob.user, under("Reports")).size(), 6u);
}

class RightsServiceTest : public RightsTest {
 protected:
  // Fatal ASSERTs cannot be used in a constructor, so the RightsAdmin lookup is checked with
  // EXPECT.
  RightsServiceTest() : use_(f.repo) {
    session = sdk_test::LogOn(u"alice", u"alice-pw");
    EXPECT_EQ(session->get_RightsAdmin(&rights), S_OK);
  }
  // Sends principal and object as "#<id>" texts and returns whatever QueryRight left in answer.
  // The preset 2 comes back unchanged whenever no entry decides.
  LONG ask(LONG right, std::int32_t user, std::int32_t object, HRESULT expected = S_OK) {
    LONG answer = 2;
    const std::string principal = "#" + std::to_string(user);
    const std::string target = "#" + std::to_string(object);
    EXPECT_EQ(rights->QueryRight(right, CComBSTR(principal.c_str()), CComBSTR(target.c_str()),
                                 CComBSTR(u"LumoraEnterprise.Folder"), 31, &answer),
              expected);
    return answer;
  }

  sdk::testing::ScopedRepository use_;
  CComPtr<ISEnterpriseSession> session;
  CComPtr<ISRightsAdmin> rights;
};

TEST_F(RightsServiceTest, AnswersComeFromTheNearestEntryOrLeaveThePreset) {
  f.repo->setRight(f.alice.user, f.id.at("Reports"), 6, 1);
  f.repo->setRight(f.id.at("Sales"), f.id.at("Sub"), 6, -1);
  // Q3 Report takes alice's entry on Reports. For Deep, the Sales entry on Sub is nearer than her
  // own on Reports, so -1 wins.
  EXPECT_EQ(ask(6, f.alice.user, f.id.at("Q3 Report")), 1);  // inherited from Reports
  EXPECT_EQ(ask(6, f.alice.user, f.id.at("Deep")), -1);      // the group's entry on Sub is nearer
  EXPECT_EQ(ask(6, f.bob.user, f.id.at("Other")), 2);        // nothing decides: the preset stays
  EXPECT_EQ(ask(6, sdk::ids::kAdministratorUser, f.id.at("Other")), 1);
  EXPECT_EQ(ask(sdk::rights::kView, f.bob.user, f.id.at("Other")), 1);  // the view right's default
}

TEST_F(RightsServiceTest, TheOwnerFormAnswersOnlyForTheOwner) {
  // The owner form answers only for the object's owner. bob's plain entry on alice's favorites
  // leaves the preset 2, and only an entry set with the owner form itself answers for him.
  const LONG ownerView = sdk::rights::kOwnerForm | 6;
  f.repo->setRight(f.alice.user, f.alice.favorites, 6, 1);
  f.repo->setRight(f.bob.user, f.alice.favorites, 6, 1);
  EXPECT_EQ(ask(ownerView, f.alice.user, f.alice.favorites), 1);
  EXPECT_EQ(ask(ownerView, f.bob.user, f.alice.favorites), 2);
  f.repo->setRight(f.bob.user, f.alice.favorites, ownerView, 1);
  EXPECT_EQ(ask(ownerView, f.bob.user, f.alice.favorites), 1);
}

TEST_F(RightsServiceTest, MalformedTextsAndUnknownObjectsFail) {
  LONG answer = 2;
  // A principal without '#' and an object whose text after '#' is not a number are both refused
  // with E_INVALIDARG.
  EXPECT_EQ(rights->QueryRight(3, CComBSTR(u"12"), CComBSTR(u"#23"), CComBSTR(u"x"), 31, &answer),
            E_INVALIDARG);
  EXPECT_EQ(rights->QueryRight(3, CComBSTR(u"#12"), CComBSTR(u"#abc"), CComBSTR(u"x"), 31, &answer),
            E_INVALIDARG);
  // An unknown object id fails with SDK_E_NOT_FOUND, leaves answer at its preset and sets error
  // text.
  EXPECT_EQ(ask(3, f.alice.user, 999999, SDK_E_NOT_FOUND), 2);
  EXPECT_FALSE(sdk_test::TakeErrorText().empty());
}

TEST_F(RightsServiceTest, TheBatchRecordsItsCallsAndChecksCookies) {
  CComPtr<ISCacheControllerAdmin> cache;
  ASSERT_EQ(session->get_CacheControllerAdmin(&cache), S_OK);
  CComPtr<ISBatch> batch;
  ASSERT_EQ(cache->get_Batch(&batch), S_OK);
  LONG cookie = 0;
  // Begin hands out the cookie that Commit must match. After Commit the cookie is spent, so
  // Rollback with it is refused.
  ASSERT_EQ(batch->Begin(&cookie), S_OK);
  CComPtr<ISRightsBatch> prepare;
  // The cache controller object itself also offers ISRightsBatch.
  ASSERT_EQ(cache.QueryInterface(&prepare), S_OK);
  EXPECT_EQ(prepare->Prepare(), S_OK);
  EXPECT_EQ(cache->CacheRight(63, CComBSTR(u"#100"), CComBSTR(u"#23"), CComBSTR(u"LumoraEnterprise.Folder")),
            S_OK);
  EXPECT_EQ(batch->Commit(cookie), S_OK);
  EXPECT_EQ(batch->Rollback(cookie), E_INVALIDARG);
  const std::string c = std::to_string(cookie);
  // The activity log records each call, in order, with the cookie and the arguments of CacheRight.
  EXPECT_EQ(f.repo->activity().batchEvents(),
            (std::vector<std::string>{"begin " + c, "prepare", "register 63 #100 #23 LumoraEnterprise.Folder",
                                      "commit " + c}));
}

}  // namespace
