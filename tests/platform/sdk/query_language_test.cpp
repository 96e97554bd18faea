// The query language against a fixed repository: one table row per feature,
// with the objects each text must return (in order), and the refusals of
// malformed texts with the position they name.
#include <gtest/gtest.h>

#include <regex>

#include "sdk/query/evaluator.h"
#include "sdk_test_support.h"

namespace {

using sdk_test::Fixture;

// One table row: a query text whose "{...}" placeholders Expand fills in, and the titles the query
// must return, in that order; an empty list means nothing may match.
struct Row {
  const char* text;
  std::vector<std::string> expected;
};

// "{Name}" stands for the id of the fixture's object Name, "{cuid:Name}" for its CUID.
std::string Expand(const std::string& text, const Fixture& f) {
  // Copies the literal text between brace groups and appends each group's replacement. Example:
  // "SI_ID = {Reports}" copies "SI_ID = ", reads the key "Reports", appends its id in decimal and
  // moves i past '}'. The next search finds no '{', so the empty tail is appended and the loop
  // ends.
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // The search starts at i, so text already copied is never scanned again.
    const std::size_t open = text.find('{', i);
    if (open == std::string::npos) {
      out += text.substr(i);
      break;
    }
    const std::size_t close = text.find('}', open);
    out += text.substr(i, open - i);
    // The key is the text strictly between the braces. rfind with position 0 is a prefix test, so
    // "cuid:Sub" takes the CUID branch with the name "Sub", since substr(5) drops the
    // five-character prefix.
    std::string key = text.substr(open + 1, close - open - 1);
    if (key.rfind("cuid:", 0) == 0) {
      // id.at throws std::out_of_range for a name the fixture lacks, so a misspelt placeholder
      // fails the test instead of producing a different query.
      out += f.repo->cuidOf(f.id.at(key.substr(5)));
    } else {
      out += std::to_string(f.id.at(key));
    }
    i = close + 1;
  }
  return out;
}

// gtest builds a new fixture object for each TEST_F, so a settings change made in one test never
// reaches another.
class QueryLanguageTest : public ::testing::Test {
 protected:
  Fixture f;
  // The rights tests show the administrator seeing every object under Reports, so these rows check
  // the language apart from rights filtering.
  sdk::Caller admin{sdk::ids::kAdministratorUser, 1};
};

TEST_F(QueryLanguageTest, EveryFeatureReturnsTheExpectedObjects) {
  // Expected lists are in result order, so they also fix the ordering. For example, IN
  // ({Deep},{Sub},{Deep}) yields Sub and Deep once each: a repeated id adds no row, and the list
  // order is not the result order. The rows also cover quoted numbers, LIKE, doubled-quote
  // escapes, nested property paths, multi-key ORDER BY, odd case and whitespace, a missing space
  // before "and", and mismatched types that match nothing.
  const Row rows[] = {
      {"select SI_ID from ci_infoobjects where SI_ID = {Reports}", {"Reports"}},
      {"SELECT TOP 2 SI_NAME FROM CI_INFOOBJECTS WHERE SI_PARENTID = {Reports} OR SI_PARENTID = {Sub}",
       {"Sub", "Deep"}},
      {"select SI_ID from ci_infoobjects where SI_ANCESTOR = {Reports}",
       {"Sub", "Deep", "Q3 Report", "O'Brien Notes", "Budget_2024"}},
      {"select SI_ID from ci_infoobjects where SI_ANCESTOR != {Reports} AND SI_PROGID = "
       "'LumoraEnterprise.Txt'",
       {"budget 2023"}},
      {"select SI_ID from ci_infoobjects where SI_ID in ({Deep},{Sub},{Deep})", {"Sub", "Deep"}},
      {"select SI_ID from ci_infoobjects where SI_ID IN ('{Sub}', '{Deep}')", {"Sub", "Deep"}},
      {"select SI_ID from ci_infoobjects where SI_PARENTID = {Sub} AND SI_ID not in ({Deep})",
       {"O'Brien Notes"}},
      {"select SI_ID from ci_infoobjects where SI_NAME in ('q3 report','Deep')", {"Deep", "Q3 Report"}},
      {"select SI_ID from ci_infoobjects where SI_NAME LIKE '%budget%'", {"Budget_2024", "budget 2023"}},
      {"select SI_ID from ci_infoobjects where SI_NAME LIKE 'Q_ Report'", {"Q3 Report"}},
      {"select SI_ID from ci_infoobjects where SI_NAME NOT LIKE '%e%' AND SI_ANCESTOR = {Reports}", {"Sub"}},
      {"select SI_ID from ci_infoobjects where SI_NAME = 'O''Brien Notes'", {"O'Brien Notes"}},
      {"select SI_ID from ci_infoobjects where SI_PARENTID = {Reports} AND SI_ID > {Sub}", {"Q3 Report"}},
      {"select SI_ID from ci_infoobjects where SI_PARENTID = {Reports} AND SI_ID < {Q3 Report}", {"Sub"}},
      {"select SI_ID from ci_infoobjects where SI_PARENTID = {Sub} AND SI_ID >= {O'Brien Notes}",
       {"O'Brien Notes"}},
      {"select SI_ID from ci_infoobjects where SI_PARENTID = {Sub} AND SI_ID <= {Deep}", {"Deep"}},
      {"select SI_ID from ci_infoobjects where SI_PARENTID = {Sub} AND SI_ID <> {Deep}", {"O'Brien Notes"}},
      {"select SI_ID from ci_infoobjects where SI_UPDATE_TS < 45050 AND SI_ANCESTOR = {Reports}",
       {"O'Brien Notes"}},
      {"select SI_ID from ci_infoobjects where SI_PROGID = 'LumoraEnterprise.Txt' AND SI_INSTANCE != 1",
       {"budget 2023"}},
      {"select SI_ID from ci_infoobjects where SI_ISDEFINITION = 0", {"Q3 Report"}},
      {"select SI_ID from ci_infoobjects where NOT (SI_PROGID = 'LumoraEnterprise.Folder') AND "
       "(SI_PARENTID = {Sub} OR (SI_PARENTID = {Deep}))",
       {"O'Brien Notes", "Budget_2024"}},
      {"select SI_ID from ci_infoobjects where SI_PROCESSINFO.SI_RULE_ID = 77", {"Job 7"}},
      {"select SI_SCHEDULEINFO.SI_PROGRESS from ci_infoobjects where SI_SCHEDULEINFO.SI_PROGRESS = 1",
       {"Job 7"}},
      {"select SI_ID from ci_infoobjects where SI_ID = SI_NEW_JOB_ID", {"Job 7"}},
      {"select SI_ID from ci_infoobjects where SI_PARENTID = {Reports} ORDER BY SI_NAME DESC",
       {"Sub", "Q3 Report"}},
      {"select SI_ID from ci_infoobjects where SI_ANCESTOR = {Reports} AND SI_PROGID != "
       "'LumoraEnterprise.Folder' "
       "ORDER BY SI_NAME ASC",
       {"Budget_2024", "O'Brien Notes", "Q3 Report"}},
      {"select SI_ID from ci_infoobjects where SI_ANCESTOR = {Reports} ORDER BY SI_PROGID ASC, SI_NAME DESC",
       {"O'Brien Notes", "Sub", "Deep", "Q3 Report", "Budget_2024"}},
      {"select SI_ID from ci_infoobjects where SI_ANCESTOR = {Reports} AND SI_UPDATE_TS < 45500 "
       "ORDER BY SI_UPDATE_TS DESC",
       {"Q3 Report", "O'Brien Notes"}},
      {"select SI_ID from ci_appobjects where si_kind='Korvel'", {"Korvel", "korvel-variant"}},
      {"select SI_ID, SI_PROGID, SI_OBTYPE from ci_appobjects where si_kind='Korvel' or si_kind ='Quenmar' "
       "or "
       "si_kind = 'Tamsor'",
       {"Korvel", "korvel-variant", "Quenmar"}},
      {"select SI_NAME from ci_systemobjects where SI_PROGID = 'LumoraEnterprise.User' ORDER BY SI_NAME ASC",
       {"Administrator", "alice", "bob", "carol"}},
      {"select SI_NAME from ci_infoobjects where SI_PROGID = 'LumoraEnterprise.User'", {}},
      {"select SI_NAME, SI_UPDATE_TS from ci_appobjects where SI_PROGID= 'LumoraEnterprise.Universe'",
       {"eFashion"}},
      {"select SI_DATE, SI_NAME from ci_systemobjects where si_kind = 'Event'", {"NightlyLoad"}},
      {"select static from CI_INFOOBJECTS where SI_PROGID = 'LumoraEnterprise.Category' AND SI_PARENTID != 0",
       {"Finance"}},
      // The category roots (45, 47) are no categories themselves.
      {"select SI_ID from ci_infoobjects where SI_PROGID = 'LumoraEnterprise.Category'", {"Finance"}},
      {"select SI_ID from ci_infoobjects where SI_PROGID = 'LumoraEnterprise.PersonalCategory' AND "
       "SI_PARENTID != 47",
       {}},
      {"select dynamic from CI_INFOOBJECTS where SI_CUID = '{cuid:Deep}' WITH LOCK", {"Deep"}},
      {"  SeLeCt   si_id,si_name   FrOm  ci_InfoObjects   wHeRe   si_parentid=  {Deep}  ", {"Budget_2024"}},
      {"select SI_ID from ci_infoobjects where SI_NAME='budget 2023'and SI_PARENTID={Other}",
       {"budget 2023"}},
      {"select SI_ID from ci_infoobjects where\tSI_PARENTID\n=\r\n{Deep}", {"Budget_2024"}},
      {"select TOP 1000000 SI_ID from ci_infoobjects where SI_NEW_JOB_ID =-5", {}},
      {"select SI_ID from ci_infoobjects where SI_PARENT_CUID = '{cuid:Sub}'", {"Deep", "O'Brien Notes"}},
      {"select SI_ID from ci_infoobjects where SI_CUID = '{cuid:Sub}' OR SI_PARENT_CUID = '{cuid:Sub}'",
       {"Sub", "Deep", "O'Brien Notes"}},
      {"select TOP 0 SI_ID from ci_infoobjects", {}},
      {"select SI_ID from ci_infoobjects where SI_ID = 'not a number'", {}},
      {"select lq_auth_obj_ids from ci_infoobjects where si_id = {Other}", {"Other"}},
  };
  for (const Row& row : rows) {
    // Placeholders are expanded per row against this test's fixture, because ids and CUIDs exist
    // only once the fixture has built its objects.
    const std::string text = Expand(row.text, f);
    // The expanded text is printed with any failure, which tells which row failed.
    SCOPED_TRACE(text);
    sdk::CollectionPtr result = f.repo->query(text, admin);
    // Titles are compared as an ordered vector, so the right objects in the wrong order still
    // fail.
    EXPECT_EQ(sdk_test::Titles(*result), row.expected);
  }
}

// With restrictToSelection on, selecting only SI_CUID still brings back all seven identity
// properties, while SI_UPDATE_TS stays out until "static" asks for everything.
TEST_F(QueryLanguageTest, IdentityPropertiesComeBackWhenNotSelectedAndOthersOnlyWhenAsked) {
  auto settings = f.repo->settings();
  settings.restrictToSelection = true;
  f.repo->setSettings(settings);
  auto result =
      f.repo->query(Expand("select SI_CUID from ci_infoobjects where SI_ID = {Q3 Report}", f), admin);
  // ASSERT stops the test here, so items[0] below is never read from an empty result.
  ASSERT_EQ(result->items.size(), 1u);
  const auto& props = result->items[0]->working.properties;
  for (const char* identity :
       {"SI_ID", "SI_CUID", "SI_PROGID", "SI_KIND", "SI_PARENTID", "SI_OBTYPE", "SI_NAME"}) {
    EXPECT_NE(props.find(identity), nullptr) << identity;
  }
  EXPECT_EQ(props.find("SI_UPDATE_TS"), nullptr);
  auto full = f.repo->query(Expand("select static from ci_infoobjects where SI_ID = {Q3 Report}", f), admin);
  EXPECT_NE(full->items[0]->working.properties.find("SI_UPDATE_TS"), nullptr);
}

// The table row matched two objects for si_kind='Korvel'. With case-sensitive text, only the one
// whose kind matches exactly in case remains.
TEST_F(QueryLanguageTest, CaseSensitiveTextComparisonIsASetting) {
  auto settings = f.repo->settings();
  settings.caseSensitiveText = true;
  f.repo->setSettings(settings);
  auto result = f.repo->query("select SI_ID from ci_appobjects where si_kind='Korvel'", admin);
  EXPECT_EQ(sdk_test::Titles(*result), std::vector<std::string>{"Korvel"});
}

// Reports has five descendants. With defaultResultLimit 2 and no TOP, two come back; with TOP 10,
// all five come back, so an explicit TOP replaces the default rather than combining with it.
TEST_F(QueryLanguageTest, ADefaultLimitAppliesOnlyWithoutTop) {
  auto settings = f.repo->settings();
  settings.defaultResultLimit = 2;
  f.repo->setSettings(settings);
  const std::string folder = std::to_string(f.id.at("Reports"));
  EXPECT_EQ(
      f.repo->query("select SI_ID from ci_infoobjects where SI_ANCESTOR = " + folder, admin)->items.size(),
      2u);
  EXPECT_EQ(f.repo->query("select TOP 10 SI_ID from ci_infoobjects where SI_ANCESTOR = " + folder, admin)
                ->items.size(),
            5u);
}

// App hangs under Other, Menu under App, and Sub under Menu. App gets level 1 and Sub, with two
// page ancestors, gets level 3. So Other, which is not a page, adds nothing.
TEST_F(QueryLanguageTest, DashboardLevelCountsDashboardPageAncestors) {
  sdk::testing::RepositoryBuilder b(f.repo);
  const auto app = b.dashboardPage("App", f.id.at("Other"));
  const auto menu = b.dashboardPage("Menu", app);
  b.dashboardPage("Sub", menu);
  const std::string base =
      "select static from CI_INFOOBJECTS where SI_PROGID = 'LumoraEnterprise.LQDashboardPage'"
      " AND SI_TYPE = 1 AND SI_DASHBOARD_LEVEL = ";
  EXPECT_EQ(sdk_test::Titles(*f.repo->query(base + "1", admin)), std::vector<std::string>{"App"});
  EXPECT_EQ(sdk_test::Titles(*f.repo->query(base + "3", admin)), std::vector<std::string>{"Sub"});
}

// A refused text and the 1-based character position its QueryError must report.
struct BadQuery {
  const char* text;
  std::size_t position;
};

TEST(QueryParserTest, MalformedTextsNameTheirPosition) {
  // Positions count characters from 1, and running out of text reports length plus one. For
  // example, "select from" reports 8, the 'f' where a column was expected, and "...where SI_ID"
  // (44 characters) reports 45. An unterminated string reports its opening quote at 50. In the 'é'
  // row, '@' is at 54 by characters; by bytes it would be 55, since é takes two.
  const BadQuery cases[] = {
      {"", 1},
      {"select from ci_infoobjects", 8},
      {"select SI_ID from ci_nothing", 19},
      {"select SI_ID ci_infoobjects", 14},
      {"select SI_ID from ci_infoobjects where SI_NAME = 'abc", 50},
      {"select SI_ID from ci_infoobjects where (SI_ID = 1", 50},
      {"select SI_ID from ci_infoobjects where SI_ID = 1 extra", 50},
      {"select SI_ID from ci_infoobjects where SI_ID in ()", 50},
      {"select SI_ID from ci_infoobjects where SI_ID ! 1", 46},
      {"select TOP -1 SI_ID from ci_infoobjects", 12},
      {"select SI_ID from ci_infoobjects where SI_NAME LIKE 5", 53},
      {"select SI_ID from ci_infoobjects where SI_ID", 45},
      {"select SI_ID from ci_infoobjects order SI_ID", 40},
      {"select SI_ID from ci_infoobjects where SI_NAME = 'é' @", 54},
      {"select SI_ID from ci_infoobjects with", 38},
      {"select SI_ID., from ci_infoobjects", 14},
  };
  for (const BadQuery& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // Only the parser runs here, with no repository, so even the unknown table name "ci_nothing"
      // is refused at parse time.
      sdk::query::Parse(c.text);
      ADD_FAILURE() << "parsed";
    } catch (const sdk::query::QueryError& e) {
      EXPECT_EQ(e.position(), c.position) << e.what();
      // The number must also appear as "position N" in the message, because callers that see only
      // the message text, such as the COM test below, depend on it.
      EXPECT_NE(std::string(e.what()).find("position " + std::to_string(c.position)), std::string::npos);
    }
  }
}

struct LikeCase {
  const char* text;
  const char* pattern;
  bool caseSensitive;
  bool matches;
};

// LIKE must match the whole text. '%' takes any run, including an empty one, and '_' takes exactly
// one UTF-8 character, even a cut-off one. Only A-Z fold when matching is case-insensitive. In
// "abcabd" against "%abd", '%' must first try an empty run and then give characters back until
// "abd" lines up at the end.
TEST(QueryEvaluatorTest, LikeMatchesByCharacterWithBacktracking) {
  const LikeCase cases[] = {
      {"", "", false, true},
      {"", "%", false, true},
      {"", "_", false, false},
      {"abc", "", false, false},
      {"Budget 2024", "%budget%", false, true},
      {"Budget 2024", "%budget%", true, false},
      {"aXbXc", "a%c", false, true},
      {"aXbXcd", "a%c", false, false},
      {"abcabd", "%abd", false, true},  // the first "ab" is a false start
      {"Q3 Report", "Q_ Report", false, true},
      {"Q33 Report", "Q_ Report", false, false},
      {"caf\xC3\xA9", "caf_", false, true},  // _ takes one character, not one byte
      {"caf\xC3\xA9", "caf__", false, false},
      {"\xF0\x9F\x98\x80!", "_!", false, true},
      {"\xC3\xA9", "\xC3\x89", false, false},  // only A-Z fold
      {"ABC", "abc", false, true},
      {"ABC", "abc", true, false},
      {"ab\xC3", "ab_", false, true},  // a cut-off character counts as one
      {"50%", "50%", false, true},
      {"x", "%%%", false, true},
  };
  for (const LikeCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
    EXPECT_EQ(sdk::query::LikeMatches(c.text, c.pattern, c.caseSensitive), c.matches);
  }
}

// Five thousand nested parentheses, and five thousand stacked NOTs, must each be refused with a
// QueryError; any other kind of failure fails the test.
TEST(QueryParserTest, DeepNestingIsRefusedNotOverflowed) {
  std::string text = "select SI_ID from ci_infoobjects where ";
  text += std::string(5000, '(') + "SI_ID = 1" + std::string(5000, ')');
  EXPECT_THROW(sdk::query::Parse(text), sdk::query::QueryError);
  std::string nots = "select SI_ID from ci_infoobjects where ";
  for (int i = 0; i < 5000; ++i) nots += "NOT ";
  EXPECT_THROW(sdk::query::Parse(nots + "SI_ID = 1"), sdk::query::QueryError);
}

// The text runs through COM as alice. Query returns SDK_E_QUERY_SYNTAX and leaves the result
// pointer null. The error text names position 48, the second '=', which follows "SI_ID" at 40–44
// and the first '=' at 46.
TEST_F(QueryLanguageTest, AMalformedQueryFailsThroughComWithThePositionInTheErrorObject) {
  sdk::testing::ScopedRepository use(f.repo);
  auto session = sdk_test::LogOn(u"alice", u"alice-pw");
  ASSERT_TRUE(session);
  auto store = sdk_test::InfoStoreOf(session);
  CComPtr<ISInfoObjects> result;
  CComBSTR text(u"select SI_ID from ci_infoobjects where SI_ID = = 3");
  EXPECT_EQ(store->Query(text, &result), SDK_E_QUERY_SYNTAX);
  EXPECT_EQ(result.p, nullptr);
  EXPECT_NE(sdk_test::TakeErrorText().find("position 48"), std::string::npos);
}

}  // namespace
