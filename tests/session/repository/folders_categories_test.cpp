// Folders, domains and categories of the three areas: the users' own roots,
// the listings with their parent ids and paths, the lookup of a category by
// its path and the category collections made from id and CUID lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "com/object.h"
#include "session/text_conversion.h"
#include "tests/session/session_test_support.h"

namespace {

using session_testing::FailOn;
using session_testing::InjectedRecord;
using session_testing::kInvalidSession;
using session_testing::ProcessScope;
using session_testing::Records;
using session_testing::TestRepository;

// Sentinel put into err before a call. Refusals and misses that only log a record leave it in
// place, so a test can tell that a member did not write err.
constexpr char kUntouched[] = "untouched";

// The protected members under test.
struct RepositoryProbe : NXSession {
  using NXSession::_getCategoriesByCategorySeq;
  using NXSession::_getCategoriesByCUIDs;
  using NXSession::_getCategoriesByIDs;
  using NXSession::_getCategoryByPath;
  using NXSession::_getCategoryPath;
  using NXSession::_getFolders;
  using NXSession::_getInfoObjectByCUID;
  using NXSession::_getUserPersonalFolder;
  using NXSession::NXSession;
};

// The tree every test works on (ids of what it adds):
//   corporate folders  Sales/EMEA, Finance            (below 23)
//   alice's favorites  Mine/Drafts                    (below her favorites folder)
//   alice's inbox      Kept                           (below her inbox)
//   corporate categories A/B/C, A/It's, O'Hara       (below 45)
//   alice's categories Projects/Alpha                 (below her root under 47)
//   bob's categories   BobCat                         (below his root under 47)
struct Tree {
  // Holds the repository, its builder and the users' root ids. Every id below is returned by this
  // builder.
  TestRepository world;
  // Ids of the folders added in the constructor. Tests compare listed rows against these.
  int32_t sales, emea, finance, mine, drafts, kept;
  // Ids of the categories added in the constructor, both corporate and personal.
  int32_t a, b, c, its, ohara, projects, alpha, bobCat;

  // Each call passes an id returned by an earlier call as the parent, so parents must be built
  // before their children. A call without a parent puts the object at its area's top level.
  Tree() {
    auto& bld = world.builder;
    sales = bld.folder("Sales");
    emea = bld.folder("EMEA", sales);
    finance = bld.folder("Finance");
    // Placed below the user's favorites folder, so the personal listings see Mine as a domain and
    // Drafts as a folder below it.
    mine = bld.folder("Mine", world.alice.favorites);
    drafts = bld.folder("Drafts", mine);
    kept = bld.folder("Kept", world.alice.inbox);
    a = bld.category("A");
    b = bld.category("B", a);
    c = bld.category("C", b);
    its = bld.category("It's", a);
    ohara = bld.category("O'Hara");
    // Built below the user's personal-category root. The listing test later shows that this root
    // is neither a category nor a part of any path.
    projects = bld.personalCategory("Projects", world.alice.personalCategories);
    alpha = bld.personalCategory("Alpha", projects);
    bobCat = bld.personalCategory("BobCat", world.bob.personalCategories);
  }
  // Shared handle to the repository, used to reach its activity log, fault list, plugins and
  // CUIDs.
  const sdk::RepositoryPtr& repo() const { return world.repo; }
  // Texts of all queries the repository received since the last activity().clear(). Tests clear
  // the log before a call, so the vector holds only that call's queries.
  std::vector<std::string> queries() const { return world.repo->activity().queryTexts(); }
  // Forwards to FailOn. The operation names the SDK call, a non-empty text limits the fault to
  // queries containing it, and skip lets that many matching calls pass before one fails. For
  // example, skip 1 makes the second one fail.
  void failOn(const std::string& operation, const std::string& text = "", int skip = 0) {
    FailOn(world.repo, operation, text, skip);
  }
};

// `call` fails on the injected fault: err holds the injector's text and the
// only record is the failure of the step `record` names.
void ExpectInjectedFailure(const char* name, const std::function<bool(zq_utf8string&)>& call,
                           const std::string& record) {
  // Starts empty, so the check below proves that the member itself wrote the injector's text into
  // err.
  zq_utf8string err;
  // Created before the call, so it collects only the records logged during that call.
  lqtools::test::LogCapture capture;
  EXPECT_FALSE(call(err)) << name;
  EXPECT_EQ(err, "Injected failure.") << name;
  // Exactly one record is expected, which means no other step logged anything before or after the
  // failing one.
  EXPECT_EQ(Records(capture), std::vector<std::string>{InjectedRecord(record)}) << name;
}

using FolderRow = std::tuple<int32_t, std::string, int32_t>;  // id, name, parentId

// Turns folders into sorted tuples, so comparisons ignore the order the repository returned them
// in. Duplicates are kept, which lets repeated appends show up.
std::vector<FolderRow> Rows(const std::vector<Folder>& folders) {
  std::vector<FolderRow> rows;
  for (const Folder& f : folders) rows.emplace_back(f.id, f.name.str(), f.parentId);
  std::sort(rows.begin(), rows.end());
  return rows;
}

using CategoryRow = std::tuple<int32_t, std::string, int32_t, std::string>;  // id, name, parentId, path

// Category counterpart of the folder Rows, with the path added as a fourth column. Sorted for the
// same reason.
std::vector<CategoryRow> Rows(const std::vector<CategoryS>& categories) {
  std::vector<CategoryRow> rows;
  for (const CategoryS& c : categories) rows.emplace_back(c.id, c.name.str(), c.parentId, c.path.str());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Returns 0 when the object is null or its id cannot be read. The tables use 0 as their "nothing
// found" value.
int32_t IdOf(ISInfoObject* object) {
  LONG id = 0;
  if (object == nullptr || FAILED(object->get_ID(&id))) return 0;
  return id;
}

// Starts at -1, so a null collection reports -1. The loop in IdsOf then runs zero times.
int32_t CountOf(ISInfoObjects* objects) {
  LONG n = -1;
  if (objects != nullptr) objects->get_Count(&n);
  return n;
}

// Items are fetched with 1-based VT_I4 indexes from 1 to the count. The ids are sorted, so
// expectations do not depend on result order. A null collection yields an empty vector.
std::vector<int32_t> IdsOf(ISInfoObjects* objects) {
  std::vector<int32_t> ids;
  for (LONG i = 1; i <= CountOf(objects); ++i) {
    CComPtr<ISInfoObject> item;
    objects->get_Item(CComVariant(i), &item);
    ids.push_back(IdOf(item));
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// ---- Folders and domains ---------------------------------------------------------------------

// The query for a user's root of a kind below a fixed parent; `name` as it
// stands in the query.
std::string RootQuery(const std::string& kind, int parentId, const std::string& name) {
  // Builds the exact root-lookup text the session is expected to send. The caller passes the name
  // already in its quoted form, for example "o''brien" for a user named with one quote.
  return "select SI_CUID, SI_PROGID from ci_infoobjects where SI_PROGID = 'LumoraEnterprise." + kind +
         "' AND SI_PARENTID = " + std::to_string(parentId) + " AND SI_NAME = '" + name + "'";
}

// Each row checks the result, the returned root's id, the single query text when one is given,
// and, for misses, the record and the reason placed in err.
TEST(UserRootTest, EachAreaAndKindFindsItsRoot) {
  Tree t;
  // Added after the Tree, so this user's favorites folder has an id of its own. His quoted name is
  // used in the lookup below.
  const auto obrien = t.world.builder.user("o'brien", "pw");
  ProcessScope process(false);
  RepositoryProbe alice("token-alice", false);
  struct Case {
    const char* name;
    RepoType area;
    bool category;
    std::string user;
    // Doubles as the expected result: a non-zero value means the call must return true and give
    // back an object with this id.
    int32_t expected;   // 0: not found
    std::string query;  // checked when not empty
    std::string missing = "";  // the reason when not found
  };
  // The user string is empty for the session's own user, so the lookup uses the session's name, as
  // the "alice" in the expected queries shows. The parent id in each query depends on the kind of
  // root being looked up.
  const Case cases[] = {
      {"favorites", RepoTypePersonal, false, "", t.world.alice.favorites,
       RootQuery("FavoritesFolder", 18, "alice")},
      {"inbox", RepoTypeInbox, false, "", t.world.alice.inbox, RootQuery("InBox", 48, "alice")},
      {"personal categories", RepoTypePersonal, true, "", t.world.alice.personalCategories,
       RootQuery("PersonalCategory", 47, "alice")},
      {"another user's favorites", RepoTypePersonal, false, "bob", t.world.bob.favorites, ""},
      // The inbox row of the category roots looks for a personal-category
      // object below the inboxes' parent, which the repository does not hold.
      {"inbox categories", RepoTypeInbox, true, "", 0, RootQuery("PersonalCategory", 48, "alice"),
       "No personal category root was found for the user 'alice'."},
      {"a name with a quote", RepoTypePersonal, false, "o'brien", obrien.favorites,
       RootQuery("FavoritesFolder", 18, "o''brien")},
      {"nobody of that name", RepoTypePersonal, false, "nobody", 0, "",
       "No favorites folder was found for the user 'nobody'."},
      {"no inbox of that name", RepoTypeInbox, false, "nobody", 0, "",
       "No inbox was found for the user 'nobody'."},
  };
  // The activity log is cleared for every row, so queries() returns only this row's lookup.
  for (const Case& c : cases) {
    t.repo()->activity().clear();
    lqtools::test::LogCapture capture;
    CComPtr<ISInfoObject> root;
    zq_utf8string err = kUntouched;
    // An earlier, unrelated failure on the thread never becomes the reason.
    if (c.expected == 0) com::SetErrorDescription(E_FAIL, "an unrelated earlier failure");
    // The second argument asks for the category root instead of the folder root of the area.
    const bool ok = alice._getUserPersonalFolder(c.area, c.category, &root, c.user, err);
    EXPECT_EQ(ok, c.expected != 0) << c.name;
    EXPECT_EQ(IdOf(root), c.expected) << c.name;
    // Rows with an empty query skip the text check. The other-user favorites row and the two
    // unknown-name rows have one.
    if (!c.query.empty()) {
      EXPECT_EQ(t.queries(), std::vector<std::string>{c.query}) << c.name;
    }
    // On a miss the root stays null. One error record carries the fixed prefix followed by the
    // reason, and err holds only the reason, never the unrelated description set before the call.
    if (c.expected == 0) {
      EXPECT_TRUE(root == nullptr) << c.name;
      EXPECT_EQ(
          Records(capture),
          std::vector<std::string>{
              "E:get personal folder item failed in _getUserPersonalFolder. InfoSDK Error:" + c.missing})
          << c.name;
      EXPECT_EQ(err, c.missing) << c.name;
    }
  }
  // An area that is none of the three: false, nothing asked, nothing said.
  for (int area : {0, 4}) {
    t.repo()->activity().clear();
    lqtools::test::LogCapture capture;
    CComPtr<ISInfoObject> root;
    zq_utf8string err = kUntouched;
    // Casting plain ints lets the test pass values outside the named areas. The call refuses them
    // before querying or logging.
    EXPECT_FALSE(alice._getUserPersonalFolder(RepoType(area), false, &root, "", err));
    EXPECT_EQ(err, kUntouched);
    EXPECT_TRUE(t.queries().empty());
    EXPECT_TRUE(capture.records().empty());
  }
}

// Domains are the top-level folders of an area, reported with parentId 0. The folder listings add
// the nested ones with their real parent ids. The inbox rows match because Kept has no children.
TEST(FolderListingTest, DomainsAndFoldersOfEachArea) {
  Tree t;
  ProcessScope process(false);
  NXSession alice("token-alice", false);
  using Member = bool (NXSession::*)(std::vector<Folder>&, zq_utf8string&);
  struct Case {
    const char* name;
    Member member;
    std::vector<FolderRow> expected;
  };
  const Case cases[] = {
      {"corporate domains",
       &NXSession::GetCorporateDomains,
       {{t.sales, "Sales", 0}, {t.finance, "Finance", 0}}},
      {"corporate folders",
       &NXSession::GetCorporateFolders,
       {{t.sales, "Sales", 0}, {t.emea, "EMEA", t.sales}, {t.finance, "Finance", 0}}},
      {"personal domains", &NXSession::GetPersonalDomains, {{t.mine, "Mine", 0}}},
      {"personal folders",
       &NXSession::GetPersonalFolders,
       {{t.mine, "Mine", 0}, {t.drafts, "Drafts", t.mine}}},
      {"inbox domains", &NXSession::GetInboxDomains, {{t.kept, "Kept", 0}}},
      {"inbox folders", &NXSession::GetInboxFolder, {{t.kept, "Kept", 0}}},
  };
  for (const Case& c : cases) {
    std::vector<Folder> folders;
    zq_utf8string err;
    // ASSERT stops the test at the first listing that fails and prints the reason it left in err.
    ASSERT_TRUE((alice.*c.member)(folders, err)) << c.name << ": " << err;
    // Copied and then sorted, because Rows sorts what the session returned.
    auto expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Rows(folders), expected) << c.name;
  }
}

TEST(FolderListingTest, QueryTextsAndAppending) {
  Tree t;
  ProcessScope process(false);
  NXSession alice("token-alice", false);
  zq_utf8string err;
  std::vector<Folder> folders;
  // The same vector is passed twice. The member appends instead of clearing, so two domains become
  // four entries.
  ASSERT_TRUE(alice.GetCorporateDomains(folders, err));
  ASSERT_TRUE(alice.GetCorporateDomains(folders, err));
  EXPECT_EQ(folders.size(), 4u) << "a second call appends the same domains again";
  // The domain query asks for folders whose parent is the fixed corporate root id shown in the
  // text.
  EXPECT_EQ(t.queries().back(),
            "select TOP 1000000 SI_NAME, SI_ID, SI_PROGID, SI_PARENTID from ci_infoobjects where SI_PROGID= "
            "'LumoraEnterprise.Folder' AND SI_PARENTID =23");
  // After clearing, the personal listing sends two queries: the user-root lookup first, then the
  // folder query by ancestor. The vector grows from 4 to 6.
  t.repo()->activity().clear();
  ASSERT_TRUE(alice.GetPersonalFolders(folders, err));
  EXPECT_EQ(folders.size(), 6u);
  ASSERT_EQ(t.queries().size(), 2u);
  EXPECT_EQ(t.queries()[1],
            "Select TOP 1000000 SI_NAME, SI_ID, SI_PARENT_CUID, SI_PARENTID, SI_PROGID from "
            "ci_infoobjects where SI_PROGID='LumoraEnterprise.Folder' AND SI_ANCESTOR =" +
                std::to_string(t.world.alice.favorites));

  // A user whose name holds a quote finds his own favorites folder.
  const auto obrien = t.world.builder.user("o'brien", "pw");
  // Makes the token resolve to the new user, so the session below acts as that user.
  t.world.builder.registerToken("token-obrien", obrien.user);
  const int32_t his = t.world.builder.folder("His", obrien.favorites);
  NXSession session("token-obrien", false);
  std::vector<Folder> own;
  t.repo()->activity().clear();
  ASSERT_TRUE(session.GetPersonalDomains(own, err)) << err;
  EXPECT_EQ(Rows(own), (std::vector<FolderRow>{{his, "His", 0}}));
  // The name's quote must be doubled in the root lookup, or that user's favorites folder would not
  // be found.
  EXPECT_NE(t.queries().front().find("SI_NAME = 'o''brien'"), std::string::npos) << t.queries().front();

  // A repository whose corporate root has no folders: true, nothing appended.
  TestRepository empty;
  NXSession plain("token-carol", false);
  std::vector<Folder> none;
  EXPECT_TRUE(plain.GetCorporateDomains(none, err));
  EXPECT_TRUE(none.empty());
}

TEST(FolderListingTest, RefusalsAndFailures) {
  Tree t;
  ProcessScope process(false);
  NXSession alice("token-alice", false);
  // Areas that are none of the three.
  for (int area : {0, 4}) {
    std::vector<Folder> folders;
    zq_utf8string err = kUntouched;
    lqtools::test::LogCapture capture;
    t.repo()->activity().clear();
    // Both the domain and folder members refuse unknown areas without touching err, querying or
    // logging.
    EXPECT_FALSE(alice.GetDomains(RepoType(area), folders, err));
    EXPECT_FALSE(alice.GetFolders(RepoType(area), folders, err));
    EXPECT_EQ(err, kUntouched);
    EXPECT_TRUE(t.queries().empty());
    EXPECT_TRUE(capture.records().empty());
  }
  // A token the repository does not know. The listing fails, and err receives the session's
  // invalid-session text.
  NXSession invalid("no-such-token", false);
  std::vector<Folder> folders;
  zq_utf8string err;
  EXPECT_FALSE(invalid.GetCorporateFolders(folders, err));
  EXPECT_EQ(err, kInvalidSession);

  // The kept field is the number of folders already in the vector when the failure hits. Entries
  // appended before it are not removed.
  struct Case {
    const char* name;
    std::string operation, text;
    int skip;
    bool (NXSession::*member)(std::vector<Folder>&, zq_utf8string&);
    std::string record;
    std::size_t kept;
  };
  // The skip values follow the call order. For inbox domains, the first count belongs to the root
  // lookup, so skip 1 fails the listing's count. A failing second title or parent leaves the first
  // folder appended.
  const Case cases[] = {
      {"user root query", "ISInfoStore::Query", "FavoritesFolder", 0, &NXSession::GetPersonalFolders,
       "Query favorite folder failed in _getUserPersonalFolder", 0},
      {"folder query", "ISInfoStore::Query", "'LumoraEnterprise.Folder'", 0, &NXSession::GetCorporateFolders,
       "Query folders failed in _getFolders", 0},
      {"count", "ISInfoObjects::get_Count", "", 1, &NXSession::GetInboxDomains,
       "get info object count faield in _getFolders", 0},
      {"root id", "ISInfoObject::get_ID", "", 0, &NXSession::GetPersonalDomains,
       "get favorite folder ID failed in _getFolders", 0},
      {"second title", "ISInfoObject::get_Title", "", 1, &NXSession::GetCorporateFolders,
       "get title faield in _getFolders", 1},
      {"second parent", "ISInfoObject::get_ParentID", "", 1, &NXSession::GetCorporateFolders,
       "get parent ID faield in _getFolders", 1},
  };
  // The Tree and session are shared across rows. Clearing the faults first keeps only the current
  // row's fault active.
  for (const Case& c : cases) {
    t.repo()->faults().clear();
    t.failOn(c.operation, c.text, c.skip);
    std::vector<Folder> got;
    ExpectInjectedFailure(
        c.name, [&](zq_utf8string& failure) { return (alice.*c.member)(got, failure); }, c.record);
    // Confirms how many folders survived the failure.
    EXPECT_EQ(got.size(), c.kept) << c.name;
  }
}

// ---- Category listings -----------------------------------------------------------------------

TEST(CategoryListingTest, CorporateAndPersonalWithPaths) {
  // Checks the corporate and personal listings: ids, names, parent ids and the paths built from
  // the chain of category names.
  Tree t;
  ProcessScope process(false);
  NXSession alice("token-alice", false);
  std::vector<CategoryS> corporate;
  zq_utf8string err;
  ASSERT_TRUE(alice.GetCorporateCategories(corporate, err)) << err;
  // Top-level categories report parentId 0. Names keep their quote unchanged in both name and
  // path, as "A/It's" shows.
  EXPECT_EQ(Rows(corporate), (std::vector<CategoryRow>{{t.a, "A", 0, "A"},
                                                       {t.b, "B", t.a, "A/B"},
                                                       {t.c, "C", t.b, "A/B/C"},
                                                       {t.its, "It's", t.a, "A/It's"},
                                                       {t.ohara, "O'Hara", 0, "O'Hara"}}));
  // A single query fetches every corporate category with no parent filter. The tree is then
  // rebuilt from the parent ids.
  EXPECT_EQ(t.queries().back(),
            "select TOP 1000000 SI_ID, SI_NAME, SI_PARENTID, SI_PROGID, SI_PATH from ci_infoobjects where "
            "SI_PROGID "
            "='LumoraEnterprise.Category'");

  // The user's own root is no category and no part of a path; another
  // user's categories the session may see keep their root as parent.
  std::vector<CategoryS> personal;
  // Querying for parent ids other than the fixed personal-root parent skips the users' roots
  // themselves. The session's own root is dropped from paths and parent ids, while another user's
  // root remains BobCat's parent.
  ASSERT_TRUE(alice.GetPersonalCategories(personal, err)) << err;
  EXPECT_EQ(Rows(personal),
            (std::vector<CategoryRow>{{t.projects, "Projects", 0, "Projects"},
                                      {t.alpha, "Alpha", t.projects, "Projects/Alpha"},
                                      {t.bobCat, "BobCat", t.world.bob.personalCategories, "BobCat"}}));
  // The category query is the second to last text, because one more query follows it during the
  // personal listing.
  EXPECT_EQ(t.queries()[t.queries().size() - 2],
            "select TOP 1000000 SI_ID, SI_NAME, SI_PARENTID, SI_PROGID, SI_PATH from ci_infoobjects where "
            "SI_PROGID "
            "='LumoraEnterprise.PersonalCategory' AND SI_PARENTID != 47");

  // Listing members append.
  ASSERT_TRUE(alice.GetPersonalCategories(personal, err));
  // The second listing appended the same three categories again, giving six.
  EXPECT_EQ(personal.size(), 6u);
}

// The loop values are passed as raw ints. Each one is refused without writing err, appending,
// querying or logging.
TEST(CategoryListingTest, TheInboxAndOtherAreasHaveNoCategories) {
  Tree t;
  ProcessScope process(false);
  NXSession alice("token-alice", false);
  for (int area : {3, 0, 4}) {
    std::vector<CategoryS> list;
    zq_utf8string err = kUntouched;
    lqtools::test::LogCapture capture;
    t.repo()->activity().clear();
    EXPECT_FALSE(alice.GetCategories(RepoType(area), list, err)) << area;
    EXPECT_EQ(err, kUntouched) << area;
    EXPECT_TRUE(list.empty()) << area;
    EXPECT_TRUE(t.queries().empty()) << area;
    EXPECT_TRUE(capture.records().empty()) << area;
  }
  // An unknown token fails the category listing with the session's invalid-session text.
  NXSession invalid("no-such-token", false);
  std::vector<CategoryS> list;
  zq_utf8string err;
  EXPECT_FALSE(invalid.GetCorporateCategories(list, err));
  EXPECT_EQ(err, kInvalidSession);
}

// Each row builds its own Tree and session, so faults and appended categories never carry over
// between rows.
TEST(CategoryListingTest, FailuresKeepWhatWasAppended) {
  struct Case {
    const char* name;
    std::string operation, text;
    int skip;
    RepoType area;
    std::string record;
    std::size_t kept;
  };
  // A failing third id (skip 2) leaves two categories appended, and a failing second parent or
  // second path leaves one. For the personal area, the first id read is the user root's, so a
  // failure there appends nothing.
  const Case cases[] = {
      {"query", "ISInfoStore::Query", "SI_PATH", 0, RepoTypeCorporate,
       "Query Cooperate categories failed in GetCategories", 0},
      {"personal query", "ISInfoStore::Query", "SI_PATH", 0, RepoTypePersonal,
       "Query Cooperate categories failed in GetCategories", 0},
      {"count", "ISInfoObjects::get_Count", "", 0, RepoTypeCorporate,
       "get InfoObject count  failed in _getCategorySeq", 0},
      {"root id", "ISInfoObject::get_ID", "", 0, RepoTypePersonal,
       "get personal folder ID failed in _getCategorySeq", 0},
      {"third id", "ISInfoObject::get_ID", "", 2, RepoTypeCorporate,
       "get InfoObject ID  failed in _getCategorySeq", 2},
      {"second parent", "ISInfoObject::get_ParentID", "", 1, RepoTypeCorporate,
       "get InfoObject parentID  failed in _getCategorySeq", 1},
      {"title", "ISInfoObject::get_Title", "", 0, RepoTypeCorporate,
       "get InfoObject title  failed in _getCategorySeq", 0},
      {"second path", "ISCategory::get_Path", "", 1, RepoTypeCorporate, "get path failed in _getCategoryPath",
       1},
  };
  for (const Case& c : cases) {
    Tree t;
    ProcessScope process(false);
    NXSession alice("token-alice", false);
    // A text of "SI_PATH" matches only the category listing query, not the user-root lookup that
    // comes before it.
    t.failOn(c.operation, c.text, c.skip);
    std::vector<CategoryS> list;
    ExpectInjectedFailure(
        c.name, [&](zq_utf8string& err) { return alice.GetCategories(c.area, list, err); }, c.record);
    EXPECT_EQ(list.size(), c.kept) << c.name;
  }
}

TEST(CategoryPathTest, ACategoryWithoutItsAreasInterfaceHasNoPath) {
  Tree t;
  ProcessScope process(false);
  RepositoryProbe alice("token-alice", false);
  // A corporate category asked for with the personal interface, and one
  // whose kind offers no category interface at all.
  CComPtr<ISInfoObjects> found;
  zq_utf8string err;
  // Fetches category C by id, through a call that RepositoryProbe does not re-export. Its first
  // item is C.
  ASSERT_TRUE(alice._getCategoryByIDList(std::to_string(t.c), &found, err));
  CComPtr<ISInfoObject> c;
  found->get_Item(CComVariant(int32_t{1}), &c);
  // Pre-filled so the test can show that the member appends to the text instead of replacing it.
  zq_utf8string path = "kept/";
  lqtools::test::LogCapture capture;
  // A corporate category requested through the personal area has no matching interface. The call
  // fails, logs a record with an empty SDK error text and leaves path unchanged.
  EXPECT_FALSE(alice._getCategoryPath(RepoTypePersonal, "C", c, path, err));
  EXPECT_EQ(path, "kept/");
  EXPECT_EQ(Records(capture),
            std::vector<std::string>{"E:get path failed in _getCategoryPath. InfoSDK Error:"});
  // With the category kind no longer offering the corporate-category interface, the corporate
  // listing fails and appends nothing.
  t.repo()->plugins().setFacet("LumoraEnterprise.Category", sdk::ObjectFacet::CorporateCategory, false);
  std::vector<CategoryS> list;
  EXPECT_FALSE(alice.GetCorporateCategories(list, err));
  EXPECT_TRUE(list.empty());
  // With the interface, the path is appended to what the text held.
  t.repo()->plugins().setFacet("LumoraEnterprise.Category", sdk::ObjectFacet::CorporateCategory, true);
  ASSERT_TRUE(alice._getCategoryPath(RepoTypeCorporate, "C", c, path, err));
  // With the interface back, the path of C is added after the existing text.
  EXPECT_EQ(path, "kept/A/B/C");
}

// ---- Lookup by path --------------------------------------------------------------------------

TEST(CategoryByPathTest, OneLookupPerPiece) {
  // Each path piece costs one query. The first piece is looked up by name below the corporate root
  // id, and each later piece by its parent's CUID and its own name. The personal area adds one
  // user-root lookup.
  Tree t;
  ProcessScope process(false);
  RepositoryProbe alice("token-alice", false);
  // Two records are possible for a miss: one for a missing top-level piece and one for a missing
  // nested piece.
  constexpr char kTopMissing[] = "E:info object count is 0 in _getCategoryByPath. Info SDK Error:";
  constexpr char kNestedMissing[] =
      "E:query sub category count is zero in _getNestedLevelCategoryByName. Info SDK Error:";
  struct Case {
    RepoType area;
    std::string path;
    int32_t expected;     // 0: not found
    std::size_t queries;  // category queries, the root lookup aside
    std::string record;   // the one record of a miss
  };
  // "B" is not top-level, and "A/C" skips a level. "A/X/C" stops after X, so it sends two queries.
  // "A/" looks up an empty second piece, while "//" and "" miss at the first piece. BobCat lies
  // below another user's root.
  const Case cases[] = {
      {RepoTypeCorporate, "A", t.a, 1, ""},
      {RepoTypeCorporate, "A/B", t.b, 2, ""},
      {RepoTypeCorporate, "A/B/C", t.c, 3, ""},
      {RepoTypeCorporate, "O'Hara", t.ohara, 1, ""},
      {RepoTypeCorporate, "A/It's", t.its, 2, ""},
      {RepoTypeCorporate, "B", 0, 1, kTopMissing},  // not a top-level category
      {RepoTypeCorporate, "A/C", 0, 2, kNestedMissing},
      {RepoTypeCorporate, "A/X/C", 0, 2, kNestedMissing},
      {RepoTypeCorporate, "A/", 0, 2, kNestedMissing},
      {RepoTypeCorporate, "//", 0, 1, kTopMissing},
      {RepoTypeCorporate, "", 0, 1, kTopMissing},
      {RepoTypePersonal, "Projects", t.projects, 1, ""},
      {RepoTypePersonal, "Projects/Alpha", t.alpha, 2, ""},
      {RepoTypePersonal, "BobCat", 0, 1, kTopMissing},  // below bob's root, not alice's
      {RepoTypePersonal, "A", 0, 1, kTopMissing},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.area) + ":" + c.path;
    t.repo()->activity().clear();
    lqtools::test::LogCapture capture;
    CComPtr<ISInfoObject> found;
    zq_utf8string err = kUntouched;
    EXPECT_EQ(alice._getCategoryByPath(c.area, c.path, &found, err), c.expected != 0) << name;
    EXPECT_EQ(IdOf(found), c.expected) << name;
    // The personal area adds the user-root lookup on top of the category queries.
    const std::size_t rootLookups = c.area == RepoTypePersonal ? 1 : 0;
    EXPECT_EQ(t.queries().size(), c.queries + rootLookups) << name;
    // A miss leaves err untouched and only logs its record.
    if (c.expected == 0) {
      EXPECT_EQ(err, kUntouched) << name;
      EXPECT_EQ(Records(capture), std::vector<std::string>{c.record}) << name;
    }
  }
  // The texts of the two lookups, quotes doubled.
  t.repo()->activity().clear();
  CComPtr<ISInfoObject> found;
  zq_utf8string err;
  ASSERT_TRUE(alice._getCategoryByPath(RepoTypeCorporate, "A/It's", &found, err));
  // The first query finds A below the root. The second uses A's CUID from that result, and the
  // name It's is written with its quote doubled.
  EXPECT_EQ(
      t.queries(),
      (std::vector<std::string>{
          "select TOP 1000000 SI_DOCUMENTS, SI_NAME, SI_PROGID, SI_PARENTID, SI_CUID from ci_infoobjects "
          "where "
          "SI_PROGID = 'LumoraEnterprise.Category' AND SI_NAME = 'A' AND SI_PARENTID = 45",
          "select TOP 1000000 SI_DOCUMENTS, SI_CUID, SI_NAME, SI_PROGID, SI_PARENT_CUID from ci_infoobjects "
          "where SI_PROGID = 'LumoraEnterprise.Category' AND SI_PARENT_CUID = '" +
              t.repo()->cuidOf(t.a) + "' AND SI_NAME = 'It''s'"}));
}

// Each row faults one step of the lookup and expects its record, with err carrying the injected
// text and nothing found.
TEST(CategoryByPathTest, Failures) {
  struct Case {
    const char* name;
    std::string operation, text;
    int skip;
    RepoType area;
    std::string path;
    std::string record;
  };
  // Nested count and nested item use skip 1, because the top-level lookup makes the first such
  // call. The personal-root row shows that a failing user-root lookup ends the path lookup with
  // that lookup's record.
  const Case cases[] = {
      {"top-level query", "ISInfoStore::Query", "SI_PARENTID = 45", 0, RepoTypeCorporate, "A",
       "query category faield in _getCategoryByPath"},
      {"top-level count", "ISInfoObjects::get_Count", "", 0, RepoTypeCorporate, "A",
       "get info object count failed in _getCategoryByPath"},
      {"top-level item", "ISInfoObjects::get_Item", "", 0, RepoTypeCorporate, "A",
       "get info object item failed in _getCategoryByPath"},
      {"parent CUID", "ISInfoObject::get_CUID", "", 0, RepoTypeCorporate, "A/B",
       "get parent CUID failed in _getNestedLevelCategoryByName"},
      {"nested query", "ISInfoStore::Query", "SI_PARENT_CUID", 0, RepoTypeCorporate, "A/B",
       "query sub category failed in _getNestedLevelCategoryByName"},
      {"nested count", "ISInfoObjects::get_Count", "", 1, RepoTypeCorporate, "A/B",
       "query sub category count failed in _getNestedLevelCategoryByName"},
      {"nested item", "ISInfoObjects::get_Item", "", 1, RepoTypeCorporate, "A/B",
       "query sub category item failed in _getNestedLevelCategoryByName"},
      {"personal root", "ISInfoStore::Query", "SI_PARENTID = 47", 0, RepoTypePersonal, "Projects",
       "Query favorite folder failed in _getUserPersonalFolder"},
  };
  for (const Case& c : cases) {
    Tree t;
    ProcessScope process(false);
    RepositoryProbe alice("token-alice", false);
    t.failOn(c.operation, c.text, c.skip);
    CComPtr<ISInfoObject> found;
    ExpectInjectedFailure(
        c.name, [&](zq_utf8string& err) { return alice._getCategoryByPath(c.area, c.path, &found, err); },
        c.record);
    // On any failure the out pointer stays null.
    EXPECT_TRUE(found == nullptr) << c.name;
  }
}

// ---- Collections by ids and CUIDs ------------------------------------------------------------

TEST(CategoryIdListTest, OnlyWholeNumbersReachTheQuery) {
  Tree t;
  ProcessScope process(false);
  NXSession alice("token-alice", false);
  const std::string a = std::to_string(t.a), b = std::to_string(t.b);
  const std::string prefix =
      "select TOP 1000000 SI_DOCUMENTS, SI_NAME, SI_PROGID, SI_PARENTID, SI_CUID from ci_infoobjects where "
      "SI_ID in (";
  struct Case {
    std::string list;
    std::string query;  // empty: refused without a query
    std::vector<int32_t> found;
  };
  // Spaces around pieces are trimmed, and ids are joined by commas in the given order, duplicates
  // included. Empty pieces, letters, inner spaces, text that is not a number and an eleven-digit
  // value beyond the int32 range are all refused. "999999" is well formed, so it is queried and
  // finds nothing.
  const Case cases[] = {
      {a + "|" + b, prefix + a + "," + b + ")", {t.a, t.b}},
      {" " + a + " | " + b + " ", prefix + a + "," + b + ")", {t.a, t.b}},
      {b + "|" + a + "|" + b, prefix + b + "," + a + "," + b + ")", {t.a, t.b}},
      {a, prefix + a + ")", {t.a}},
      {"999999", prefix + "999999)", {}},
      {"|0", "", {}},
      {"", "", {}},
      {"a", "", {}},
      {a + "||" + b, "", {}},
      {a + "|", "", {}},
      {a + "x", "", {}},
      {a + " " + b, "", {}},
      {"0) OR (1=1", "", {}},
      {"99999999999", "", {}},
  };
  for (const Case& c : cases) {
    t.repo()->activity().clear();
    lqtools::test::LogCapture capture;
    CComPtr<ISInfoObjects> collection;
    zq_utf8string err = kUntouched;
    const bool ok = alice._getCategoryByIDList(c.list, &collection, err);
    // Success means a query was sent, even when the collection it returned is empty.
    EXPECT_EQ(ok, !c.query.empty()) << "'" << c.list << "'";
    EXPECT_EQ(err, kUntouched) << "'" << c.list << "'";
    if (c.query.empty()) {
      EXPECT_TRUE(collection == nullptr);
      EXPECT_TRUE(t.queries().empty()) << "'" << c.list << "'";
      EXPECT_EQ(Records(capture), std::vector<std::string>{
                                      "E:query categories failed in _getCategoryByIDList. Info SDK Error:"});
    } else {
      EXPECT_EQ(t.queries(), std::vector<std::string>{c.query});
      EXPECT_EQ(IdsOf(collection), c.found) << "'" << c.list << "'";
      EXPECT_TRUE(capture.records().empty());
    }
  }
  // A failed query: logged, err untouched, no collection.
  t.failOn("ISInfoStore::Query");
  CComPtr<ISInfoObjects> collection;
  zq_utf8string err = kUntouched;
  lqtools::test::LogCapture capture;
  EXPECT_FALSE(alice._getCategoryByIDList(a, &collection, err));
  EXPECT_EQ(err, kUntouched);
  EXPECT_TRUE(collection == nullptr);
  EXPECT_EQ(Records(capture),
            std::vector<std::string>{
                "E:query categories failed in _getCategoryByIDList. Info SDK Error:Injected failure."});
  // No session: the session's answer, and no query.
  t.repo()->faults().clear();
  t.repo()->activity().clear();
  NXSession invalid("no-such-token", false);
  EXPECT_FALSE(invalid._getCategoryByIDList(a, &collection, err));
  EXPECT_EQ(err, kInvalidSession);
  EXPECT_TRUE(t.queries().empty());
}

// Id lists the way a caller of the SDK hands them over.
class IdList : public com::ComObject<ISObjectRelativeIDs> {
 public:
  explicit IdList(std::vector<LONG> ids) : ids_(std::move(ids)) {}
  HRESULT get_Count(LONG* count) override {
    *count = static_cast<LONG>(ids_.size());
    return S_OK;
  }
  HRESULT get_Item(VARIANT index, LONG* id) override {
    // With two ids, index 1 reads ids_[0], index 2 reads ids_[1], and index 3 or 0 is rejected.
    if (index.vt != VT_I4 || index.lVal < 1 || index.lVal > static_cast<LONG>(ids_.size())) {
      return E_INVALIDARG;
    }
    *id = ids_[static_cast<std::size_t>(index.lVal - 1)];
    return S_OK;
  }
  HRESULT Add(LONG id) override {
    ids_.push_back(id);
    return S_OK;
  }

 private:
  std::vector<LONG> ids_;
};

// A CUID list as a caller hands one over. `failAt` makes its count (0) or
// its item n fail with the error text "List failure.".
class CuidList : public com::ComObject<ISObjectRelativeStringIDs> {
 public:
  explicit CuidList(std::vector<std::string> cuids, int failAt = -1)
      : cuids_(std::move(cuids)), failAt_(failAt) {}
  HRESULT get_Count(LONG* count) override {
    if (failAt_ == 0) return Fail();
    *count = static_cast<LONG>(cuids_.size());
    return S_OK;
  }
  HRESULT get_Item(VARIANT index, BSTR* text) override {
    if (index.vt != VT_I4 || index.lVal < 1 || index.lVal > static_cast<LONG>(cuids_.size())) {
      return E_INVALIDARG;
    }
    // The bounds check comes first, so a failAt beyond the list size never fires. A failAt of 2
    // fails the second item.
    if (index.lVal == failAt_) return Fail();
    *text = CComBSTR(cuids_[static_cast<std::size_t>(index.lVal - 1)].c_str()).Detach();
    return S_OK;
  }
  HRESULT Add(BSTR text) override {
    // Converts the wide text to UTF-8 before storing it.
    cuids_.push_back(WideToUtf8(text).str());
    return S_OK;
  }

 private:
  // Sets the thread's error info to the "List failure." description and returns E_FAIL. The
  // session reads this description into err and into its record.
  static HRESULT Fail() {
    CComPtr<ICreateErrorInfo> created;
    CreateErrorInfo(&created);
    created->SetDescription(u"List failure.");
    SetErrorInfo(0, CComQIPtr<IErrorInfo>(created.p));
    return E_FAIL;
  }

  std::vector<std::string> cuids_;
  int failAt_;
};

TEST(CategoryCollectionsTest, ByIdsCuidsAndRecords) {
  Tree t;
  ProcessScope process(false);
  RepositoryProbe alice("token-alice", false);
  const std::string select =
      "select TOP 1000000 SI_ID, SI_CUID, SI_NAME, SI_PARENTID, SI_PROGID, SI_PARENT_CUID, SI_PATH from "
      "ci_infoobjects where ";
  const std::string cuidA = t.repo()->cuidOf(t.a), cuidB = t.repo()->cuidOf(t.b);
  auto ids = com::MakeComObject<IdList>(std::vector<LONG>{t.a, t.b});
  // "x'y" matches no object. It shows up in the query with its quote doubled, but it adds nothing
  // to the found ids.
  auto cuids = com::MakeComObject<CuidList>(std::vector<std::string>{cuidA, "x'y", cuidB});
  auto noIds = com::MakeComObject<IdList>(std::vector<LONG>{});
  auto noCuids = com::MakeComObject<CuidList>(std::vector<std::string>{});
  // Only the ids of these records reach the query, in the given order: C first, then A.
  std::vector<CategoryS> records{CategoryS(t.c, "C", t.b, "A/B/C"), CategoryS(t.a, "A", 0, "A")};
  std::vector<CategoryS> noRecords;

  using Call = std::function<bool(ISInfoObjects**, zq_utf8string&)>;
  // Each factory returns a Call that holds the list pointer and refers to alice, so every call
  // runs while alice is alive.
  auto byIds = [&](RepoType area, ISObjectRelativeIDs* list) -> Call {
    return [&alice, area, list](ISInfoObjects** out, zq_utf8string& err) {
      return alice._getCategoriesByIDs(area, list, out, err);
    };
  };
  auto byCuids = [&](RepoType area, ISObjectRelativeStringIDs* list) -> Call {
    return [&alice, area, list](ISInfoObjects** out, zq_utf8string& err) {
      return alice._getCategoriesByCUIDs(area, list, out, err);
    };
  };
  auto byRecords = [&](std::vector<CategoryS>& list) -> Call {
    return [&alice, &list](ISInfoObjects** out, zq_utf8string& err) {
      return alice._getCategoriesByCategorySeq(list, out, err);
    };
  };
  const std::string idQuery = select + "SI_ID in (" + std::to_string(t.a) + "," + std::to_string(t.b) + ")";
  struct Case {
    const char* name;
    Call call;
    bool result;
    std::string query;  // empty: none, and no collection
    std::vector<int32_t> found;
  };
  // The inbox area is refused with false and no query. The other value, 7, returns true without a
  // query or collection. Empty lists also return true without querying.
  const std::vector<Case> cases = {
      {"ids, corporate", byIds(RepoTypeCorporate, ids), true, idQuery, {t.a, t.b}},
      {"ids, personal", byIds(RepoTypePersonal, ids), true, idQuery, {t.a, t.b}},
      {"ids, inbox", byIds(RepoTypeInbox, ids), false, "", {}},
      {"ids, another area", byIds(RepoType(7), ids), true, "", {}},
      {"no ids", byIds(RepoTypeCorporate, noIds), true, "", {}},
      {"CUIDs, quotes doubled",
       byCuids(RepoTypeCorporate, cuids),
       true,
       select + "SI_CUID in ('" + cuidA + "','x''y','" + cuidB + "')",
       {t.a, t.b}},
      {"CUIDs, inbox", byCuids(RepoTypeInbox, cuids), false, "", {}},
      {"no CUIDs", byCuids(RepoTypePersonal, noCuids), true, "", {}},
      {"records",
       byRecords(records),
       true,
       "select TOP 1000000 SI_ID, SI_CUID, SI_DOCUMENTS, SI_DOCUMENTS_ID from ci_infoobjects where SI_ID in "
       "(" +
           std::to_string(t.c) + "," + std::to_string(t.a) + ")",
       {t.a, t.c}},
      {"no records", byRecords(noRecords), true, "", {}},
  };
  for (const Case& c : cases) {
    t.repo()->activity().clear();
    CComPtr<ISInfoObjects> collection;
    zq_utf8string err = kUntouched;
    EXPECT_EQ(c.call(&collection, err), c.result) << c.name;
    EXPECT_EQ(err, kUntouched) << c.name;
    // A collection is returned exactly when a query was sent.
    EXPECT_EQ(collection != nullptr, !c.query.empty()) << c.name;
    EXPECT_EQ(t.queries(), c.query.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.query})
        << c.name;
    EXPECT_EQ(IdsOf(collection), c.found) << c.name;
  }

  // Failures are reported with their texts.
  auto countFails = com::MakeComObject<CuidList>(std::vector<std::string>{cuidA}, 0);
  auto secondFails = com::MakeComObject<CuidList>(std::vector<std::string>{cuidA, cuidB}, 2);
  struct Failure {
    const char* name;
    bool injected;  // the repository's query fails, else the list
    Call call;
    std::string record;
  };
  const std::vector<Failure> failures = {
      {"CUID count", false, byCuids(RepoTypeCorporate, countFails),
       "get category cuid count  failed in _getCategoriesByCUIDs"},
      {"CUID item", false, byCuids(RepoTypeCorporate, secondFails),
       "get category cuid item failed in _getCategoriesByCUIDs"},
      {"CUID query", true, byCuids(RepoTypeCorporate, cuids),
       "query category failed in _getCategoriesByCUIDs"},
      {"id query", true, byIds(RepoTypePersonal, ids), "query category failed in _getCategoriesByIDs"},
      {"records query", true, byRecords(records), "query category failed in _getCategoriesByCategorySeq"},
  };
  for (const Failure& f : failures) {
    t.repo()->faults().clear();
    t.repo()->activity().clear();
    // Only the query rows inject a repository fault. The list rows fail through CuidList::Fail
    // instead.
    if (f.injected) t.failOn("ISInfoStore::Query");
    CComPtr<ISInfoObjects> collection;
    zq_utf8string err;
    lqtools::test::LogCapture capture;
    EXPECT_FALSE(f.call(&collection, err)) << f.name;
    EXPECT_TRUE(collection == nullptr) << f.name;
    const std::string description = f.injected ? "Injected failure." : "List failure.";
    EXPECT_EQ(err, description) << f.name;
    // Every failure logs "E:" and its step text, then the error description after the separator.
    // The same description is placed in err.
    EXPECT_EQ(Records(capture), std::vector<std::string>{"E:" + f.record + ". InfoSDK Error:" + description})
        << f.name;
    // A failing list stops the member before any query is sent.
    if (!f.injected) {
      EXPECT_TRUE(t.queries().empty()) << f.name;
    }
  }
}

// Looks up one object by a CUID given as a BSTR. A personal category is found through the
// corporate area.
TEST(CategoryCollectionsTest, InfoObjectByCuid) {
  Tree t;
  ProcessScope process(false);
  RepositoryProbe alice("token-alice", false);
  const std::string cuid = t.repo()->cuidOf(t.alpha);
  CComPtr<ISInfoObject> found;
  zq_utf8string err;
  CComBSTR wide(cuid.c_str());
  ASSERT_TRUE(alice._getInfoObjectByCUID(RepoTypeCorporate, wide, &found, err)) << err;
  EXPECT_EQ(IdOf(found), t.alpha);
  EXPECT_EQ(t.queries().back(),
            "select SI_NAME, SI_CUID, SI_ID from ci_infoobjects where SI_CUID = '" + cuid + "'");

  // A CUID that matches nothing is quoted with its quote doubled. The lookup fails at the count
  // step, leaving found null and logging one record with an empty SDK error text.
  CComBSTR quoted(u"no'such");
  lqtools::test::LogCapture capture;
  EXPECT_FALSE(alice._getInfoObjectByCUID(RepoTypeCorporate, quoted, &found, err));
  EXPECT_TRUE(found == nullptr);
  EXPECT_EQ(t.queries().back(),
            "select SI_NAME, SI_CUID, SI_ID from ci_infoobjects where SI_CUID = 'no''such'");
  EXPECT_EQ(Records(capture), std::vector<std::string>{
                                  "E:get info object count failed in _getInfoObjectByCUID. InfoSDK Error:"});

  // Makes the CUID query itself fail, so err and the record carry the injected text.
  t.failOn("ISInfoStore::Query");
  ExpectInjectedFailure(
      "query",
      [&](zq_utf8string& failure) {
        return alice._getInfoObjectByCUID(RepoTypeCorporate, wide, &found, failure);
      },
      "get query info object failed in _getInfoObjectByCUID");
}

}  // namespace
