// The repository's value types and document kinds, the info-object property
// readers and array wrapper, the universe listing and delete-right test, and
// the prompt answers' XML form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "com/test_hooks.h"
#include "lqxmlparser/xml_dom.h"
#include "session/document_kinds.h"
#include "session/ssafe_array.h"
#include "tests/session/session_test_support.h"
#include "tessaran/analytic_info.h"
#include "tessaran/prompt_values.h"

namespace {

using session_testing::FailOn;
using session_testing::InjectedRecord;
using session_testing::ProcessScope;
using session_testing::Records;
using session_testing::TestRepository;

// The protected members under test.
struct RecordsProbe : NXSession {
  using NXSession::NXSession;
  using NXSession::_getDateProperty;
  using NXSession::_getDocTypeByProgID;
  using NXSession::_getObjectProperty;
  using NXSession::_getProgIDFromDocType;
  using NXSession::_getStringProperty;
};

#ifdef TESSARAN_LINE32
// The highest DocumentType value this build knows. When TESSARAN_LINE32 is defined, kind 17 is
// outside the table, so the tests below expect it to read as unknown (0) and to have no ProgID.
constexpr int kLastKind = 16;
#else
constexpr int kLastKind = 17;
#endif

// The object with that id, read through the session's own info store.
CComPtr<ISInfoObject> ObjectById(NXSession& session, int32_t id, const char* table = "ci_infoobjects") {
  // The id is put straight into the query text. The first item is fetched with index 1 because the
  // collections are indexed from 1, as the counting loops below also assume. EXPECT rather than
  // ASSERT lets the helper return, so a null object is still returned after the failure is
  // recorded.
  const std::string query = std::string("select SI_ID from ") + table + " where SI_ID = " + std::to_string(id);
  CComPtr<ISInfoObjects> found;
  EXPECT_EQ(session.GetInfoStore()->Query(CComBSTR(query.c_str()), &found), S_OK);
  CComPtr<ISInfoObject> object;
  if (found != nullptr) found->get_Item(CComVariant(int32_t{1}), &object);
  EXPECT_NE(object, nullptr) << query;
  return object;
}

// Narrows each OLECHAR to one char, which holds only for ASCII text. A null pointer stops the loop
// at once and gives "", so a BSTR that was never set compares as empty.
std::string Utf8(const OLECHAR* text) {
  std::string out;
  for (const OLECHAR* p = text; p != nullptr && *p != 0; ++p) out += static_cast<char>(*p);  // ASCII in these tests
  return out;
}

// Sets the process's time zone for one test and puts the previous one back.
class ScopedTimeZone {
 public:
  // previous_ stays empty when TZ was unset, so the destructor can tell "unset" apart from "set to
  // an empty text". tzset makes the C library read TZ again, so later local-time conversions use
  // the new zone.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Restores TZ exactly as it was: the saved text if there was one, otherwise no TZ at all. Then
  // tzset applies it again.
  ~ScopedTimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // Copying is deleted so that only one object restores the zone; two copies would each restore it
  // on destruction.
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

// A COM date from seconds since 1970 (UTC calendar fields).
double ComDate(int64_t seconds) { return 25569.0 + static_cast<double>(seconds) / 86400.0; }

// ---- Document kinds ----------------------------------------------------------------------------

TEST(DocumentKindsTest, IdentifiersMapBothWaysWhereTheTableSaysSo) {
  // The session is made for the token-alice identity inside a process scope. Only the static
  // mapping members are used here, so the repository's contents do not matter.
  TestRepository world;
  ProcessScope process(false);
  RecordsProbe session("token-alice", false);
  // Indexed by kind - 1: entry 0 is kind 1 and entry 16 is kind 17. The loop below covers all 17
  // entries even when kLastKind is 16.
  const char* const progIds[] = {
      "LumoraEnterprise.Report",     "LumoraEnterprise.Orvik",   "LumoraEnterprise.Analytic",
      "LumoraEnterprise.Analysis",   "LumoraEnterprise.Excel",   "LumoraEnterprise.Hyperlink",
      "LumoraEnterprise.Pdf",        "LumoraEnterprise.Powerpoint", "LumoraEnterprise.Rtf",
      "LumoraEnterprise.Txt",        "LumoraEnterprise.Word",    "LumoraEnterprise.FullClient",
      "LumoraEnterprise.Velmorand.AnalysisProcess", "LumoraEnterprise.Agnostic", "LumoraEnterprise.Flash",
      "LumoraEnterprise.MDAnalysis", "LumoraEnterprise.BV.BrivantEnterprise"};
  // Kind 17 is visited in every build. Under TESSARAN_LINE32, known is false for it, so its ProgID
  // must map to 0 and must not be named.
  for (int kind = 1; kind <= 17; ++kind) {
    const bool known = kind <= kLastKind;
    const std::string progId = progIds[kind - 1];
    std::string lower = progId;
    // The lowercased copy must map to the same kind, which shows that matching ignores ASCII case.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Unknown kinds are expected as 0. For example, kind 17 in the 16-kind build gives 0 for both
    // the exact and the lowercased name.
    const int expected = known ? kind : 0;
    EXPECT_EQ(session._getDocTypeByProgID(CComBSTR(progId.c_str())), expected) << progId;
    EXPECT_EQ(session._getDocTypeByProgID(CComBSTR(lower.c_str())), expected) << lower;
    // ProgIdOfKind returns nullptr for a kind it does not name. That is turned into "" so that one
    // comparison covers both outcomes.
    const char* named = document_kinds::ProgIdOfKind(static_cast<DocumentType>(kind));
    EXPECT_EQ(named != nullptr ? std::string(named) : std::string(), known ? progId : std::string()) << kind;

    // Kinds 5 to 11 are recognised but never named to the repository.
    const bool writable = known && (kind <= 4 || kind >= 12);
    // out starts as "kept" so that a false return can be seen to leave it alone. For example, kind
    // 7 returns false and out stays "kept", while kind 12 returns true and out becomes the twelfth
    // name.
    CComBSTR out("kept");
    EXPECT_EQ(session._getProgIDFromDocType(static_cast<DocumentType>(kind), out), writable) << kind;
    EXPECT_EQ(Utf8(out), writable ? progId : std::string("kept")) << kind;
  }
  // Near misses: a longer or shorter name, one letter off at either end, a
  // letter beyond ASCII whose UTF-8 form no name holds.
  for (const char* other : {"LumoraEnterprise.Folder", "", "LumoraEnterprise.Report2", "Report",
                            "LumoraEnterprise.Reporu", "MumoraEnterprise.Report", "LumoraEnterprise.Repört",
                            "LumoraEnterprise.Pd"}) {
    // Each near miss must be unknown, which rules out prefix, suffix and partial matches.
    EXPECT_EQ(session._getDocTypeByProgID(CComBSTR(other)), DocTypeUnknown) << other;
  }
  // A null BSTR is handled as an unknown name, not as an error.
  EXPECT_EQ(session._getDocTypeByProgID(nullptr), DocTypeUnknown);
  // Values outside 1..kLastKind are rejected by both mappings, and out keeps its text.
  for (int value : {0, 18, -1}) {
    CComBSTR out("kept");
    EXPECT_FALSE(session._getProgIDFromDocType(static_cast<DocumentType>(value), out)) << value;
    EXPECT_EQ(Utf8(out), "kept");
    EXPECT_EQ(document_kinds::ProgIdOfKind(static_cast<DocumentType>(value)), nullptr);
  }
}

TEST(DocumentKindsTest, ExtensionRulesOfTheListingAndTheInbox) {
  using document_kinds::ExtensionFrom;
  // Per kind 0..17: the listing's rule and the inbox's rule, as "text" for a
  // fixed text, "=fmt:lqd", "=title", "=plugin" or "=none".
  const char* const listing[] = {"=none", "rpt", "ovd",   "=fmt:lqd", "=plugin", "=plugin", "url",
                                 "=plugin", "=plugin", "=plugin", "=plugin", "=plugin", "rep", "vmi",
                                 "=title", "swf", "amw", kLastKind == 17 ? "swf2" : "=none"};
  // One entry per kind from 0 to 17, aligned with listing. An empty string is a fixed rule with no
  // text, which differs from "=none".
  const char* const inbox[] = {"=plugin", "rpt",     "ovd",     "lqd",     "=plugin", "=plugin",
                               "",        "=plugin", "=plugin", "=plugin", "=plugin", "=plugin",
                               "rep",     "=plugin", "=plugin", "=plugin", "=plugin", "=plugin"};
  // Turns a rule into one comparable string. For FormatProperty, the fixed field is printed after
  // "=fmt:", so kind 3 of the listing reads "=fmt:lqd".
  auto describe = [](document_kinds::ExtensionRule rule) -> std::string {
    switch (rule.from) {
      case ExtensionFrom::Fixed: return rule.fixed;
      case ExtensionFrom::FormatProperty: return std::string("=fmt:") + rule.fixed;
      case ExtensionFrom::TitleAfterDot: return "=title";
      case ExtensionFrom::Plugin: return "=plugin";
      case ExtensionFrom::NotDescribed: return "=none";
    }
    // Reached only for a from value outside the five enumerators, so a bad value shows as "?".
    return "?";
  };
  // Kind 0 is included. The listing gives it no extension, while the inbox falls back to the
  // plugin.
  for (int kind = 0; kind <= 17; ++kind) {
    EXPECT_EQ(describe(document_kinds::ListingExtension(static_cast<DocumentType>(kind))), listing[kind]) << kind;
    EXPECT_EQ(describe(document_kinds::InboxExtension(static_cast<DocumentType>(kind))), inbox[kind]) << kind;
  }
  // Kinds beyond the table take each rule's kind-0 behaviour: 18 reads as "=none" in the listing
  // and -1 as "=plugin" in the inbox.
  EXPECT_EQ(describe(document_kinds::ListingExtension(static_cast<DocumentType>(18))), "=none");
  EXPECT_EQ(describe(document_kinds::InboxExtension(static_cast<DocumentType>(-1))), "=plugin");

  // TitleExtension keeps everything after the first dot, so "Sales.Q1.xls" gives "Q1.xls". A
  // trailing dot or no dot at all gives "".
  EXPECT_EQ(document_kinds::TitleExtension("Sales.Q1.xls"), "Q1.xls");
  EXPECT_EQ(document_kinds::TitleExtension("Sales."), "");
  EXPECT_EQ(document_kinds::TitleExtension("Sales"), "");
  // PluginExtension drops a leading "*." and keeps any later dots, so "*.tar.gz" gives "tar.gz".
  // Text without the prefix comes back unchanged.
  EXPECT_EQ(document_kinds::PluginExtension("*.xls"), "xls");
  EXPECT_EQ(document_kinds::PluginExtension("*.tar.gz"), "tar.gz");
  EXPECT_EQ(document_kinds::PluginExtension("xls"), "xls");
  EXPECT_EQ(document_kinds::PluginExtension(""), "");
}

// The kind filter run by the repository's own query language: it admits the
// known kinds, and process objects only when they are not definitions.
TEST(DocumentKindsTest, TheKindFilterAdmitsTheKnownKinds) {
  TestRepository world;
  // All objects go under one new folder, so the filtered query can be limited by SI_PARENTID.
  const int32_t folder = world.builder.folder("Kinds");
  std::vector<std::string> expected;
  for (int kind = 1; kind <= 17; ++kind) {
    // A kind with no ProgID (17 in the 16-kind build) still gets an object with the last ProgID.
    // The filter must then leave that object out.
    const std::string progId = document_kinds::ProgIdOfKind(static_cast<DocumentType>(kind))
                                   ? document_kinds::ProgIdOfKind(static_cast<DocumentType>(kind))
                                   : "LumoraEnterprise.BV.BrivantEnterprise";
    const int32_t id = world.builder.document(progId, "doc " + std::to_string(kind), folder);
    // The analysis-process document made by the loop is marked as not a definition, so it is the
    // one process object the filter admits.
    if (kind == DocTypeAnalysisProcess) world.builder.setProperty(id, "SI_ISDEFINITION", sdk::Value(int32_t{0}));
    // Only known kinds are expected. The sorted comparison below also counts duplicates, so each
    // ProgID must appear exactly once.
    if (kind <= kLastKind) expected.push_back(progId);
  }
  // A process object flagged as a definition, and another one with no SI_ISDEFINITION at all, must
  // both be left out: neither appears in expected.
  const int32_t definition =
      world.builder.document("LumoraEnterprise.Velmorand.AnalysisProcess", "definition", folder);
  world.builder.setProperty(definition, "SI_ISDEFINITION", sdk::Value(int32_t{1}));
  world.builder.document("LumoraEnterprise.Velmorand.AnalysisProcess", "no flag", folder);
  // A subfolder and an unlisted ProgID in the same folder must also be filtered out.
  world.builder.folder("Sub", folder);
  world.builder.document("LumoraEnterprise.Program", "program", folder);

  ProcessScope process(false);
  NXSession session("token-bob", false);
  const std::string filter = document_kinds::KindFilter();
  // The filter is wrapped in "( " and " )", so it can be joined to other conditions with AND
  // without changing their precedence.
  EXPECT_EQ(filter.rfind("( ", 0), 0u);
  EXPECT_EQ(filter.substr(filter.size() - 2), " )");
  const std::string query =
      "select SI_ID, SI_PROGID from ci_infoobjects where SI_PARENTID = " + std::to_string(folder) + " AND " + filter;
  CComPtr<ISInfoObjects> found;
  ASSERT_EQ(session.GetInfoStore()->Query(CComBSTR(query.c_str()), &found), S_OK);
  LONG count = 0;
  found->get_Count(&count);
  std::vector<std::string> admitted;
  // Items are fetched from 1 to count, matching the collection's 1-based indexing.
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    found->get_Item(CComVariant(i), &item);
    CComBSTR progId;
    item->get_ProgID(&progId);
    admitted.push_back(Utf8(progId));
  }
  // The query's order is not part of the contract, so both lists are sorted before they are
  // compared.
  std::sort(admitted.begin(), admitted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(admitted, expected);
}

// ---- Records ----------------------------------------------------------------------------------

TEST(RecordsTest, AreaHelperTextsAndLetters) {
  using H = RepoTypeHelper;
  // FromStr matches exactly and with case: lowercase, empty text and a trailing space all give
  // None.
  const struct {
    const char* text;
    H::RepoType type;
  } fromText[] = {{"REPO_CORPORATE", H::Corporate}, {"REPO_INBOX", H::Inbox},       {"REPO_PERSONAL", H::Personal},
                  {"REPO_NONE", H::None},           {"repo_corporate", H::None},   {"", H::None},
                  {"REPO_CORPORATE ", H::None}};
  for (const auto& c : fromText) EXPECT_EQ(H::FromStr(c.text), c.type) << c.text;

  // Types 1 to 4 have their own text and letter. Values outside that range (0, 7) fall back to
  // "REPO_NONE" and 'N'. The "x" start shows that ToStr overwrites its output.
  const struct {
    int type;
    const char* text;
    unsigned char letter;
  } toText[] = {{1, "REPO_NONE", 'N'}, {2, "REPO_CORPORATE", 'C'}, {3, "REPO_INBOX", 'I'},
                {4, "REPO_PERSONAL", 'M'}, {0, "REPO_NONE", 'N'}, {7, "REPO_NONE", 'N'}};
  for (const auto& c : toText) {
    zq_utf8string text("x");
    unsigned char letter = 0;
    H::ToStr(static_cast<H::RepoType>(c.type), text);
    H::ToChar(static_cast<H::RepoType>(c.type), letter);
    EXPECT_EQ(text, c.text) << c.type;
    EXPECT_EQ(letter, c.letter) << c.type;
  }

  // Only 'C', 'I' and 'M' have their own type; every other byte, including 'N', lowercase letters
  // and 0, reads as Personal. So ToChar(None) gives 'N', but FromChar('N') gives Personal.
  const struct {
    unsigned char letter;
    H::RepoType type;
  } fromLetter[] = {{'C', H::Corporate}, {'I', H::Inbox}, {'M', H::Personal}, {'N', H::Personal},
                    {'c', H::Personal},  {'i', H::Personal}, {0, H::Personal}};
  for (const auto& c : fromLetter) EXPECT_EQ(H::FromChar(c.letter), c.type) << int(c.letter);
  EXPECT_EQ(H::REPO_NONE, "REPO_NONE");
  EXPECT_EQ(H::REPO_PERSONAL, "REPO_PERSONAL");
}

TEST(RecordsTest, DefaultsOfTheRecords) {
  const Document doc;
  EXPECT_EQ(doc.id, -1);
  // repoType 1 is the value that ToStr writes as "REPO_NONE". docType 3 is the kind of the third
  // entry in the ProgID table.
  EXPECT_EQ(doc.repoType, 1);
  EXPECT_EQ(doc.docType, 3);
  EXPECT_EQ(doc.updateTime, 0);
  EXPECT_EQ(doc.reserved, 0);
  EXPECT_TRUE(doc.cuid.empty() && doc.name.empty() && doc.folder.empty() && doc.ext.empty() &&
              doc.description.empty() && doc.keywords.empty() && doc.owner.empty());
  EXPECT_TRUE(doc.categories.empty());

  const AnalyticImportInfo imported;
  EXPECT_EQ(imported.GetRepoType(), RepoTypeHelper::None);
  EXPECT_TRUE(imported.GetAnalyticCUID().empty());
  EXPECT_FALSE(imported.HasAttachedFile());
  EXPECT_FALSE(imported.IsUnvBased());

  AnalyticExportInfo exported;
  EXPECT_FALSE(exported.HasAttachedFiles());
  // Adding an empty name still counts as an attached file.
  exported.AddAttachedFile("");
  EXPECT_TRUE(exported.HasAttachedFiles());

  OVPromptsInfo prompts;
  prompts["p1"] = "answer";
  // ToTabString gives empty text even though the map holds an entry.
  EXPECT_TRUE(prompts.ToTabString().empty());
  // After reading "p2\tx", the map holds a single entry.
  prompts.FromTabString(reinterpret_cast<const unsigned char*>("p2\tx"));
  EXPECT_EQ(prompts.size(), 1u);

  // The name part is added only when a name is given: a bare CUID gives "UnivCUID=C1", and a name
  // adds ";UnivName=Sales".
  EXPECT_EQ(Universe("C1").getUniverseIE(), "UnivCUID=C1");
  EXPECT_EQ(Universe("C1", "Sales", "Sales", 5, "", 0).getUniverseIE(), "UnivCUID=C1;UnivName=Sales");
  // A negative update time is stored as it is given.
  EXPECT_EQ(Universe("C", "n", "n", 1, "", -5).updateTime, -5);
}

TEST(RecordsTest, StrLessOrdersByTheToolLibrarysComparison) {
  const StrLess less;
  EXPECT_TRUE(less("a", "b"));
  EXPECT_FALSE(less("b", "a"));
  EXPECT_FALSE(less("a", "a"));
  EXPECT_TRUE(less("", "a"));
  // 'B' sorts before 'a'.
  EXPECT_TRUE(less("B", "a"));  // byte order of UTF-8, capitals first
  // A lead byte above ASCII sorts after 'z', because bytes compare as unsigned values.
  EXPECT_TRUE(less("z", "\xC3\xA9"));
  // UnvPromptValues is ordered by StrLess, so iteration gives "B", "a", "b" whatever the insertion
  // order was.
  UnvPromptValues map;
  map["b"] = "2";
  map["a"] = "1";
  map["B"] = "3";
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.first.str());
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "b"}));
}

// ---- Property readers ---------------------------------------------------------------------------

class PropertyReadersTest : public ::testing::Test {
 protected:
  // One folder object carries a value of each shape the readers meet: a date, a date written as
  // text, a text, a number and a property bag.
  PropertyReadersTest() {
    object_ = world_.builder.folder("Properties");
    world_.builder.setProperty(object_, "SI_UPDATE_TS", sdk::Value(sdk::Date{45000.25}));
    world_.builder.setProperty(object_, "X_DATE_TEXT", sdk::Value("2024-01-02 03:04:05"));
    world_.builder.setProperty(object_, "X_TEXT", sdk::Value("Sales figures"));
    world_.builder.setProperty(object_, "X_NUMBER", sdk::Value(int32_t{42}));
    world_.builder.setProperty(object_, "X_BAG", sdk::Value::NewBag());
  }

  // Members are built in declaration order, so the repository exists before the process scope, and
  // the constructor body runs after both.
  TestRepository world_;
  ProcessScope process_{false};
  int32_t object_ = 0;
};

TEST_F(PropertyReadersTest, ValuesInTheWantedType) {
  RecordsProbe session("token-bob", false);
  CComPtr<ISInfoObject> object = ObjectById(session, object_);
  // Live BSTRs are counted before the readers run; the count must be the same at the end, so no
  // returned or temporary string may leak.
  const int64_t bstrs = com_test::LiveBstrCount();
  // On success the readers must not write to err.
  zq_utf8string err("untouched");

  double date = 0;
  EXPECT_TRUE(RecordsProbe::_getDateProperty(object, CComBSTR("SI_UPDATE_TS"), date, err));
  EXPECT_EQ(date, 45000.25);
  EXPECT_TRUE(RecordsProbe::_getDateProperty(object, CComBSTR("X_DATE_TEXT"), date, err));
  // Text is parsed into a COM date. The date part is day 45293, and 03:04:05 adds (10800 + 240 +
  // 5) / 86400 = 11045 / 86400 of a day.
  EXPECT_NEAR(date, 45293.0 + (3 * 3600 + 4 * 60 + 5) / 86400.0, 1e-9);

  // The string reader also converts a number to text, so 42 becomes "42". The caller owns the
  // returned BSTR and frees it with SysFreeString.
  for (const auto& [name, text] : {std::pair{"X_TEXT", "Sales figures"}, std::pair{"X_NUMBER", "42"}}) {
    OLECHAR* value = nullptr;
    ASSERT_TRUE(RecordsProbe::_getStringProperty(object, CComBSTR(name), &value, err)) << name;
    EXPECT_EQ(Utf8(value), text);
    SysFreeString(value);
  }

  IDispatch* bag = nullptr;
  // The object reader hands back an IDispatch that the caller must release. The query for
  // ISProperties shows that it is the bag.
  ASSERT_TRUE(RecordsProbe::_getObjectProperty(object, CComBSTR("X_BAG"), &bag, err));
  ASSERT_NE(bag, nullptr);
  CComQIPtr<ISProperties> properties(bag);
  EXPECT_NE(properties, nullptr);
  bag->Release();

  EXPECT_EQ(err, "untouched");
  EXPECT_EQ(com_test::LiveBstrCount(), bstrs);
}

// A value that is absent, cannot be read or has no form of the wanted type
// fails with the reader's own text; the caller's value is left as it was.
TEST_F(PropertyReadersTest, FailuresAreReportedAndLeaveTheValueAlone) {
  RecordsProbe session("token-bob", false);
  CComPtr<ISInfoObject> object = ObjectById(session, object_);
  // Only GetPropertyValue calls for X_INJECTED fail. Every other property is read normally.
  FailOn(world_.repo, "ISInfoObject::GetPropertyValue", "X_INJECTED");
  const std::string typeText = "The property value does not have the expected type.";

  struct Case {
    const char* reader;  // "date", "text", "object"
    const char* property;
    // When err is empty, the case checks only that the message is non-empty, because the SDK's
    // wording for a missing property is not fixed here.
    std::string err;  // "" : the SDK's description, whatever it is
  };
  const Case cases[] = {
      {"date", "X_TEXT", typeText},     {"date", "X_BAG", typeText},    {"date", "X_MISSING", ""},
      {"date", "X_INJECTED", "Injected failure."},
      {"text", "X_BAG", typeText},      {"text", "X_MISSING", ""},      {"text", "X_INJECTED", "Injected failure."},
      {"object", "X_TEXT", typeText},   {"object", "X_NUMBER", typeText}, {"object", "X_MISSING", ""},
  };
  for (const Case& c : cases) {
    // The live-BSTR count and the log capture are taken again for each case, so a leak or an extra
    // record is tied to that case.
    const int64_t bstrs = com_test::LiveBstrCount();
    lqtools::test::LogCapture capture;
    zq_utf8string err;
    std::string context;
    const std::string reader = c.reader;
    if (reader == "date") {
      // -7 is a sentinel: a failed read must leave the caller's date alone. The text and object
      // readers must likewise leave nullptr.
      double date = -7;
      EXPECT_FALSE(RecordsProbe::_getDateProperty(object, CComBSTR(c.property), date, err));
      EXPECT_EQ(date, -7);
      // The date reader logs the update-time-stamp context for any property, not only
      // SI_UPDATE_TS.
      context = "get update time stamp failed in _getDateProperty";
    } else if (reader == "text") {
      OLECHAR* text = nullptr;
      EXPECT_FALSE(RecordsProbe::_getStringProperty(object, CComBSTR(c.property), &text, err));
      EXPECT_EQ(text, nullptr);
      context = "get string property failed in _getStringProperty";
    } else {
      IDispatch* dispatch = nullptr;
      EXPECT_FALSE(RecordsProbe::_getObjectProperty(object, CComBSTR(c.property), &dispatch, err));
      EXPECT_EQ(dispatch, nullptr);
      context = "get object property failed in _getObjectProperty";
    }
    const std::string where = std::string(c.reader) + " " + c.property;
    EXPECT_FALSE(err.empty()) << where;
    if (!c.err.empty()) {
      EXPECT_EQ(err, c.err) << where;
    }
    // Each failure logs exactly one error record: the reader's context, then ". InfoSDK Error:",
    // then the same text that was put in err.
    EXPECT_EQ(Records(capture), (std::vector<std::string>{"E:" + context + ". InfoSDK Error:" + err.str()})) << where;
    EXPECT_EQ(com_test::LiveBstrCount(), bstrs) << where;
  }
}

// ---- Array wrappers -----------------------------------------------------------------------------

using Texts = std::vector<std::string>;

// The wrapper converts to an SIArray, and each element is returned as UTF-8 so that cases can be
// compared as plain strings.
Texts TextsOf(const SSafeArray<QUASTEL_NS::SWCharString>& wrapper) {
  const QUASTEL_NS::SIArray<QUASTEL_NS::SWCharString> array = wrapper;
  Texts out;
  for (const QUASTEL_NS::SWCharString& s : array) out.push_back(s.toUTF8String().str());
  return out;
}

// Builds a one-dimensional VT_VARIANT array starting at lower, so lower 1 with three values fills
// indexes 1 to 3. SafeArrayPutElement copies each VARIANT. The caller owns the array and must
// destroy it.
SAFEARRAY* VariantArray(LONG lower, const std::vector<CComVariant>& values) {
  SAFEARRAYBOUND bound{static_cast<ULONG>(values.size()), lower};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const LONG index = lower + static_cast<LONG>(i);
    EXPECT_EQ(SafeArrayPutElement(array, &index, static_cast<const VARIANT*>(&values[i])), S_OK);
  }
  return array;
}

TEST(SSafeArrayTest, ShapesOfVariantsBecomeTexts) {
  const int64_t arraysBefore = com_test::LiveSafeArrayCount();
  const int64_t bstrsBefore = com_test::LiveBstrCount();
  // owned is true when the wrapper builds its own array from a scalar. count and lowerBound are
  // the dimensions the wrapper reports.
  struct Case {
    const char* name;
    std::function<void(CComVariant&)> fill;  // the VARIANT handed to the wrapper
    bool owned;
    LONG count;
    LONG lowerBound;
    Texts texts;
  };
  // Arrays the cases refer to; the wrapper must leave them alive and unlocked.
  SAFEARRAY* texts1 = VariantArray(1, {CComVariant("North"), CComVariant("South"), CComVariant("West")});
  // This VARIANT owns its array, and heldByReference.Clear() frees it at the end.
  CComVariant heldByReference;
  heldByReference.vt = VT_ARRAY | VT_VARIANT;
  heldByReference.parray = VariantArray(0, {CComVariant("Ref")});
  SAFEARRAY* numbers = SafeArrayCreateVector(VT_I4, 0, 3);
  const LONG values[] = {7, -3, 100};
  for (LONG i = 0; i < 3; ++i) SafeArrayPutElement(numbers, &i, &values[i]);
  // Indexes 5 and 6. SafeArrayPutElement copies each BSTR, so the temporary CComBSTR can go away
  // at the end of the statement.
  SAFEARRAY* bstrs = SafeArrayCreateVector(VT_BSTR, 5, 2);
  for (LONG i = 5; i < 7; ++i) SafeArrayPutElement(bstrs, &i, CComBSTR(i == 5 ? "five" : "six").m_str);
  SAFEARRAY* empty = SafeArrayCreateVector(VT_BSTR, 0, 0);
  // The third element starts empty and is then overwritten with VT_NULL at index 2. In both cases
  // the expected text is "".
  SAFEARRAY* mixed = VariantArray(0, {CComVariant(int32_t{5}), CComVariant(45293.0, VT_DATE), CComVariant()});
  {
    VARIANT nullValue;
    VariantInit(&nullValue);
    nullValue.vt = VT_NULL;
    const LONG index = 2;
    SafeArrayPutElement(mixed, &index, &nullValue);
  }

  // Scalars are wrapped in a new one-element array with lower bound 0, which the wrapper owns. An
  // empty VARIANT still gives one "" element.
  const Case cases[] = {
      {"a single text", [](CComVariant& v) { v = CComVariant("Sales"); }, true, 1, 0, {"Sales"}},
      {"a single number", [](CComVariant& v) { v = CComVariant(int32_t{12}); }, true, 1, 0, {"12"}},
      {"nothing at all", [](CComVariant&) {}, true, 1, 0, {""}},
      {"texts from lower bound 1",
       [&](CComVariant& v) {
         v.vt = VT_ARRAY | VT_VARIANT;
         v.parray = texts1;
       },
       false, 3, 1, {"North", "South", "West"}},
      {"4-byte integers",
       [&](CComVariant& v) {
         v.vt = VT_ARRAY | VT_I4;
         v.parray = numbers;
       },
       false, 3, 0, {"7", "-3", "100"}},
      {"texts from lower bound 5",
       [&](CComVariant& v) {
         v.vt = VT_ARRAY | VT_BSTR;
         v.parray = bstrs;
       },
       false, 2, 5, {"five", "six"}},
      {"a reference to a VARIANT holding an array",
       [&](CComVariant& v) {
         // The wrapper follows a reference to another VARIANT and uses that VARIANT's array.
         v.vt = VT_BYREF | VT_VARIANT;
         v.pvarVal = &heldByReference;
       },
       false, 1, 0, {"Ref"}},
      {"an array by reference",
       [&](CComVariant& v) {
         // pparray points at the numbers pointer itself, so the array is reached through two
         // indirections.
         v.vt = VT_BYREF | VT_ARRAY | VT_I4;
         v.pparray = &numbers;
       },
       false, 3, 0, {"7", "-3", "100"}},
      {"no elements",
       [&](CComVariant& v) {
         v.vt = VT_ARRAY | VT_BSTR;
         v.parray = empty;
       },
       false, 0, 0, {}},
      {"a number, a date and a value without text",
       [&](CComVariant& v) {
         v.vt = VT_ARRAY | VT_VARIANT;
         v.parray = mixed;
       },
       false, 3, 0, {"5", "2024-01-02", ""}},
  };
  for (const Case& c : cases) {
    CComVariant value;
    c.fill(value);
    // Arrays are counted after fill and before the wrapper exists. An owned array must then be
    // gone when the wrapper is, so the count comes back to this value.
    const int64_t arrays = com_test::LiveSafeArrayCount();
    {
      SSafeArray<QUASTEL_NS::SWCharString> wrapper(value);
      ASSERT_NE(wrapper.array, nullptr) << c.name;
      EXPECT_EQ(wrapper.owned, c.owned) << c.name;
      EXPECT_EQ(wrapper.count, c.count) << c.name;
      EXPECT_EQ(wrapper.lowerBound, c.lowerBound) << c.name;
      // The wrapper holds exactly one lock on the array. The check after TextsOf shows that the
      // conversion leaves no extra lock behind.
      EXPECT_EQ(wrapper.array->cLocks, 1u) << c.name;
      EXPECT_EQ(TextsOf(wrapper), c.texts) << c.name;
      EXPECT_EQ(wrapper.array->cLocks, 1u) << c.name;
    }
    // An owned array goes with the wrapper; a wrapped one stays, unlocked.
    EXPECT_EQ(com_test::LiveSafeArrayCount(), arrays) << c.name;
    // Only direct array VARIANTs are checked here; for the by-reference cases, the referenced
    // arrays are checked after the loop.
    if (!c.owned && (value.vt & VT_ARRAY) != 0 && (value.vt & VT_BYREF) == 0) {
      EXPECT_EQ(value.parray->cLocks, 0u) << c.name;
    }
    // The VARIANTs of the cases that wrap a shared array must not free it.
    if (!c.owned) VariantInit(&value);
  }
  // No case may leave a lock on a shared array, or the destroys below would fail.
  EXPECT_EQ(texts1->cLocks, 0u);
  EXPECT_EQ(numbers->cLocks, 0u);
  EXPECT_EQ(heldByReference.parray->cLocks, 0u);
  // SafeArrayDestroy also frees the BSTRs and VARIANTs inside each array, so the counts return to
  // their starting values.
  for (SAFEARRAY* array : {texts1, numbers, bstrs, empty, mixed}) EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  heldByReference.Clear();
  EXPECT_EQ(com_test::LiveSafeArrayCount(), arraysBefore);
  EXPECT_EQ(com_test::LiveBstrCount(), bstrsBefore);
}

TEST(SSafeArrayTest, ByteArraysAreLockedAndNeverOwned) {
  {
    // A null array gives an empty, unowned wrapper with zero count and lower bound 0.
    SSafeArray<unsigned char> none(nullptr);
    EXPECT_EQ(none.array, nullptr);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.lowerBound, 0);
    EXPECT_FALSE(none.owned);
  }
  SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 5);
  {
    SSafeArray<unsigned char> wrapper(bytes);
    EXPECT_EQ(wrapper.count, 5);
    EXPECT_FALSE(wrapper.owned);
    // The wrapper's lock makes SafeArrayDestroy refuse while the wrapper lives. It fails with
    // DISP_E_ARRAYISLOCKED and leaves the array intact.
    EXPECT_EQ(SafeArrayDestroy(bytes), DISP_E_ARRAYISLOCKED);  // locked while wrapped
  }
  // The lock is released when the wrapper is destroyed, so the second destroy succeeds.
  EXPECT_EQ(bytes->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(bytes), S_OK);
}

TEST(SSafeArrayTest, AllocationFailures) {
  const int64_t arrays = com_test::LiveSafeArrayCount();
  CComVariant text("Sales");
  {
    // The one-element array cannot be made: no array, and no texts.
    com_test::ScopedAllocationFailure failing(0);
    SSafeArray<QUASTEL_NS::SWCharString> wrapper(text);
    EXPECT_EQ(wrapper.array, nullptr);
    EXPECT_EQ(wrapper.count, 0);
    EXPECT_FALSE(wrapper.owned);
    EXPECT_TRUE(TextsOf(wrapper).empty());
  }
  {
    // The array is made but the text cannot be copied into it: the COM error
    // is raised and the new array does not outlive the wrapper.
    com_test::ScopedAllocationFailure failing(1);
    // ADD_FAILURE is reached only if the constructor returns instead of throwing.
    try {
      SSafeArray<QUASTEL_NS::SWCharString> wrapper(text);
      ADD_FAILURE() << "no exception";
    } catch (const CAtlException& e) {
      EXPECT_EQ(e.m_hr, E_OUTOFMEMORY);
    }
  }
  // Neither failure may leave a SAFEARRAY alive.
  EXPECT_EQ(com_test::LiveSafeArrayCount(), arrays);
}

// ---- Universes ---------------------------------------------------------------------------------

constexpr char kUniverseQuery[] =
    "select SI_NAME, SI_UPDATE_TS, SI_DESCRIPTION, SI_ID, SI_PARENT_CUID, SI_PARENTID, SI_PROGID, SI_FILES, SI_CUID "
    "from ci_appobjects where SI_PROGID= 'LumoraEnterprise.Universe'";
// The CUIDs of the universes' parent folders follow this prefix, quoted and separated by commas,
// and a closing parenthesis ends the list.
constexpr char kFolderQueryStart[] = "select SI_NAME, SI_CUID from ci_appobjects where SI_CUID in (";

// Universes in a shared folder (whose CUID holds a quote), one in the root
// folder, one in a folder alice may not see.
class UniverseListTest : public ::testing::Test {
 protected:
  UniverseListTest() {
    sdk::testing::ObjectSpec folder;
    folder.progId = "LumoraEnterprise.UniverseFolder";
    folder.title = "Sales Universes";
    folder.parentId = sdk::ids::kUniverseRoot;
    // A CUID with a quote in it checks that the folder query doubles quotes.
    folder.cuid = "Fold'er-1";
    salesFolder_ = world_.builder.add(folder);
    folder.title = "Hidden";
    folder.cuid = "Hidden-1";
    hiddenFolder_ = world_.builder.add(folder);
    // The last argument 2 withholds the right and 1 grants it, as the delete-right cases show.
    // Alice therefore cannot see the folder named Hidden.
    world_.builder.grant(world_.alice.user, hiddenFolder_, sdk::rights::kView, 2);

    orders_ = AddUniverse("orders", salesFolder_, "Orders of the year", ComDate(1678881600));
    stock_ = AddUniverse("stock", salesFolder_, "", ComDate(0));
    root_ = AddUniverse("root", sdk::ids::kUniverseRoot, "", ComDate(86400));
    hidden_ = AddUniverse("hidden", hiddenFolder_, "", ComDate(0));
    // The universe inside the hidden folder is visible by itself, so it is listed even though its
    // folder's name is not returned.
    world_.builder.grant(world_.alice.user, hidden_, sdk::rights::kView, 1);  // itself visible
  }

  int32_t AddUniverse(const std::string& title, int32_t folder, const std::string& description, double updated) {
    const int32_t id = world_.builder.universe(title, folder, description);
    world_.builder.setProperty(id, "SI_UPDATE_TS", sdk::Value(sdk::Date{updated}));
    return id;
  }
  // The CUID that the test repository assigned to the object with that id.
  std::string Cuid(int32_t id) const { return world_.repo->find(id)->cuid; }

  // Declared first, so UTC is in force before the repository is built and is restored only after
  // everything else is destroyed.
  ScopedTimeZone utc_{"UTC"};
  TestRepository world_;
  ProcessScope process_{false};
  int32_t salesFolder_ = 0, hiddenFolder_ = 0;
  int32_t orders_ = 0, stock_ = 0, root_ = 0, hidden_ = 0;
};

TEST_F(UniverseListTest, EveryUniverseWithItsFolder) {
  NXSession session("token-alice", false);
  std::vector<::Universe> universes;
  // An existing entry shows that GetUniverseList appends, and that it fills folder names only for
  // the entries it adds itself.
  universes.emplace_back("earlier");
  universes.back().folderId = salesFolder_;  // not this call's: keeps its empty folder name
  // The repository's activity log is cleared, so only this call's queries are compared below.
  world_.repo->activity().clear();
  zq_utf8string err;
  ASSERT_TRUE(session.GetUniverseList(universes, err));

  // One earlier entry plus the four universes, in the order they were created.
  ASSERT_EQ(universes.size(), 5u);
  EXPECT_EQ(universes[0].cuid, "earlier");
  EXPECT_TRUE(universes[0].folderName.empty());
  struct Expected {
    int32_t id;
    const char* name;
    int32_t folder;
    const char* folderName;
    time_t updated;
    const char* description;
  };
  // Times come back as seconds in UTC: ComDate(86400) is 25570.0, which reads back as 86400. The
  // root's folder name "Universes" comes from the root object.
  const Expected expected[] = {
      {orders_, "orders", salesFolder_, "Sales Universes", 1678881600, "Orders of the year"},
      {stock_, "stock", salesFolder_, "Sales Universes", 0, ""},
      {root_, "root", sdk::ids::kUniverseRoot, "Universes", 86400, ""},
      {hidden_, "hidden", hiddenFolder_, "", 0, ""},  // its folder is not returned
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const ::Universe& u = universes[i + 1];
    const Expected& e = expected[i];
    EXPECT_EQ(u.cuid, Cuid(e.id)) << e.name;
    EXPECT_EQ(u.name, e.name);
    // longName is filled with the same title as name.
    EXPECT_EQ(u.longName, e.name);
    EXPECT_EQ(u.folderId, e.folder) << e.name;
    EXPECT_EQ(u.folderName, e.folderName) << e.name;
    EXPECT_EQ(u.updateTime, e.updated) << e.name;
    EXPECT_EQ(u.description, e.description) << e.name;
  }
  // Two queries; the shared folder is named once per universe, its quote
  // doubled.
  const std::string folderQuery = std::string(kFolderQueryStart) + "'Fold''er-1','Fold''er-1','" +
                                  Cuid(sdk::ids::kUniverseRoot) + "','Hidden-1')";
  EXPECT_EQ(world_.repo->activity().queryTexts(), (std::vector<std::string>{kUniverseQuery, folderQuery}));
}

TEST_F(UniverseListTest, UpdateTimesAreLocalTimesKeptIn32Bits) {
  // 2040-01-01 00:00 UTC is beyond 2038: the 32 bits wrap.
  world_.builder.setProperty(orders_, "SI_UPDATE_TS", sdk::Value(sdk::Date{ComDate(2208988800)}));
  NXSession session("token-bob", false);
  std::vector<::Universe> universes;
  zq_utf8string err;
  ASSERT_TRUE(session.GetUniverseList(universes, err));
  ASSERT_GE(universes.size(), 3u);
  // Only the low 32 bits are kept, sign-extended: 2208988800 - 4294967296 = -2085978496. Bob sees
  // every universe, so entry 0 is orders.
  EXPECT_EQ(universes[0].updateTime, static_cast<time_t>(2208988800LL - 4294967296LL));
  EXPECT_EQ(universes[0].updateTime, -2085978496);

  // The platform's date is a local calendar time: five hours west of UTC it
  // is five hours later in seconds since 1970.
  ScopedTimeZone west("EST5");
  // The vector is cleared, because the listing appends and old entries would shift the indexes.
  universes.clear();
  ASSERT_TRUE(session.GetUniverseList(universes, err));
  // Stock's ComDate(0) read in EST5 gives 0 + 18000 seconds, and root's gives 86400 + 18000 =
  // 104400.
  EXPECT_EQ(universes[1].updateTime, 5 * 3600);
  EXPECT_EQ(universes[2].updateTime, 86400 + 5 * 3600);
}

TEST_F(UniverseListTest, NoUniverseVisibleMeansNoFolderQuery) {
  // Carol is refused view on the root, the hidden folder and the hidden universe, so the universe
  // query returns nothing she can see.
  world_.builder.grant(world_.carol.user, sdk::ids::kUniverseRoot, sdk::rights::kView, 2);
  world_.builder.grant(world_.carol.user, hiddenFolder_, sdk::rights::kView, 2);
  world_.builder.grant(world_.carol.user, hidden_, sdk::rights::kView, 2);
  NXSession session("token-carol", false);
  // A default entry is already in the vector, so it can be checked that nothing is appended or
  // removed.
  std::vector<::Universe> universes(1);
  world_.repo->activity().clear();
  zq_utf8string err("untouched");
  // An empty listing is still a success. err is not written, and the folder query is skipped.
  EXPECT_TRUE(session.GetUniverseList(universes, err));
  EXPECT_EQ(universes.size(), 1u);
  EXPECT_EQ(err, "untouched");
  EXPECT_EQ(world_.repo->activity().queryTexts(), (std::vector<std::string>{kUniverseQuery}));

  NXSession invalid("no-such-token", false);
  // A session with an unknown token fails before any query runs and reports that the session is
  // invalid.
  EXPECT_FALSE(invalid.GetUniverseList(universes, err));
  EXPECT_EQ(err, "Invalid enterprise session.");
}

TEST_F(UniverseListTest, FailuresKeepWhatWasAppended) {
  struct Case {
    const char* operation;
    const char* text;
    int skip;
    std::size_t appended;
    std::string record;  // "" : the call succeeds
  };
  // skip is how many matching calls pass before the failure. For example, get_CUID with skip 1
  // lets the first universe be appended, so appended is 1. With skip 2 on SI_UPDATE_TS, two are
  // kept. A failure in the folder query keeps all four, with empty folder names.
  const Case cases[] = {
      {"ISInfoStore::Query", "SI_PROGID= 'LumoraEnterprise.Universe'", 0, 0,
       "query infostore failed in GetUniverseList"},
      {"ISInfoObjects::get_Count", "", 0, 0, "get info object count failed in GetUniverseList"},
      {"ISInfoObject::get_CUID", "", 1, 1, "get info object CUID failed in GetUniverseList"},
      {"ISInfoObject::get_ParentCUID", "", 0, 0, "get info object parent CUID failed in GetUniverseList"},
      {"ISInfoObject::GetPropertyValue", "SI_UPDATE_TS", 2, 2, "get update time stamp failed in _getDateProperty"},
      {"ISInfoStore::Query", "SI_CUID in (", 0, 4, "query universe folder failed in GetUniverseList"},
      {"ISInfoObjects::get_Count", "", 1, 4, "get folder count failed in GetUniverseList"},
      {"ISInfoObject::get_ID", "", 0, 4, "get folder parent ID failed in GetUniverseList"},
      // Folders whose titles cannot be read name their universes with "".
      {"ISInfoObject::get_Title", "", 4, 4, ""},
  };
  for (const Case& c : cases) {
    // A new session is made for each case, so no state carries over from the previous case's
    // failure.
    NXSession session("token-bob", false);
    const int id = FailOn(world_.repo, c.operation, c.text, c.skip, c.record.empty() ? -1 : 1);
    lqtools::test::LogCapture capture;
    std::vector<::Universe> universes;
    zq_utf8string err;
    const bool ok = session.GetUniverseList(universes, err);
    // The fault is removed right after the call, so it cannot affect the next case.
    world_.repo->faults().remove(id);
    EXPECT_EQ(ok, c.record.empty()) << c.operation << " " << c.skip;
    if (c.record.empty()) {
      EXPECT_EQ(universes.size(), c.appended);
      // When a title cannot be read, the call still succeeds: every folder name is "" and nothing
      // is logged.
      for (const ::Universe& u : universes) EXPECT_TRUE(u.folderName.empty()) << u.name;
      EXPECT_TRUE(Records(capture).empty());
      continue;
    }
    EXPECT_EQ(universes.size(), c.appended) << c.record;
    for (const ::Universe& u : universes) EXPECT_TRUE(u.folderName.empty()) << c.record;
    // The failure's text is passed up through err, and the log holds exactly the record built for
    // that operation.
    EXPECT_EQ(err, "Injected failure.") << c.record;
    EXPECT_EQ(Records(capture), (std::vector<std::string>{InjectedRecord(c.record)}));
  }
}

// ---- Delete right ------------------------------------------------------------------------------

TEST_F(UniverseListTest, DeleteRightOfAUniverse) {
  constexpr int32_t kDeleteRight = 22;
  world_.builder.grant(world_.alice.user, orders_, kDeleteRight, 1);
  // Stock has no grant of its own and gets the right from its folder. Hidden is refused it, and
  // root is given a different right number.
  world_.builder.grant(world_.alice.user, salesFolder_, kDeleteRight, 1);  // inherited by stock
  world_.builder.grant(world_.alice.user, hidden_, kDeleteRight, 2);
  world_.builder.grant(world_.alice.user, root_, kDeleteRight - 1, 1);  // another right
  NXSession alice("token-alice", false);
  NXSession bob("token-bob", false);  // an administrator
  NXSession invalid("no-such-token", false);
  // An id with no object behind it must give false.
  int32_t missing = 999999;
  struct Case {
    NXSession* session;
    int32_t* id;
    bool granted;
  };
  const Case cases[] = {
      {&alice, &orders_, true}, {&alice, &stock_, true},   {&alice, &hidden_, false}, {&alice, &root_, false},
      {&bob, &root_, true},     {&invalid, &orders_, false}, {&alice, &missing, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.session->IsAuthtoDelUnv(*c.id), c.granted) << *c.id;

  // A failing rights query makes the member return false.
  int rule = FailOn(world_.repo, "ISRightsAdmin::QueryRight");
  EXPECT_FALSE(alice.IsAuthtoDelUnv(orders_));
  world_.repo->faults().remove(rule);

  // An exception inside the member is caught and logged.
  sdk::FaultRule throwing;
  throwing.operation = "ISRightsAdmin::QueryRight";
  throwing.hresult = 0;
  throwing.action = [] { throw std::runtime_error("rights service gone"); };
  rule = world_.repo->faults().add(throwing);
  lqtools::test::LogCapture capture;
  // The exception is caught, false is returned, and exactly one Information record is logged with
  // level 16 and the member's caption.
  EXPECT_FALSE(alice.IsAuthtoDelUnv(orders_));
  world_.repo->faults().remove(rule);
  const std::vector<lqtools::LogRecord> records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, lqtools::LogKind::Information);
  EXPECT_EQ(records[0].level, 16);
  EXPECT_EQ(records[0].caption, "NXSession::isAuthtoDelUnv");
  EXPECT_EQ(records[0].text, "There is some problem for  getting permission from cmc");
  // Once the fault is removed, the same session answers correctly again.
  EXPECT_TRUE(alice.IsAuthtoDelUnv(orders_));
}

// ---- Prompt answers ----------------------------------------------------------------------------

std::map<std::string, std::string> Entries(const UnvPromptValues& values) {
  // Copies the entries into a map keyed by std::string, so two prompt maps can be compared by
  // content.
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : values) out[name.str()] = value.str();
  return out;
}

TEST(PromptValuesTest, XmlFormRoundTrips) {
  // Values with XML-special characters, a quote in a name, a tab and a newline in a name, and
  // surrounding spaces in a value. All of them must survive writing and reading back.
  UnvPromptValues values;
  values["Year"] = "2024";
  values["City"] = "Saint-\xC3\x89tienne & \"Lyon\" <2>";
  values["Quote's"] = "";
  values["Tab\tLine\nBreak"] = "  spaced  ";
  zq_utf8string xml;
  values.ToXML(xml);
  // The root is UNV_PROMP_LIST. City comes first, because entries are written in StrLess order:
  // "City", "Quote's", "Tab...", "Year".
  EXPECT_NE(xml.str().find("<UNV_PROMP_LIST><UNV_PROMPT NAME=\"City\" VALUE="), std::string::npos) << xml;
  EXPECT_LT(xml.str().find("NAME=\"City\""), xml.str().find("NAME=\"Year\"")) << "written in key order";

  UnvPromptValues back;
  // Reading the text back must restore every name and value exactly, escapes and whitespace
  // included.
  back.FromXML(xml);
  EXPECT_EQ(Entries(back), Entries(values));

  // An empty map still writes a parseable document: a bare UNV_PROMP_LIST root that replaces the
  // earlier text of xml.
  UnvPromptValues empty;
  xml = "replaced";
  empty.ToXML(xml);
  zq_xml::XMLDocument document;
  ASSERT_TRUE(document.parse(xml));
  ASSERT_NE(document.documentElement(), nullptr);
  EXPECT_EQ(document.documentElement()->tagName(), "UNV_PROMP_LIST");
  EXPECT_EQ(document.documentElement()->childCount(), 0u);
}

TEST(PromptValuesTest, ReadingAddsWhatIsNotHeldYet) {
  struct Case {
    const char* name;
    const char* xml;
    std::map<std::string, std::string> entries;  // after reading into {"Held": "old"}
  };
  // FromXML only adds names that are not held yet; it never overwrites an entry. It reads
  // UNV_PROMPT elements under any root and at any depth, treats a missing attribute as "", and
  // adds nothing when the text does not parse.
  const Case cases[] = {
      {"duplicates keep the first",
       "<UNV_PROMP_LIST><UNV_PROMPT NAME=\"A\" VALUE=\"1\"/><UNV_PROMPT NAME=\"A\" VALUE=\"2\"/></UNV_PROMP_LIST>",
       {{"Held", "old"}, {"A", "1"}}},
      {"a held name keeps its value",
       "<UNV_PROMP_LIST><UNV_PROMPT NAME=\"Held\" VALUE=\"new\"/></UNV_PROMP_LIST>",
       {{"Held", "old"}}},
      {"missing attributes read as empty",
       "<UNV_PROMP_LIST><UNV_PROMPT NAME=\"NoValue\"/><UNV_PROMPT VALUE=\"no name\"/></UNV_PROMP_LIST>",
       {{"Held", "old"}, {"NoValue", ""}, {"", "no name"}}},
      {"any root, any depth",
       "<OTHER><UNV_PROMPT NAME=\"A\" VALUE=\"1\"/><deeper><UNV_PROMPT NAME=\"B\" VALUE=\"2\"/></deeper></OTHER>",
       {{"Held", "old"}, {"A", "1"}, {"B", "2"}}},
      {"no prompts", "<UNV_PROMP_LIST/>", {{"Held", "old"}}},
      {"text that does not parse", "<UNV_PROMP_LIST><UNV_PROMPT NAME=\"A\" VALUE=\"1\">", {{"Held", "old"}}},
      {"not XML at all", "NAME=A", {{"Held", "old"}}},
      {"empty text", "", {{"Held", "old"}}},
  };
  for (const Case& c : cases) {
    UnvPromptValues values;
    // Each case starts from a map holding only "Held", so a kept "old" value shows that no entry
    // was overwritten.
    values["Held"] = "old";
    values.FromXML(c.xml);
    EXPECT_EQ(Entries(values), c.entries) << c.name;
  }
}

}  // namespace
