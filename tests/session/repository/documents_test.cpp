// Document listings (area, folder, category), one document's description, the
// id/CUID translations and the inbox lookup, over a repository that holds a
// document of every kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com/object.h"
#include "session/document_kinds.h"
#include "tests/session/session_test_support.h"

namespace {

using session_testing::FailOn;
using session_testing::ProcessScope;
using session_testing::Records;
using session_testing::TestRepository;

// Update times are read as local times: the process runs in UTC.
class UtcEnvironment : public ::testing::Environment {
 public:
  // SetUp runs before any test. Setting TZ and then calling tzset makes local-time conversions in
  // the code under test equal UTC, so the expected seconds below hold on any host.
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};
// Registering at namespace scope adds the environment before the tests run. gtest takes ownership
// of the environment, and the pointer is kept only so the call happens during static
// initialisation.
[[maybe_unused]] const auto* const kUtc = ::testing::AddGlobalTestEnvironment(new UtcEnvironment);

// COM dates and their seconds since 1970 (UTC).
constexpr double kMarch2024 = 45352.5;  // 2024-03-01 12:00:00
// This is the updateTime expected for every object, because add() gives each one SI_UPDATE_TS =
// kMarch2024 unless its properties already carry a time.
constexpr int32_t kMarch2024Seconds = 1709294400;
constexpr double kYear2040 = 51136.0;  // 2040-01-01 00:00:00, beyond 32 bits
// 2040-01-01 is 2208988800 seconds after 1970, more than an int32_t holds. The listed updateTime
// keeps only the low 32 bits, so the expected value is 2208988800 − 4294967296 = −2085978496.
constexpr int32_t kYear2040Wrapped = static_cast<int32_t>(2208988800LL - 4294967296LL);

// kListingColumns is the prefix for area and folder listings. kListColumns, below, is the prefix
// for listings by id or CUID and lacks the trailing space. Keeping both lets each query text be
// compared character for character.
constexpr char kListingColumns[] =
    "select TOP 1000000 SI_ID, SI_PARENT_CUID, SI_NAME, SI_CUID, SI_PROGID, SI_DESCRIPTION, SI_OWNER, SI_UPDATE_TS, ";
constexpr char kListColumns[] =
    "select TOP 1000000 SI_ID, SI_PARENT_CUID, SI_NAME, SI_CUID, SI_PROGID, SI_DESCRIPTION, SI_OWNER, SI_UPDATE_TS,";

// Prefixes a kind with the prog-id namespace every document here is stored under. The plug-in
// registry is looked up by these full names.
std::string Pid(const std::string& kind) { return "LumoraEnterprise." + kind; }

// The repository: a document of every kind (and objects a listing must
// leave out) in corporate folders, alice's favorites and inbox, categories.
struct DocumentWorld {
  TestRepository world;
  ProcessScope process{false};
  // Ids are keyed by title, so every title added must be distinct. A repeated title would
  // overwrite the earlier id, and the checks would then look up the wrong object.
  std::map<std::string, int32_t> id;  // by title

  // Builds an object spec, registers it with the builder and records the new id under its title.
  // It returns the id so a folder's creation can be nested as the parent argument of its child.
  int32_t add(const std::string& kind, const std::string& title, int32_t parent, sdk::PropertyBag props = {},
              const std::string& cuid = "", const std::string& description = "") {
    sdk::testing::ObjectSpec object;
    object.progId = Pid(kind);
    object.title = title;
    object.parentId = parent;
    object.cuid = cuid;
    object.description = description;
    // This runs before props is moved into the spec. An SI_UPDATE_TS passed by the caller (as for
    // "Far future") is kept, and every other object gets the March 2024 time.
    if (props.find("SI_UPDATE_TS") == nullptr) props.set("SI_UPDATE_TS", sdk::Value(sdk::Date{kMarch2024}));
    object.properties = std::move(props);
    return id[title] = world.builder.add(std::move(object));
  }
  static sdk::PropertyBag Props(std::initializer_list<std::pair<const char*, sdk::Value>> values) {
    sdk::PropertyBag bag;
    for (const auto& [name, value] : values) bag.set(name, value);
    return bag;
  }

  // Objects are added parent first, because add() needs the parent's id. Grants and categories
  // come after the documents they name, since they read ids recorded in id by earlier add() calls.
  DocumentWorld() {
    auto& b = world.builder;
    // The Sales CUID holds a quote, so the parent-name query issued by every Sales listing must
    // double it to match.
    const int32_t sales = add("Folder", "Sales", sdk::ids::kCorporateRoot, {}, "sales'cuid");
    const int32_t q1 = add("Folder", "Q1", sales);
    const int32_t secret = add("Folder", "Secret", sdk::ids::kCorporateRoot);
    // Revenue is the only listed document with text keywords and a description; RecordsOfEveryKind
    // expects empty strings for all others.
    add("Report", "Revenue", sales, Props({{"SI_KEYWORD", sdk::Value("money, sales")}}), "", "Monthly revenue");
    add("Orvik", "Orders", sales);
    // Plan's SI_FORMAT gives it the extension "xlqd". Draft, the same kind without a format, is
    // expected to list as "lqd".
    add("Analytic", "Plan", sales, Props({{"SI_FORMAT", sdk::Value("xlqd")}}));
    add("Analytic", "Draft", sales);
    add("Analysis", "Study", sales);
    add("Excel", "Budget", sales);
    add("Hyperlink", "Portal", sales);
    add("Powerpoint", "Slides", sales);
    add("Rtf", "Letter", sales);
    // An update time past the 32-bit range, checked against kYear2040Wrapped.
    add("Txt", "Far future", sales, Props({{"SI_UPDATE_TS", sdk::Value(sdk::Date{kYear2040})}}));
    // The keywords here are a property bag rather than text, and the CUID holds a quote for
    // ByCuidListDoublesQuotes and the CUID lookups.
    add("Word", "O'Brien's memo", sales, Props({{"SI_KEYWORD", sdk::Value::NewBag()}}), "doc'cuid");
    add("FullClient", "Legacy", sales);
    // SI_ISDEFINITION 0 keeps this process in listings, while the value 1 below leaves "Pipeline
    // template" out.
    add("Velmorand.AnalysisProcess", "Pipeline", sales, Props({{"SI_ISDEFINITION", sdk::Value(int32_t{0})}}));
    add("Agnostic", "notes.tar.gz", sales);
    add("Agnostic", "README", sales);
    add("Flash", "Intro", sales);
    add("MDAnalysis", "Cube", sales);
    add("BV.BrivantEnterprise", "Board", sales);
    // Left out of every folder or area listing.
    add("Velmorand.AnalysisProcess", "Pipeline template", sales, Props({{"SI_ISDEFINITION", sdk::Value(int32_t{1})}}));
    // SI_INSTANCE 1 marks a run; the listing queries filter with "SI_INSTANCE != 1".
    add("Report", "Revenue run", sales, Props({{"SI_INSTANCE", sdk::Value(int32_t{1})}}));
    // A kind the listings do not know: it is absent from kSalesDocuments, yet category Q1 links to
    // it.
    add("Mystery", "Mystery", sales);
    add("Pdf", "Q1 deck", q1);
    // A document alice may see in a folder she may not.
    add("Pdf", "Behind secret", secret);
    // View rights are granted on the folder and on the document with different last arguments. The
    // area listing is expected to list the document while the Secret folder's name stays
    // unresolved, shown by its CUID.
    b.grant(world.alice.user, secret, sdk::rights::kView, 2);
    b.grant(world.alice.user, id["Behind secret"], sdk::rights::kView, 1);

    // "0" and "2024 Plans" are category names that begin with digits, used to test how
    // GetDocuments reads a folder text.
    const int32_t salesCategory = b.category("Sales");
    b.category("Q1", salesCategory, {id["Revenue"], id["Mystery"], id["Q1 deck"]});
    b.category("0", sdk::ids::kCorporateCategoryRoot, {id["Orders"]});
    b.category("2024 Plans", sdk::ids::kCorporateCategoryRoot, {id["Plan"]});

    const auto& alice = world.alice;
    add("Rtf", "My letter", alice.favorites);
    // "Old" is a folder inside favorites, so "Old notes" checks that the personal area lists
    // documents below the top level.
    add("Txt", "Old notes", add("Folder", "Old", alice.favorites));
    b.personalCategory("Mine", alice.personalCategories, {id["My letter"]});

    // alice's inbox: three copies linked to Revenue (the newest neither the
    // first nor the last stored), copies found by title, one a level down.
    const auto linked = [&](double created) {
      return Props({{"SI_TARGETID", sdk::Value(id["Revenue"])}, {"SI_CREATION_TIME", sdk::Value(sdk::Date{created})}});
    };
    add("Report", "Revenue:middle", alice.inbox, linked(45001));
    add("Report", "Revenue:newest", alice.inbox, linked(45002));
    add("Report", "Revenue:oldest", alice.inbox, linked(45000));
    // Unlinked copies matched by title: FindInboxDocument looks for "<name> : <suffix>" titles and
    // then checks the extension.
    add("Excel", "Budget : 2024", alice.inbox);
    add("Txt", "Budget : old", alice.inbox);
    add("Word", "O'Brien's memo : 3", alice.inbox);
    add("Hyperlink", "Portal : 1", alice.inbox);
    // "Letter : 9" lies one folder below the inbox; only the ancestor-based inbox query of the
    // 64-bit line finds it.
    add("Rtf", "Letter : 9", add("Folder", "Archive", alice.inbox));
    // The universe is an app object, the one id that GetDocumentInfoAppIDFromCUID is expected to
    // find.
    id["universe"] = b.universe("Sales universe");
  }

  // id.at throws on an unknown title rather than inserting a zero id, as id[] would.
  std::string cuidOf(const std::string& title) const { return world.repo->cuidOf(id.at(title)); }
};

// Sorting makes the comparisons independent of the order in which the session returns documents.
std::vector<std::string> Names(const std::vector<Document>& docs) {
  std::vector<std::string> names;
  for (const Document& d : docs) names.push_back(d.name.str());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Every document listed in Sales: all Sales objects except the subfolder Q1, the definition, the
// run and the unknown kind. Without TESSARAN_LINE32, "Board" is also listed.
const std::vector<std::string> kSalesDocuments = Sorted({
    "Revenue", "Orders", "Plan", "Draft", "Study", "Budget", "Portal", "Slides", "Letter", "Far future",
    "O'Brien's memo", "Legacy", "Pipeline", "notes.tar.gz", "README", "Intro", "Cube",
#ifndef TESSARAN_LINE32
    "Board",  // this line's kind 17
#endif
});

// Appends extra names and re-sorts, so the result still compares equal to the sorted output of
// Names().
std::vector<std::string> With(std::vector<std::string> names, std::initializer_list<const char*> more) {
  names.insert(names.end(), more.begin(), more.end());
  return Sorted(names);
}

TEST(DocumentListingTest, FolderTextsChooseAreaFolderOrCategory) {
  DocumentWorld w;
  // The Sales folder's id as text, which GetDocuments reads as a folder.
  const std::string sales = std::to_string(w.id["Sales"]);
  struct Case {
    std::string folder;
    bool ok;
    std::vector<std::string> names;
    std::string failingQuery = "";  // a query text part made to fail
  };
  // An empty text lists the whole corporate area. A text that begins with digits is read as a
  // folder id from those digits, so "<id>abc" still lists Sales and "2024 Plans" asks for folder
  // 2024, finds nothing and tries no category. "0" instead lists the category named "0".
  // "Sales/Q1" is a category path whose unknown kind is dropped, and "Sales/Nowhere" fails.
  const Case cases[] = {
      {"", true, With(kSalesDocuments, {"Q1 deck", "Behind secret"})},
      {sales, true, kSalesDocuments},
      {sales + "abc", true, kSalesDocuments},
      // A number names a folder even when it has no documents: no category.
      {"2024 Plans", true, {}},
      // The folder listing fails: the text is a category path after all.
      {"2024 Plans", true, {"Plan"}, "SI_PARENTID =2024"},
      {"0", true, {"Orders"}},
      // The category's unknown kind is not described.
      {"Sales/Q1", true, {"Q1 deck", "Revenue"}},
      {"Sales/Nowhere", false, {}},
  };
  NXSession session("token-alice", false);
  for (const Case& c : cases) {
    // FailOn returns the rule's id, so 0 means no rule was set. The rule is removed after the case
    // so it cannot affect the next one.
    const int rule = c.failingQuery.empty() ? 0 : FailOn(w.world.repo, "ISInfoStore::Query", c.failingQuery);
    std::vector<Document> docs;
    zq_utf8string err;
    EXPECT_EQ(session.GetDocuments(RepoTypeCorporate, c.folder, docs, err), c.ok) << c.folder << ": " << err;
    EXPECT_EQ(Names(docs), c.names) << c.folder;
    if (rule != 0) w.world.repo->faults().remove(rule);
  }
}

TEST(DocumentListingTest, RecordsOfEveryKind) {
  DocumentWorld w;
  NXSession session("token-alice", false);
  // The vector starts with one record to show that listing appends and never clears what the
  // caller passed.
  std::vector<Document> docs(1);
  docs[0].name = "kept";
  zq_utf8string sales = std::to_string(w.id["Sales"]);
  zq_utf8string err;
  // Clearing the activity log leaves only this call's queries for the comparison below.
  w.world.repo->activity().clear();
  ASSERT_TRUE(session.GetCorporateDocuments(docs, sales, err)) << err;
  // Appended after what the vector held.
  ASSERT_EQ(docs.size(), kSalesDocuments.size() + 1);
  EXPECT_EQ(docs[0].name, "kept");
  // Two queries: the documents, then their one parent (quote doubled).
  EXPECT_EQ(w.world.repo->activity().queryTexts(),
            (std::vector<std::string>{
                kListingColumns +
                    std::string("SI_PERSONAL_CATEGORIES, SI_CORPORATE_CATEGORIES from ci_infoobjects where  SI_INSTANCE "
                                "!= 1 AND SI_PARENTID =") +
                    sales.str() + " AND " + document_kinds::KindFilter(),
                "select SI_NAME, SI_CUID from ci_infoobjects where SI_CUID in ('sales''cuid')"}));
  // A kind 3 document without a format is listed; err keeps the reader's text.
  EXPECT_EQ(err, "The object has no property 'SI_FORMAT'.");

  struct Expected {
    DocumentType kind;
    const char* ext;
  };
  const std::map<std::string, Expected> expected = {
      {"Revenue", {DocTypeReport, "rpt"}},         {"Orders", {DocTypeOrvik, "ovd"}},
      {"Plan", {DocTypeAnalytic, "xlqd"}},         {"Draft", {DocTypeAnalytic, "lqd"}},
      {"Study", {DocTypeAnalysis, "aan"}},         {"Budget", {DocTypeExcel, "xls"}},
      {"Portal", {DocTypeHyperlink, "url"}},       {"Slides", {DocTypePowerpoint, "ppt"}},
      {"Letter", {DocTypeRtf, "rtf"}},             {"Far future", {DocTypeTxt, "txt"}},
      {"O'Brien's memo", {DocTypeWord, "doc"}},    {"Legacy", {DocTypeFullClient, "rep"}},
      {"Pipeline", {DocTypeAnalysisProcess, "vmi"}}, {"notes.tar.gz", {DocTypeAgnostic, "tar.gz"}},
      {"README", {DocTypeAgnostic, ""}},           {"Intro", {DocTypeFlash, "swf"}},
      {"Cube", {DocTypeMDAnalysis, "amw"}},
#ifndef TESSARAN_LINE32
      {"Board", {DocTypeBrivantEnterprise, "swf2"}},
#endif
  };
  // The loop starts at 1, skipping the caller's "kept" record.
  for (std::size_t i = 1; i < docs.size(); ++i) {
    const Document& d = docs[i];
    const auto it = expected.find(d.name.str());
    ASSERT_NE(it, expected.end()) << d.name;
    EXPECT_EQ(d.docType, it->second.kind) << d.name;
    EXPECT_EQ(d.ext, it->second.ext) << d.name;
    EXPECT_EQ(d.id, w.id[d.name.str()]) << d.name;
    EXPECT_EQ(d.cuid, w.cuidOf(d.name.str())) << d.name;
    EXPECT_EQ(d.repoType, RepoTypeCorporate) << d.name;
    EXPECT_EQ(d.folder, "Sales") << d.name;
    EXPECT_EQ(d.owner, "Administrator") << d.name;
    // Only "Far future" carries the post-2038 time and so the wrapped value; every other record
    // has the default time from add().
    EXPECT_EQ(d.updateTime, d.name == "Far future" ? kYear2040Wrapped : kMarch2024Seconds) << d.name;
    EXPECT_EQ(d.reserved, 0) << d.name;
    EXPECT_TRUE(d.categories.empty()) << d.name;
    // Keywords that are no text (O'Brien's) are left as they were.
    EXPECT_EQ(d.keywords, d.name == "Revenue" ? "money, sales" : "") << d.name;
    EXPECT_EQ(d.description, d.name == "Revenue" ? "Monthly revenue" : "") << d.name;
  }
}

TEST(DocumentListingTest, AreasAndCategoryQueries) {
  DocumentWorld w;
  NXSession session("token-alice", false);
  zq_utf8string err;
  std::vector<Document> docs;
  w.world.repo->activity().clear();
  // With an empty folder text, the area query selects by SI_ANCESTOR over the corporate root, so
  // nested documents such as "Q1 deck" and "Behind secret" are included.
  ASSERT_TRUE(session.GetDocuments(RepoTypeCorporate, "", docs, err)) << err;
  const std::vector<std::string> queries = w.world.repo->activity().queryTexts();
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[0], kListingColumns +
                            std::string("SI_CORPORATE_CATEGORIES from ci_infoobjects where  SI_INSTANCE != 1 AND "
                                        "SI_ANCESTOR =23 AND ") +
                            document_kinds::KindFilter());
  // Each parent once; the folder alice may not see stays named by its CUID.
  EXPECT_EQ(queries[1], "select SI_NAME, SI_CUID from ci_infoobjects where SI_CUID in ('sales''cuid', '" +
                            w.cuidOf("Q1") + "', '" + w.cuidOf("Secret") + "')");
  for (const Document& d : docs) {
    // Names come from the second query: Q1 resolves to its name, while Secret, which yields no
    // name, keeps its CUID as the folder text.
    const std::string folder = d.name == "Q1 deck" ? "Q1" : d.name == "Behind secret" ? w.cuidOf("Secret") : "Sales";
    EXPECT_EQ(d.folder, folder) << d.name;
  }

  docs.clear();
  // The personal area includes "Old notes" from a subfolder but no folder object.
  ASSERT_TRUE(session.GetDocuments(RepoTypePersonal, "", docs, err)) << err;
  EXPECT_EQ(Names(docs), Sorted({"My letter", "Old notes"}));
  docs.clear();
  // The inbox listing has the nested "Letter : 9" but not the Archive folder, and each record is
  // marked RepoTypeInbox.
  ASSERT_TRUE(session.GetInboxDocuments(docs, err)) << err;
  EXPECT_EQ(Names(docs), Sorted({"Revenue:middle", "Revenue:newest", "Revenue:oldest", "Budget : 2024", "Budget : old",
                                 "O'Brien's memo : 3", "Portal : 1", "Letter : 9"}));
  for (const Document& d : docs) EXPECT_EQ(d.repoType, RepoTypeInbox) << d.name;
  docs.clear();
  zq_utf8string mine = "Mine";
  // The text names a personal category, so only its one member is listed.
  ASSERT_TRUE(session.GetPersonalDocuments(docs, mine, err)) << err;
  EXPECT_EQ(Names(docs), std::vector<std::string>{"My letter"});
  EXPECT_EQ(docs[0].repoType, RepoTypePersonal);

  // A category lists by id, without the kind filter, in the list's order.
  docs.clear();
  w.world.repo->activity().clear();
  ASSERT_TRUE(session.GetDocuments(RepoTypeCorporate, "Sales/Q1", docs, err)) << err;
  const std::string byIds = kListColumns + std::string("SI_CORPORATE_CATEGORIES from ci_infoobjects where SI_ID in (") +
                            std::to_string(w.id["Revenue"]) + "," + std::to_string(w.id["Mystery"]) + "," +
                            std::to_string(w.id["Q1 deck"]) + ")";
  const std::vector<std::string> categoryQueries = w.world.repo->activity().queryTexts();
  // A category listing issues more than one query, so the check only requires that the by-id query
  // is among them.
  EXPECT_NE(std::find(categoryQueries.begin(), categoryQueries.end(), byIds), categoryQueries.end());
}

// A caller's CUID list.
class CuidList : public com::ComObject<ISObjectRelativeStringIDs> {
 public:
  explicit CuidList(std::vector<std::string> cuids) : cuids_(std::move(cuids)) {}
  HRESULT get_Count(LONG* count) override {
    *count = static_cast<LONG>(cuids_.size());
    return S_OK;
  }
  HRESULT get_Item(VARIANT index, BSTR* text) override {
    if (index.vt != VT_I4 || index.lVal < 1 || index.lVal > static_cast<LONG>(cuids_.size())) return E_INVALIDARG;
    *text = CComBSTR(cuids_[index.lVal - 1].c_str()).Detach();
    return S_OK;
  }
  HRESULT Add(BSTR) override { return E_NOTIMPL; }

 private:
  std::vector<std::string> cuids_;
};

// Exposes the protected CUID-list listing so the test can call it directly.
struct DocumentProbe : NXSession {
  using NXSession::NXSession;
  using NXSession::_getDocumentsByCUIDs;
};

TEST(DocumentListingTest, RecordsBeforeAFailureStay) {
  DocumentWorld w;
  NXSession session("token-alice", false);
  // Extension lookup fails for every plug-in kind.
  FailOn(w.world.repo, "ISPluginInterface::get_FileExtensions");
  std::vector<Document> docs(1);
  docs[0].name = "kept";
  zq_utf8string err;
  // The listing returns false, yet records completed before the failing kind stay in docs.
  EXPECT_FALSE(session.GetDocuments(RepoTypeCorporate, "", docs, err));
  // Stored in this order; the first plug-in kind (Study) fails.
  EXPECT_EQ(Names(docs), Sorted({"kept", "Revenue", "Orders", "Plan", "Draft"}));
}

TEST(DocumentListingTest, ByCuidListDoublesQuotes) {
  DocumentWorld w;
  DocumentProbe session("token-alice", false);
  // The first CUID holds a quote; the expected query doubles it and, unlike the parent query, puts
  // no space after the comma.
  CComPtr<CuidList> cuids = com::MakeComObject<CuidList>(std::vector<std::string>{"doc'cuid", w.cuidOf("Orders")});
  std::vector<Document> docs;
  zq_utf8string err;
  w.world.repo->activity().clear();
  ASSERT_TRUE(session._getDocumentsByCUIDs(RepoTypePersonal, cuids, docs, err)) << err;
  EXPECT_EQ(Names(docs), Sorted({"O'Brien's memo", "Orders"}));
  EXPECT_EQ(w.world.repo->activity().queryTexts().at(0),
            kListColumns + std::string("SI_PERSONAL_CATEGORIES from ci_infoobjects where SI_CUID in ('doc''cuid','") +
                w.cuidOf("Orders") + "')");
}

TEST(DocumentInfoTest, FoundUnknownKindAndMissing) {
  DocumentWorld w;
  NXSession session("token-alice", false);
  zq_utf8string err;
  Document doc;
  w.world.repo->activity().clear();
  // A personal-area lookup queries SI_PERSONAL_CATEGORIES by SI_ID and resolves the parent
  // folder's name.
  ASSERT_TRUE(session.GetDocumentInfo(RepoTypePersonal, w.id["Q1 deck"], doc, err)) << err;
  EXPECT_EQ(w.world.repo->activity().queryTexts().at(0),
            "select SI_ID, SI_PARENT_CUID, SI_NAME, SI_CUID, SI_PROGID, SI_DESCRIPTION, SI_OWNER, SI_UPDATE_TS, "
            "SI_PERSONAL_CATEGORIES from ci_infoobjects where SI_ID = " +
                std::to_string(w.id["Q1 deck"]));
  EXPECT_EQ(doc.name, "Q1 deck");
  EXPECT_EQ(doc.folder, "Q1");
  EXPECT_EQ(doc.ext, "pdf");
  EXPECT_EQ(doc.repoType, RepoTypePersonal);

  // The record is not reset: a plug-in that declares no extension leaves the
  // caller's.
  sdk::PluginInfo pdf = w.world.repo->plugins().find("LumoraEnterprise.Pdf");
  pdf.fileExtensions.clear();
  w.world.repo->plugins().add(pdf);
  Document preset;
  preset.ext = "kept";
  ASSERT_TRUE(session.GetDocumentInfo(RepoTypeCorporate, w.id["Q1 deck"], preset, err)) << err;
  EXPECT_EQ(preset.ext, "kept");

  // An unknown kind: only the area and the kind are written.
  Document unknown;
  unknown.name = "kept";
  ASSERT_TRUE(session.GetDocumentInfo(RepoTypeCorporate, w.id["Mystery"], unknown, err)) << err;
  EXPECT_EQ(unknown.docType, DocTypeUnknown);
  EXPECT_EQ(unknown.name, "kept");
  EXPECT_EQ(unknown.id, -1);

  // Records(capture) renders each log record as a level letter, a colon and the message.
  lqtools::test::LogCapture capture;
  err = "";
  // A missing id returns false with a message naming the id, and logs one error record.
  EXPECT_FALSE(session.GetDocumentInfo(RepoTypeCorporate, 987654, doc, err));
  EXPECT_EQ(err, "The document with id 987654 could not be found.");
  EXPECT_EQ(Records(capture), std::vector<std::string>{"E:can not find the document in GetDocuemntInfo"});
}

TEST(DocumentIdTest, TranslationsBetweenIdsAndCuids) {
  DocumentWorld w;
  NXSession session("token-alice", false);
  struct Case {
    std::string cuid;
    bool app;
    int32_t id;  // 0: not found
    std::string query;
  };
  // Each case gives a CUID, whether to search app objects, the id expected (0 when none) and the
  // exact query. Quotes in a CUID are doubled, so the one holding "OR" is matched as a single
  // literal and finds nothing. Revenue is not an app object, so searching its CUID among app
  // objects misses.
  const Case cases[] = {
      {"doc'cuid", false, w.id["O'Brien's memo"],
       "select SI_ID, SI_CUID from ci_infoObjects where SI_CUID = 'doc''cuid'"},
      {"doc", false, 0, "select SI_ID, SI_CUID from ci_infoObjects where SI_CUID = 'doc'"},
      {"x' OR SI_ID > '0", false, 0, "select SI_ID, SI_CUID from ci_infoObjects where SI_CUID = 'x'' OR SI_ID > ''0'"},
      {w.cuidOf("universe"), true, w.id["universe"],
       "select SI_ID, SI_CUID from ci_appObjects where SI_CUID = '" + w.cuidOf("universe") + "'"},
      {w.cuidOf("Revenue"), true, 0, "select SI_ID, SI_CUID from ci_appObjects where SI_CUID = '" + w.cuidOf("Revenue") + "'"},
  };
  for (const Case& c : cases) {
    w.world.repo->activity().clear();
    lqtools::test::LogCapture capture;
    zq_utf8string cuid = c.cuid;
    zq_utf8string err = "untouched";
    // −7 is a sentinel; a miss must leave id as it was.
    int32_t id = -7;
    const bool found = c.app ? session.GetDocumentInfoAppIDFromCUID(cuid, id, err)
                             : session.GetDocumentIDFromCUID(cuid, id, err);
    EXPECT_EQ(found, c.id != 0) << c.cuid;
    EXPECT_EQ(id, c.id != 0 ? c.id : -7) << c.cuid;
    // A miss is not an error: err stays "untouched" and nothing is logged.
    EXPECT_EQ(err, "untouched") << c.cuid;
    EXPECT_TRUE(capture.records().empty()) << c.cuid;
    EXPECT_EQ(w.world.repo->activity().queryTexts(), std::vector<std::string>{c.query}) << c.cuid;
  }
  zq_utf8string cuid;
  zq_utf8string err = "untouched";
  ASSERT_TRUE(session.GetDocumentCUIDFromID(w.id["Budget"], cuid, err));
  EXPECT_EQ(cuid, w.cuidOf("Budget"));
  cuid = "kept";
  // An unknown id returns false, leaving both cuid and err as they were.
  EXPECT_FALSE(session.GetDocumentCUIDFromID(987654, cuid, err));
  EXPECT_EQ(cuid, "kept");
  EXPECT_EQ(err, "untouched");
}

TEST(InboxLookupTest, ByLinkThenByTitleAndExtension) {
  DocumentWorld w;
  NXSession session("token-alice", false);
  // Selects which expected column applies, since the two build lines search the inbox differently.
  const bool line32 =
#ifdef TESSARAN_LINE32
      true;
#else
      false;
#endif
  // found is the title expected on the 64-bit line and found32 the one expected with
  // TESSARAN_LINE32; null means no match is expected.
  struct Case {
    const char* target;
    std::string name, ext;
    const char* found;  // null: none
    const char* found32;
  };
  // The 32-bit line is expected to search only direct children of the inbox and only the target's
  // own kind. That is why "Budget : old" (a Txt) and the nested "Letter : 9" are not found there.
  // An empty extension matches "Portal : 1", while "url" does not.
  const Case cases[] = {
      // Linked copies win whatever their title and extension; the newest first.
      {"Revenue", "anything", "zzz", "Revenue:newest", "Revenue:newest"},
      {"Budget", "Budget", "XLS", "Budget : 2024", "Budget : 2024"},
      // Another kind than the target's is found only on the 64-bit line.
      {"Budget", "Budget", "txt", "Budget : old", nullptr},
      {"O'Brien's memo", "O'Brien's memo", "doc", "O'Brien's memo : 3", "O'Brien's memo : 3"},
      // A LIKE wildcard in the name matches more titles; the extension decides.
      {"Budget", "B_dget", "xls", "Budget : 2024", "Budget : 2024"},
      {"Portal", "Portal", "", "Portal : 1", "Portal : 1"},
      {"Portal", "Portal", "url", nullptr, nullptr},
      // A level below the inbox.
      {"Letter", "Letter", "rtf", "Letter : 9", nullptr},
      {"Letter", "Nothing", "rtf", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const char* wanted = line32 ? c.found32 : c.found;
    lqtools::test::LogCapture capture;
    Document doc;
    doc.name = "kept";
    zq_utf8string err = "untouched";
    EXPECT_EQ(session.FindInboxDocument(w.id[c.target], c.name, c.ext, doc, err), wanted != nullptr)
        << c.name << "/" << c.ext << ": " << err;
    // A found copy's id is written to the record while its name is not, so doc.name stays "kept".
    EXPECT_EQ(doc.id, wanted != nullptr ? w.id[wanted] : -1) << c.name << "/" << c.ext;
    EXPECT_EQ(doc.name, "kept");
    EXPECT_EQ(err, "untouched") << c.name << "/" << c.ext;
    EXPECT_TRUE(capture.records().empty()) << c.name << "/" << c.ext;
  }

  w.world.repo->activity().clear();
  Document doc;
  zq_utf8string err;
  EXPECT_TRUE(session.FindInboxDocument(w.id["O'Brien's memo"], "O'Brien's memo", "doc", doc, err));
  std::vector<std::string> queries = w.world.repo->activity().queryTexts();
  // On the 32-bit line a prog-id query comes first, so only the last two queries are compared on
  // both lines.
  ASSERT_GE(queries.size(), 2u);
  const std::string target = std::to_string(w.id["O'Brien's memo"]);
  const std::string inbox = std::to_string(w.world.alice.inbox);
#ifdef TESSARAN_LINE32
  // The target's prog-id limits the search to that one kind, and SI_PARENTID limits it to direct
  // children of the inbox.
  EXPECT_EQ(queries.front(), "select SI_PROGID from ci_infoobjects where SI_ID=" + target);
  const std::string place = "SI_PARENTID =" + inbox;
  const std::string kinds = "SI_PROGID = 'LumoraEnterprise.Word'";
#else
  const std::string place = "SI_ANCESTOR =" + inbox;
  const std::string kinds = document_kinds::KindFilter();
#endif
  // Keeps only the final two queries: first the linked copies ordered newest first, then titles
  // LIKE "<name> : %" with the name's quotes doubled.
  queries.erase(queries.begin(), queries.end() - 2);
  EXPECT_EQ(queries, (std::vector<std::string>{
                         "select TOP 1000000 SI_ID, SI_NAME, SI_PROGID, SI_TARGETID from ci_infoobjects where  " + place +
                             " AND SI_TARGETID = " + target + " AND " + kinds + " ORDER BY SI_CREATION_TIME DESC",
                         "select TOP 1000000 SI_ID, SI_NAME, SI_PROGID from ci_infoobjects where  " + place +
                             " AND SI_NAME LIKE 'O''Brien''s memo : %' AND " + kinds}));
}

TEST(DocumentMembersTest, InvalidSessionIsRefusedFirst) {
  DocumentWorld w;
  NXSession session("no-such-token", false);
  // A token the test repository does not know, so the session is invalid from the start.
  ASSERT_FALSE(session.IsValid());
  const std::function<bool(zq_utf8string&)> calls[] = {
      [&](zq_utf8string& err) {
        std::vector<Document> docs;
        return session.GetDocuments(RepoTypeCorporate, "", docs, err);
      },
      [&](zq_utf8string& err) {
        Document doc;
        return session.GetDocumentInfo(RepoTypeCorporate, 1, doc, err);
      },
      [&](zq_utf8string& err) {
        zq_utf8string cuid = "c";
        int32_t id = 0;
        return session.GetDocumentIDFromCUID(cuid, id, err);
      },
      [&](zq_utf8string& err) {
        zq_utf8string cuid = "c";
        int32_t id = 0;
        return session.GetDocumentInfoAppIDFromCUID(cuid, id, err);
      },
      [&](zq_utf8string& err) {
        zq_utf8string cuid;
        return session.GetDocumentCUIDFromID(1, cuid, err);
      },
      [&](zq_utf8string& err) {
        Document doc;
        return session.FindInboxDocument(1, "n", "e", doc, err);
      },
  };
  w.world.repo->activity().clear();
  // Each member must return false with the same message, checked before any query is issued, as
  // the empty activity log then shows.
  for (const auto& call : calls) {
    zq_utf8string err;
    EXPECT_FALSE(call(err));
    EXPECT_EQ(err, "Invalid enterprise session.");
  }
  EXPECT_TRUE(w.world.repo->activity().queryTexts().empty());
}

TEST(DocumentMembersTest, FailedStepsReportTheirContext) {
  struct Case {
    const char* name;
    std::function<void(DocumentWorld&)> arrange;
    std::function<bool(NXSession&, DocumentWorld&, zq_utf8string&)> call;
    // record holds the logged context without the SDK's text. injected says whether that text, and
    // err, are the injected "Injected failure.".
    std::string record;  // the last record, without the SDK's text
    bool injected;       // the SDK's text is the injected one
  };
  // Builds an arrange step that makes one SDK operation fail, optionally only for query texts
  // containing the given text.
  const auto fail = [](const char* operation, const char* text = "") {
    return [operation, text](DocumentWorld& w) { FailOn(w.world.repo, operation, text); };
  };
  const auto area = [](NXSession& s, DocumentWorld&, zq_utf8string& err) {
    std::vector<Document> docs;
    return s.GetDocuments(RepoTypeCorporate, "", docs, err);
  };
  // Builds a call that looks for a copy of the titled target in the inbox.
  const auto inbox = [](const char* target, const char* name, const char* ext) {
    return [=](NXSession& s, DocumentWorld& w, zq_utf8string& err) {
      Document doc;
      return s.FindInboxDocument(w.id[target], name, ext, doc, err);
    };
  };
  const Case cases[] = {
      {"parents query", fail("ISInfoStore::Query", "select SI_NAME, SI_CUID"), area,
       "get query info object failed in _getParentMapFromInfoObjects", true},
      {"plug-in extensions", fail("ISPluginInterface::get_FileExtensions"), area,
       "get plugin file extensions failed in _getDocumentInfoFromInfoObject", true},
      {"no plug-in interface",
       [](DocumentWorld& w) {
         // Removing the plug-in facet from Excel makes the interface unavailable, so listing fails
         // with the SDK's own text rather than an injected one.
         w.world.repo->plugins().setFacet("LumoraEnterprise.Excel", sdk::ObjectFacet::Plugin, false);
       },
       area, "get plugin file extensions failed in _getDocumentInfoFromInfoObject", false},
      {"description", fail("ISInfoObject::get_Description"), area,
       "get document description failed in _getDocumentInfoFromInfoObject", true},
      {"no category interface",
       [](DocumentWorld& w) {
         w.world.repo->plugins().setFacet("LumoraEnterprise.Category", sdk::ObjectFacet::CorporateCategory, false);
       },
       [](NXSession& s, DocumentWorld&, zq_utf8string& err) {
         std::vector<Document> docs;
         return s.GetDocuments(RepoTypeCorporate, "Sales/Q1", docs, err);
       },
       "get category documents failed in GetDocuments", false},
      // The query of an unknown area lacks its table, and the store refuses it.
      {"unknown area", [](DocumentWorld&) {},
       [](NXSession& s, DocumentWorld&, zq_utf8string& err) {
         std::vector<Document> docs;
         // 7 is outside the RepoType values used elsewhere here; the resulting query is refused by
         // the store.
         return s.GetDocuments(static_cast<RepoType>(7), "", docs, err);
       },
       "get corporate documents failed in _getDocuments", false},
      {"document info query", fail("ISInfoStore::Query", "where SI_ID = "),
       [](NXSession& s, DocumentWorld& w, zq_utf8string& err) {
         Document doc;
         return s.GetDocumentInfo(RepoTypeCorporate, w.id["Budget"], doc, err);
       },
       "query document failed in GetDocuemntInfo", true},
      {"id of a CUID", fail("ISInfoObject::get_ID"),
       [](NXSession& s, DocumentWorld&, zq_utf8string& err) {
         zq_utf8string cuid = "doc'cuid";
         int32_t id = 0;
         return s.GetDocumentIDFromCUID(cuid, id, err);
       },
       "get doc ID failed in GetDocumentIDFromCUID", true},
      {"inbox link query", fail("ISInfoStore::Query", "SI_TARGETID = "), inbox("Revenue", "Revenue", "rpt"),
       "query objects failed in FindInboxDocument", true},
      {"inbox plug-in count", fail("ISObjectRelativeStringIDs::get_Count"), inbox("Budget", "Budget", "xls"),
       "get plugin file extension count failed in FindInboxDocument", true},
#ifdef TESSARAN_LINE32
      {"target kind", fail("ISInfoStore::Query", "select SI_PROGID from"), inbox("Budget", "Budget", "xls"),
       "unable to get the progid of the original document", true},
#endif
  };
  for (const Case& c : cases) {
    // A fresh repository and session for each case keep one case's failure rule from reaching the
    // next.
    DocumentWorld w;
    NXSession session("token-alice", false);
    c.arrange(w);
    lqtools::test::LogCapture capture;
    zq_utf8string err;
    EXPECT_FALSE(c.call(session, w, err)) << c.name;
    const std::vector<std::string> records = Records(capture);
    ASSERT_FALSE(records.empty()) << c.name;
    // Without injection, the SDK text in the record is whatever the call left in err.
    const std::string sdkText = c.injected ? "Injected failure." : err.str();
    // The last record joins the context and the SDK text, separated by ". InfoSDK Error:".
    EXPECT_EQ(records.back(), "E:" + c.record + ". InfoSDK Error:" + sdkText) << c.name;
    if (c.injected) {
      EXPECT_EQ(err, "Injected failure.") << c.name;
    }
  }
}

}  // namespace
