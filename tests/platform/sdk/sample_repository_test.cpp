// The sample repository description the demo host loads.
#include <gtest/gtest.h>

#include "sdk_test_support.h"

namespace {

// Knows only alice's password and returns nullopt for every other name, so bob's logon with an
// empty password must fail.
sdk::PasswordSource Passwords() {
  return [](const std::string& user) -> std::optional<std::string> {
    if (user == "alice") return std::string("alice-pw");
    return std::nullopt;
  };
}

TEST(SampleRepositoryTest, TheSampleLoadsAndAnswersTheLibrarysQueries) {
  // A logon must match both a password and the repository's CMS name: alice's right password fails
  // against "other-cms".
  sdk::RepositoryPtr repo = sdk::LoadRepositoryFile(SDK_SAMPLE_REPOSITORY, Passwords());
  sdk::testing::ScopedRepository use(repo);
  auto session = sdk_test::LogOn(u"alice", u"alice-pw", u"demo-cms");
  ASSERT_TRUE(session);
  EXPECT_FALSE(sdk_test::LogOn(u"bob", u"", u"demo-cms"));
  EXPECT_FALSE(sdk_test::LogOn(u"alice", u"alice-pw", u"other-cms"));
  CComBSTR cms;
  session->get_CMSName(&cms);
  EXPECT_EQ(sdk_test::Text(cms), "demo-cms");
  auto store = sdk_test::InfoStoreOf(session);
  auto count = [&](const std::string& text) {
    // A failed query leaves -1, which keeps it apart from an empty result, counted as 0.
    LONG n = -1;
    auto result = sdk_test::Query(store, text);
    if (result) result->get_Count(&n);
    return n;
  };
  EXPECT_EQ(count("select SI_NAME, SI_ID, SI_GROUP_MEMBERS, SI_SUBGROUPS, SI_PROGID from ci_systemobjects "
                  "where SI_ID = 2"),
            1);
  EXPECT_EQ(
      count("SELECT TOP 1000000 SI_NAME, SI_CUID, SI_ID, SI_PROGID FROM ci_systemobjects WHERE SI_PROGID = "
            "'LumoraEnterprise.User' ORDER BY SI_NAME ASC"),
      4);
  EXPECT_EQ(
      count("select SI_NAME, SI_UPDATE_TS, SI_DESCRIPTION, SI_ID, SI_PARENT_CUID, SI_PARENTID, SI_PROGID, "
            "SI_FILES, SI_CUID from ci_appobjects where SI_PROGID= 'LumoraEnterprise.Universe'"),
      2);
  EXPECT_EQ(
      count("select TOP 1000000 SI_NAME, SI_ID, SI_PROGID, SI_PARENTID from ci_infoobjects where SI_PROGID= "
            "'LumoraEnterprise.Folder' AND SI_PARENTID =23"),
      4);
  EXPECT_EQ(count("select static from ci_appobjects where si_kind='Korvel'"), 1);
  EXPECT_EQ(count("select TOP 1000000 static from CI_INFOOBJECTS where SI_PROGID = "
                  "'LumoraEnterprise.LQDashboardPage' "
                  "AND SI_TYPE = 1 AND SI_DASHBOARD_LEVEL = 1 ORDER BY SI_ID"),
            1);
  EXPECT_EQ(count("select SI_DATE, SI_NAME from ci_systemobjects where si_kind = 'Event'"), 2);
  const auto pdf = repo->query("select SI_ID from ci_infoobjects where SI_PROGID = 'LumoraEnterprise.Pdf'",
                               sdk::Caller{sdk::ids::kAdministratorUser, 1});
  ASSERT_EQ(pdf->items.size(), 1u);
  const auto& bytes = pdf->items[0]->working.files.at(0).bytes;
  // The first file's first eight bytes must be the PDF header, so that file holds at least eight
  // bytes.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "%PDF-1.4");
  // carol may not see the HR folder.
  const auto carol = *repo->findUserByName("carol");
  EXPECT_TRUE(
      repo->query("select SI_ID from ci_infoobjects where SI_NAME = 'Human Resources'", sdk::Caller{carol, 2})
          ->items.empty());
}

// Each broken description must throw a RepositoryError whose message contains the given word. The
// cases are an unknown parent key, an unknown element, a missing name, a repeated key, a wrong
// root and XML that does not parse.
TEST(SampleRepositoryTest, BrokenDescriptionsAreRefusedWithTheReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"<repository><folder name='x' parent='nowhere'/></repository>", "nowhere"},
      {"<repository><gadget/></repository>", "gadget"},
      {"<repository><folder parent='corporate'/></repository>", "name"},
      {"<repository><folder key='a' name='x' parent='corporate'/><folder key='a' name='y' "
       "parent='corporate'/></repository>",
       "twice"},
      {"<other/>", "repository"},
      {"<repository>", "parse"},
  };
  for (const auto& [text, reason] : cases) {
    try {
      sdk::LoadRepositoryDescription(text, Passwords());
      ADD_FAILURE() << text;
    } catch (const sdk::RepositoryError& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
