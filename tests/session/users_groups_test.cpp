// The administrators' group test through nested subgroups, and the user
// listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "session_test_support.h"

namespace {

using session_testing::ProcessScope;
using session_testing::TestRepository;

// The using-declarations make the inherited constructors and the non-public _isSupervisorSession
// callable from the tests.
struct GroupProbe : NXSession {
  using NXSession::NXSession;
  using NXSession::_isSupervisorSession;
  // The test on any session object (the supervisor is not a probe).
  static bool IsAdministrator(NXSession& session, zq_utf8string& err) {
    // The member pointer has type pointer-to-member of NXSession, so it can be applied to a plain
    // NXSession such as the supervisor, where naming the member through the base object would be
    // refused.
    return (session.*(&GroupProbe::_isSupervisorSession))(err);
  }
};

// Counts the repository queries that look up subgroups; each matching text adds 1 because the bool
// converts to 0 or 1.
int SubgroupQueries(const sdk::RepositoryPtr& repo) {
  int n = 0;
  for (const std::string& q : repo->activity().queryTexts()) n += q.find("where SI_ID in (") != std::string::npos;
  return n;
}

TEST(SupervisorTestTest, MembershipThroughSubgroupsAtAnyDepth) {
  struct Case {
    const char* name;
    // Adds what the case needs and returns the token of the user to test.
    std::function<std::string(TestRepository&)> arrange;
    bool administrator;
    int subgroupQueries;
  };
  // Expected counts: bob's chain needs 2 subgroup queries, a direct member needs none, and the
  // mutual Loop-A/Loop-B pair under Administrators needs 3, so the cycle still ends.
  const Case cases[] = {
      {"three levels down", [](TestRepository&) { return std::string("token-bob"); }, true, 2},
      {"a direct member needs no subgroup query",
       [](TestRepository& w) {
         w.builder.addMember(sdk::ids::kAdministratorsGroup, w.carol.user);
         return std::string("token-carol");
       },
       true, 0},
      {"no member", [](TestRepository&) { return std::string("token-alice"); }, false, 2},
      {"groups that contain each other are searched once each",
       [](TestRepository& w) {
         const int32_t a = w.builder.group("Loop-A");
         const int32_t b = w.builder.group("Loop-B", {}, {a});
         w.builder.addSubgroup(a, b);
         w.builder.addSubgroup(sdk::ids::kAdministratorsGroup, a);
         return std::string("token-alice");
       },
       false, 3},
      {"a user who may not see the group is no administrator",
       [](TestRepository& w) {
         // With this grant, the case expects the user to be no administrator and no subgroup query
         // to be made.
         w.builder.grant(w.alice.user, sdk::ids::kAdministratorsGroup, sdk::rights::kView, 2);
         return std::string("token-alice");
       },
       false, 0},
  };
  for (const Case& c : cases) {
    TestRepository world;
    ProcessScope process(false);
    // Arrange runs before the session logs on, so added members and groups exist by then.
    const std::string token = c.arrange(world);
    GroupProbe session(token.c_str(), false);
    // Activity is cleared after logon, so only the membership test's queries are counted.
    world.repo->activity().clear();
    lqtools::test::LogCapture capture;
    zq_utf8string err;
    EXPECT_EQ(session._isSupervisorSession(err), c.administrator) << c.name;
    EXPECT_EQ(SubgroupQueries(world.repo), c.subgroupQueries) << c.name;
    // Neither a yes nor a plain no may leave a log record.
    EXPECT_TRUE(capture.records().empty()) << c.name;
  }
}

TEST(SupervisorTestTest, TheSupervisorObjectAndFailures) {
  TestRepository world;
  ProcessScope process(false);
  zq_utf8string err;
  // GetSupervisorSession returns a plain NXSession, not a GroupProbe, hence the static helper.
  EXPECT_TRUE(GroupProbe::IsAdministrator(*NXSession::GetSupervisorSession(), err));
  GroupProbe invalid("no-such-token", false);
  EXPECT_FALSE(invalid._isSupervisorSession(err));

  GroupProbe bob("token-bob", false);
  // The rule is added after bob logged on and matches only subgroup queries, so only the
  // membership search can hit it.
  sdk::FaultRule rule;
  rule.operation = "ISInfoStore::Query";
  rule.textContains = "where SI_ID in (";
  world.repo->faults().add(rule);
  lqtools::test::LogCapture capture;
  EXPECT_FALSE(bob._isSupervisorSession(err));
  EXPECT_EQ(err, "Injected failure.");
  // The error text is the injector's description, and exactly one error record names the step and
  // the function.
  EXPECT_EQ(session_testing::Records(capture),
            (std::vector<std::string>{"E:query sub groups failed in _containUserInGroup. InfoSDK Error:Injected failure."}));
}

std::vector<std::string> Names(const std::vector<UserI>& users) {
  std::vector<std::string> names;
  for (const UserI& u : users) names.push_back(u.name.str());
  return names;
}

TEST(UserListTest, ListingsAndSearches) {
  TestRepository world;
  // Names holding a quote and LIKE wildcard characters are added to the repository next to the
  // standard users.
  world.builder.user("o'neil", "pw");
  world.builder.user("100%_sure", "pw");
  ProcessScope process(false);
  NXSession session("token-alice", false);
  const std::string base =
      "SELECT TOP 1000000 SI_NAME, SI_CUID, SI_ID, SI_PROGID FROM ci_systemobjects WHERE SI_PROGID = "
      "'LumoraEnterprise.User'";
  struct Case {
    const char* pattern;
    std::string query;
    std::vector<std::string> names;  // empty: every user
  };
  // An empty or "*" pattern adds no LIKE clause, and others are wrapped in '%...%' with each quote
  // doubled. The last row shows an attempt to close the literal staying one literal that matches
  // no user.
  const Case cases[] = {
      {"", base + " ORDER BY SI_NAME ASC", {}},
      {"*", base + " ORDER BY SI_NAME ASC", {}},
      {"li", base + " AND SI_NAME LIKE '%li%' ORDER BY SI_NAME ASC", {"alice"}},
      {"'n", base + " AND SI_NAME LIKE '%''n%' ORDER BY SI_NAME ASC", {"o'neil"}},
      {"x' OR SI_NAME LIKE '", base + " AND SI_NAME LIKE '%x'' OR SI_NAME LIKE ''%' ORDER BY SI_NAME ASC",
       {"<none>"}},
  };
  std::vector<UserI> all;
  zq_utf8string err;
  ASSERT_TRUE(session.GetAllUserList(all, err)) << err;
  const std::vector<std::string> allNames = Names(all);
  // The listing must be sorted without regard to case, comparing character by character with
  // tolower.
  EXPECT_TRUE(std::is_sorted(allNames.begin(), allNames.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return std::tolower(x) < std::tolower(y); });
  }));
  for (const char* name : {"alice", "bob", "carol", "o'neil"}) {
    EXPECT_NE(std::find(allNames.begin(), allNames.end(), name), allNames.end()) << name;
  }
  for (const Case& c : cases) {
    world.repo->activity().clear();
    std::vector<UserI> users;
    ASSERT_TRUE(session.SearchUsers(c.pattern, users, err)) << c.pattern << ": " << err;
    EXPECT_EQ(world.repo->activity().queryTexts(), std::vector<std::string>{c.query}) << c.pattern;
    if (c.names.empty()) {
      EXPECT_EQ(Names(users), allNames) << c.pattern;
    } else if (c.names[0] == "<none>") {
      EXPECT_TRUE(users.empty()) << c.pattern;
    } else {
      EXPECT_EQ(Names(users), c.names) << c.pattern;
    }
  }
  // The record of a user, appended after what the vector held.
  std::vector<UserI> users{UserI("kept", 7, "cuid", 1)};
  // SearchUsers appends to the vector and keeps the entry already in it.
  ASSERT_TRUE(session.SearchUsers("alic", users, err));
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].name, "kept");
  EXPECT_EQ(users[1].name, "alice");
  EXPECT_EQ(users[1].reserved, 0);
  EXPECT_EQ(users[1].id, world.alice.user);
  EXPECT_EQ(users[1].cuid.str(), world.repo->cuidOf(world.alice.user));
}

TEST(UserListTest, AFailureKeepsWhatWasAppended) {
  TestRepository world;
  ProcessScope process(false);
  NXSession session("token-alice", false);
  sdk::FaultRule rule;
  rule.operation = "ISInfoObject::get_CUID";
  // With skip 1 the first CUID read passes and the second fails, so exactly one user has been
  // appended when the listing fails.
  rule.skip = 1;
  world.repo->faults().add(rule);
  lqtools::test::LogCapture capture;
  std::vector<UserI> users;
  zq_utf8string err;
  EXPECT_FALSE(session.GetAllUserList(users, err));
  EXPECT_EQ(users.size(), 1u);
  EXPECT_EQ(err, "Injected failure.");
  EXPECT_EQ(session_testing::Records(capture),
            (std::vector<std::string>{
                "E:get user name from user info object failed in _getUserList. InfoSDK Error:Injected failure."}));
  // An invalid session fails with the fixed invalid-session text.
  NXSession invalid("no-such-token", false);
  EXPECT_FALSE(invalid.GetAllUserList(users, err));
  EXPECT_EQ(err, "Invalid enterprise session.");
}

}  // namespace
