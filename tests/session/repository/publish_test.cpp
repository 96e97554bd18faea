// Publishing documents into corporate and personal folders and into users'
// inboxes: the target folder, reuse of a standing object, content, attached
// files, categories, the copies for further users, and that nothing reaches
// the repository when a step before the commit fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/session/session_test_support.h"

namespace {

using session_testing::FaultOn;
using session_testing::ForgetThreadError;
using session_testing::HasRecord;
using session_testing::kInvalidSession;
using session_testing::ProcessScope;
using session_testing::Records;
using session_testing::TestRepository;

namespace fs = std::filesystem;

// The kind identifiers that `r->progId` is compared against. Standing objects are built with the
// one that matches the published `DocumentType`, so the publish finds them by title. `kExcel`
// serves only to show that reuse by id keeps whatever kind the object already has.
constexpr char kAnalytic[] = "LumoraEnterprise.Analytic";
constexpr char kReport[] = "LumoraEnterprise.Report";
constexpr char kExcel[] = "LumoraEnterprise.Excel";
// The exact `err` text a publish gives when the target folder already holds an object titled like
// the document and overwrite is false.
constexpr char kObjectExists[] = "An object with the same name already exists.";
// Set as the description of every injected fault. Tests then expect it both as `err` and at the
// end of the log record that names the failing step.
constexpr char kInjected[] = "boom";
// The explicit length of 10 keeps the embedded NUL bytes. Built from the literal alone, the string
// would stop at the first NUL. Every comparison of stored files against `kBinary` therefore checks
// all ten bytes.
const std::string kBinary("PK\0\x01report", 10);  // a non-Analytic content, NULs included

// Picks which of the two folder publish methods `Publish` calls. `NameOf` only labels loop cases
// in failure messages.
enum class Member { Corporate, Personal };

const char* NameOf(Member m) { return m == Member::Corporate ? "corporate" : "personal"; }

// ---- The repository ----------------------------------------------------------------

// One repository, alice logged on, with a small corporate tree and categories.
struct World {
  // Members are initialised in declaration order. The repository therefore exists before the
  // folder and category ids below are taken from its builder, and `alice` logs on only after the
  // whole tree is built.
  TestRepository repository;
  ProcessScope process{false};
  // `nested` sits below `reports` to test a folder that is not at the top level. `quoted`, `plans`
  // and `zero` are top-level names that hold a quote, start with digits, or consist of a digit.
  int32_t reports = repository.builder.folder("Reports");
  int32_t nested = repository.builder.folder("Nested", reports);
  int32_t quoted = repository.builder.folder("O'Brien");
  int32_t plans = repository.builder.folder("2024 Plans");
  int32_t zero = repository.builder.folder("0");
  int32_t sales = repository.builder.category("Sales");
  int32_t finance = repository.builder.category("Finance");
  // Registered under alice's personal categories rather than as a corporate one; only the personal
  // publish case files a document into it.
  int32_t mine = repository.builder.personalCategory("Mine", repository.alice.personalCategories);
  NXSession alice{"token-alice", false};

  const sdk::RepositoryPtr& repo() { return repository.repo; }
  sdk::testing::RepositoryBuilder& builder() { return repository.builder; }
  int32_t favorites() const { return repository.alice.favorites; }

  // Makes every later call of `operation` whose text holds `text` fail
  // (after `skip` calls that pass), `times` times.
  void fail(const char* operation, const char* text = "", int skip = 0, int times = -1) {
    // The shared helper turns the operation, text filter, skip and count into a rule. Only the
    // description is replaced here, so errors carry `kInjected`.
    sdk::FaultRule rule = FaultOn(operation, text, skip, times);
    rule.description = kInjected;
    repo()->faults().add(rule);
  }
};

// What the repository stores, object by object, to show that a failed
// publish changed nothing.
struct StoredObject {
  // Equality covers properties and attached files. Because `Snapshot` is keyed by id, an object
  // that is added or erased also makes two snapshots differ.
  sdk::PropertyBag properties;
  std::vector<sdk::AttachedFile> files;
  bool operator==(const StoredObject& o) const { return properties == o.properties && files == o.files; }
};
using Snapshot = std::map<int32_t, StoredObject>;

// Both `Take` and `ChildrenOf` probe ids only below this bound. Any object a publish creates must
// land within 1000 ids past the first free one to be seen.
constexpr int32_t kLastIdLooked = sdk::ids::kFirstFreeId + 1000;

Snapshot Take(const sdk::RepositoryPtr& repo) {
  Snapshot s;
  // Each id is probed with `find`; ids with no record are skipped, so gaps cost nothing but the
  // lookup.
  for (int32_t id = 0; id < kLastIdLooked; ++id) {
    if (sdk::RecordPtr r = repo->find(id)) s[id] = StoredObject{r->properties, r->files};
  }
  return s;
}

std::vector<sdk::RecordPtr> ChildrenOf(const sdk::RepositoryPtr& repo, int32_t parent) {
  std::vector<sdk::RecordPtr> out;
  for (int32_t id = 0; id < kLastIdLooked; ++id) {
    sdk::RecordPtr r = repo->find(id);
    // The `r->id != parent` test keeps a record whose parent id is its own id from counting as its
    // own child.
    if (r && r->parentId == parent && r->id != parent) out.push_back(r);
  }
  return out;
}

std::vector<std::string> FilesOf(const sdk::RecordPtr& r) {
  std::vector<std::string> out;
  // Each file's bytes are copied into a string, NULs included, so whole contents can be compared
  // with `kBinary` or with short texts such as "a1".
  for (const sdk::AttachedFile& f : r->files) out.emplace_back(f.bytes.begin(), f.bytes.end());
  return out;
}

// Returns nullopt when the property is absent, so a test can tell a missing property from an empty
// text.
std::optional<std::string> Text(const sdk::RecordPtr& r, const char* name) {
  const sdk::Property* p = r->properties.find(name);
  if (p == nullptr) return std::nullopt;
  return p->value.asTextForm();
}

// Like `Text`, nullopt means the property is absent. A stored 0 still comes back as 0.0, which is
// how a view without an instance attribute is told apart from no view.
std::optional<double> Number(const sdk::RecordPtr& r, const char* name) {
  const sdk::Property* p = r->properties.find(name);
  if (p == nullptr) return std::nullopt;
  return p->value.asNumber();
}

std::vector<int32_t> CategoryDocuments(const sdk::RepositoryPtr& repo, int32_t category) {
  std::vector<int32_t> out;
  // This dereferences the category record, so `category` must exist. A missing or non-bag
  // `SI_DOCUMENTS` means no documents were filed and yields an empty list.
  const sdk::Property* list = repo->find(category)->properties.find("SI_DOCUMENTS");
  if (list == nullptr || !list->value.isBag()) return out;
  for (const sdk::Property& p : list->value.bag()->all()) {
    // The bag holds one entry per filed document plus an `SI_TOTAL` count. That entry is skipped
    // without regard to case, so only document ids are returned, in bag order.
    if (!sdk::EqualsIgnoreCase(p.name, "SI_TOTAL")) out.push_back(static_cast<int32_t>(*p.value.asNumber()));
  }
  return out;
}

bool HasRecordStarting(const lqtools::test::LogCapture& capture, const std::string& start) {
  for (const std::string& r : Records(capture)) {
    // `rfind(start, 0) == 0` is a prefix test: it matches only text that begins the record, never
    // text found later in it.
    if (r.rfind(start, 0) == 0) return true;
  }
  return false;
}

// A directory of its own for each test, removed at the end.
class TempDir {
 public:
  TempDir() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // Suite name, test name and process id all go into the path, so different tests and concurrent
    // runs never share a directory.
    path_ = fs::path(testing::TempDir()) / (std::string("publish-") + test->test_suite_name() + "-" +
                                            test->name() + "-" + std::to_string(::getpid()));
    // Leftovers from an earlier run with the same path are removed first, so every test starts
    // with an empty directory.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The `error_code` overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Copying is deleted so two objects can never both remove the same directory.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // A local file named `name` holding `bytes`; its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string path = (path_ / name).string();
    // Binary mode writes the bytes unchanged. `trunc` makes a second write of the same name
    // replace the old content, which matters because one `TempDir` serves every case of a test.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Nothing is ever written under this name, so any attempt to read it as an attached file fails.
  std::string missing() const { return (path_ / "missing.bin").string(); }

 private:
  fs::path path_;
};

// The title "Q3" matches the standing objects the tests build, so an overwrite finds them. The
// description "fresh" and keywords "k1" differ from the stored "old text" and "old words", which
// shows which values were written.
Document NewDocument(DocumentType kind, const char* folder) {
  Document doc;
  doc.name = "Q3";
  doc.docType = kind;
  doc.folder = folder;
  doc.ext = "lqd";
  doc.description = "fresh";
  doc.keywords = "k1";
  return doc;
}

bool Publish(World& w, Member m, const zq_utf8string& content, Document& doc, const char* categories,
             bool overwrite, const AnalyticExportInfo& info, zq_utf8string& err) {
  // Both methods take the same arguments, so every folder test can run for either member through
  // this one call.
  return m == Member::Corporate
             ? w.alice.PublishAsCorporateDocument(content, doc, categories, overwrite, info, err)
             : w.alice.PublishAsPersonalDocument(content, doc, categories, overwrite, info, err);
}

// ---- Publishing into folders ------------------------------------------------------------

TEST(PublishTest, NewOrStandingObjectWithAndWithoutOverwrite) {
  // Four nested loops give 2 × 2 × 2 × 2 = 16 cases, each in a fresh `World`, so no case sees
  // another's objects.
  for (Member member : {Member::Corporate, Member::Personal}) {
    for (bool standing : {false, true}) {
      for (bool overwrite : {false, true}) {
        for (DocumentType kind : {DocTypeAnalytic, DocTypeReport}) {
          // Example: a corporate publish over a standing object with overwrite is labelled
          // "corporate standing overwrite " followed by the kind's numeric value.
          const std::string name = std::string(NameOf(member)) + (standing ? " standing" : " new") +
                                   (overwrite ? " overwrite " : " keep ") + std::to_string(kind);
          World w;
          const bool analytic = kind == DocTypeAnalytic;
          // A corporate publish names the Reports folder by its title. A personal publish gives an
          // empty folder, which selects the user's favorites.
          const int32_t target = member == Member::Corporate ? w.reports : w.favorites();
          int32_t old = 0;
          if (standing) {
            // The standing object has the same kind and title as the document, sits in the target
            // folder and holds two files. This lets the test see whether files, description and
            // keywords are kept or replaced.
            old = w.builder().document(analytic ? kAnalytic : kReport, "Q3", target, {"old-1", "old-2"});
            w.builder().setProperty(old, "SI_DESCRIPTION", sdk::Value("old text"));
            w.builder().setProperty(old, "SI_KEYWORD", sdk::Value("old words"));
          }
          Document doc = NewDocument(kind, member == Member::Corporate ? "Reports" : "");
          // Only for a standing object: the empty text must keep "old words", which the check on
          // `SI_KEYWORD` below confirms.
          if (standing) doc.keywords = "";  // an empty text keeps the stored one
          AnalyticExportInfo info;
          // The flag appears on analytic objects as `SI_UNV_BASED` equal to 1.0.
          info.SetUnvBased(true);
          const zq_utf8string content = analytic ? zq_utf8string("<doc/>") : zq_utf8string(kBinary);
          const Snapshot before = Take(w.repo());
          lqtools::test::LogCapture capture;
          zq_utf8string err;
          const bool ok = Publish(w, member, content, doc, "", overwrite, info, err);

          // Without overwrite, a name clash is refused before any change. The test expects the
          // exact `kObjectExists` text, `doc.id` of -1, an unchanged repository and not a single
          // log record.
          if (standing && !overwrite) {
            EXPECT_FALSE(ok) << name;
            EXPECT_EQ(err, kObjectExists) << name;
            EXPECT_EQ(doc.id, -1) << name;
            EXPECT_TRUE(Take(w.repo()) == before) << name;
            EXPECT_TRUE(capture.records().empty()) << name;
            continue;
          }
          ASSERT_TRUE(ok) << name << ": " << err;
          EXPECT_EQ(err, "") << name;
          if (standing) {
            EXPECT_EQ(doc.id, old) << name;
          }
          // Exactly one child titled "Q3" shows that an overwrite reused the standing object
          // rather than adding a second one beside it.
          int sameName = 0;
          for (const sdk::RecordPtr& r : ChildrenOf(w.repo(), target)) sameName += r->title == "Q3";
          EXPECT_EQ(sameName, 1) << name;
          const sdk::RecordPtr r = w.repo()->find(doc.id);
          ASSERT_TRUE(r) << name;
          EXPECT_EQ(r->parentId, target) << name;
          EXPECT_EQ(r->title, "Q3") << name;
          EXPECT_EQ(r->progId, analytic ? kAnalytic : kReport) << name;
          EXPECT_EQ(Text(r, "SI_DESCRIPTION"), "fresh") << name;
          // The description is always replaced by "fresh". The keyword keeps "old words" only
          // because the document's keywords were emptied for a standing object.
          EXPECT_EQ(Text(r, "SI_KEYWORD"), standing ? "old words" : "k1") << name;
          if (analytic) {
            EXPECT_EQ(Text(r, "SI_DATA"), "<doc/>") << name;
            EXPECT_EQ(Text(r, "SI_FORMAT"), "lqd") << name;
            EXPECT_EQ(Number(r, "SI_UNV_BASED"), 1.0) << name;
            // Stored attached files stay when none are given.
            EXPECT_EQ(FilesOf(r),
                      standing ? std::vector<std::string>({"old-1", "old-2"}) : std::vector<std::string>())
                << name;
          } else {
            // The content is the object's only file.
            EXPECT_EQ(FilesOf(r), std::vector<std::string>({kBinary})) << name;
            // A non-analytic object gets its content only as a file, never as an `SI_DATA`
            // property.
            EXPECT_FALSE(r->properties.find("SI_DATA")) << name;
          }
        }
      }
    }
  }
}

TEST(PublishTest, CorporateFolderByIdOrTopLevelName) {
  // `Refused` marks cases expected to fail. The other values pick which folder the new object must
  // land in.
  enum Target { Reports, Quoted, Plans, Zero, Sales, Refused };
  struct Case {
    const char* name;
    std::function<std::string(World&)> folder;
    Target target;
    const char* cleaned;  // doc.folder afterwards; null: as given
  };
  // Builds the folder text from the id of a `World` member plus `tail`. For an id N and tail
  // "abc", the folder is "Nabc". The test expects this to resolve to folder N, so trailing text
  // after the digits is ignored.
  auto id = [](int32_t World::*which, const char* tail = "") {
    return [which, tail](World& w) { return std::to_string(w.*which) + tail; };
  };
  auto text = [](const char* t) { return [t](World&) { return std::string(t); }; };
  // The cases show how the folder text is resolved. Leading digits are read as an id of any kind
  // of object, even a category. Digits that name no object, and the text "0", fall back to a
  // lookup by name. Only top-level folders are found by name.
  const Case cases[] = {
      {"an id", id(&World::reports), Reports, nullptr},
      {"an id with text after it", id(&World::reports, "abc"), Reports, nullptr},
      {"a name, cleaned in place", text("  Reports\t"), Reports, "Reports"},
      {"the id of an object of another kind", id(&World::sales), Sales, nullptr},
      {"leading digits that name no object", text("2024 Plans"), Plans, nullptr},
      {"0 is a name", text("0"), Zero, nullptr},
      {"a name with a quote", text("O'Brien"), Quoted, nullptr},
      {"a folder below the top level", text("Nested"), Refused, nullptr},
      {"an unknown name", text("Nowhere"), Refused, nullptr},
      {"blanks only", text("   "), Refused, ""},
  };
  for (const Case& c : cases) {
    World w;
    const std::map<Target, int32_t> ids{
        {Reports, w.reports}, {Quoted, w.quoted}, {Plans, w.plans}, {Zero, w.zero}, {Sales, w.sales}};
    const std::string folder = c.folder(w);
    Document doc = NewDocument(DocTypeReport, folder.c_str());
    const Snapshot before = Take(w.repo());
    lqtools::test::LogCapture capture;
    zq_utf8string err = "untouched";
    const bool ok = w.alice.PublishAsCorporateDocument(kBinary, doc, "", false, AnalyticExportInfo(), err);
    // Only a resolved or refused name is trimmed in place: "  Reports\t" becomes "Reports" and
    // blanks only become "". Ids keep the text as given, tail included.
    EXPECT_EQ(doc.folder, c.cleaned ? c.cleaned : folder.c_str()) << c.name;
    if (c.target == Refused) {
      EXPECT_FALSE(ok) << c.name;
      // A refused folder leaves `err` as it was and writes exactly one log record, which the next
      // check compares whole.
      EXPECT_EQ(err, "untouched") << c.name;
      EXPECT_EQ(Records(capture),
                std::vector<std::string>({"E:invalid folder name in PulishAsCorporateDocument"}))
          << c.name;
      EXPECT_TRUE(Take(w.repo()) == before) << c.name;
      continue;
    }
    ASSERT_TRUE(ok) << c.name << ": " << err;
    // `ids.at` holds every target except `Refused`, which was handled above.
    EXPECT_EQ(w.repo()->find(doc.id)->parentId, ids.at(c.target)) << c.name;
  }
}

TEST(PublishTest, PersonalFolderIsFavoritesOrAnIdTakenAsGiven) {
  // All cases share one `World`, so objects from earlier cases stay. Each case gets its own title,
  // "doc-1", "doc-2" and so on, so no case hits a name clash with an earlier one.
  World w;
  struct Case {
    const char* name;
    std::string folder;
    // For a personal publish, a numeric folder is used as the parent without checking what it is.
    // "0" is refused before any change. An id of nothing gets as far as the commit and fails
    // there.
    int32_t parent;        // 0: refused
    const char* logStart;  // the record a refusal leaves
  };
  const Case cases[] = {
      {"empty: the user's favorites", "", w.favorites(), nullptr},
      {"any object's id, unchecked", std::to_string(w.reports), w.reports, nullptr},
      {"not a number", "abc", 0, "E:invalid parent folder"},
      {"0", " 0 ", 0, "E:invalid parent folder"},
      {"an id of nothing fails at the commit", "999999", 0,
       "E:Commit failed in PublishAsPersonalDocument. InfoSDK Error:"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Document doc = NewDocument(DocTypeReport, c.folder.c_str());
    doc.name = "doc-" + std::to_string(++n);
    // The snapshot is taken per case, after earlier cases have stored their objects, so a refusal
    // is compared with the state just before it.
    const Snapshot before = Take(w.repo());
    lqtools::test::LogCapture capture;
    zq_utf8string err;
    const bool ok = w.alice.PublishAsPersonalDocument(kBinary, doc, "", false, AnalyticExportInfo(), err);
    if (c.parent == 0) {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_TRUE(HasRecordStarting(capture, c.logStart)) << c.name;
      EXPECT_TRUE(Take(w.repo()) == before) << c.name;
      continue;
    }
    ASSERT_TRUE(ok) << c.name << ": " << err;
    EXPECT_EQ(w.repo()->find(doc.id)->parentId, c.parent) << c.name;
  }
}

TEST(PublishTest, RepublishByIdReusesAnyKindAndRefusesAGoneObject) {
  for (Member member : {Member::Corporate, Member::Personal}) {
    const char* memberName =
        member == Member::Corporate ? "PublishAsCorporateDocument" : "PublishAsPersonalDocument";
    {
      // By id alone: the standing object keeps its kind, title and place.
      World w;
      // The standing object has a different kind, title and folder from the document. Reuse by
      // `doc.id` must keep all three, proving the document's kind, name and folder are not
      // applied.
      const int32_t old = w.builder().document(kExcel, "Budget", w.nested, {"old"});
      Document doc = NewDocument(DocTypeReport, "ignored");
      doc.id = old;
      zq_utf8string err;
      // Overwrite is true here, and only the content replaces the object's files.
      ASSERT_TRUE(Publish(w, member, kBinary, doc, "", true, AnalyticExportInfo(), err)) << err;
      EXPECT_EQ(doc.id, old);
      const sdk::RecordPtr r = w.repo()->find(old);
      EXPECT_EQ(r->progId, kExcel);
      EXPECT_EQ(r->title, "Budget");
      EXPECT_EQ(r->parentId, w.nested);
      EXPECT_EQ(FilesOf(r), std::vector<std::string>({kBinary}));
      // The folder text is neither read nor cleaned when an id is given.
      EXPECT_EQ(doc.folder, "ignored");
    }
    {
      // An object that no longer exists: nothing is made anywhere.
      World w;
      const int32_t gone = w.builder().document(kReport, "Q3", w.reports, {"old"});
      // The id is erased after being built, so it refers to an object that existed and no longer
      // does.
      w.repo()->erase(gone);
      Document doc = NewDocument(DocTypeReport, "Reports");
      doc.id = gone;
      const Snapshot before = Take(w.repo());
      lqtools::test::LogCapture capture;
      zq_utf8string err;
      EXPECT_FALSE(Publish(w, member, kBinary, doc, "", true, AnalyticExportInfo(), err));
      // A gone object is reported with its id in `err`, keeps `doc.id` unchanged and creates
      // nothing, not even in the named folder.
      EXPECT_EQ(err, "The document with id " + std::to_string(gone) + " could not be found.");
      EXPECT_TRUE(HasRecord(capture, std::string("E:can not find the document in ") + memberName));
      EXPECT_EQ(doc.id, gone);
      EXPECT_TRUE(Take(w.repo()) == before);
    }
  }
}

TEST(PublishTest, CategoriesAreASecondCommit) {
  struct Case {
    const char* name;
    Member member;
    std::function<std::string(World&)> categories;
    std::vector<int32_t World::*> filedIn;
    const char* logStart;  // a record the case leaves; null: the lookup was not asked
  };
  // Joins member ids with "|" after an optional prefix. If sales were 6 and finance 7, `{sales,
  // finance}` gives "6|7", while an empty list with the prefix "|0" gives "|0".
  auto ids = [](std::vector<int32_t World::*> which, const char* prefix = "") {
    return [which, prefix](World& w) {
      std::string text = prefix;
      for (auto m : which) text += (text.empty() ? "" : "|") + std::to_string(w.*m);
      return text;
    };
  };
  // The corporate publish treats "|0" as no categories and skips ids that are not categories. The
  // personal publish passes "|0" to a lookup that refuses it and logs an error, yet the publish
  // itself still succeeds.
  const Case cases[] = {
      {"two corporate categories",
       Member::Corporate,
       ids({&World::sales, &World::finance}),
       {&World::sales, &World::finance},
       nullptr},
      {"corporate |0 means none", Member::Corporate, ids({}, "|0"), {}, nullptr},
      {"an id of something else is skipped",
       Member::Corporate,
       ids({&World::reports, &World::sales}),
       {&World::sales},
       nullptr},
      {"a personal category", Member::Personal, ids({&World::mine}), {&World::mine}, nullptr},
      {"personal |0 is an id list the lookup refuses",
       Member::Personal,
       ids({}, "|0"),
       {},
       "E:query categories failed in _getCategoryByIDList. Info SDK Error:"},
  };
  for (const Case& c : cases) {
    World w;
    Document doc = NewDocument(DocTypeReport, c.member == Member::Corporate ? "Reports" : "");
    const std::string categories = c.categories(w);
    lqtools::test::LogCapture capture;
    zq_utf8string err;
    ASSERT_TRUE(Publish(w, c.member, kBinary, doc, categories.c_str(), false, AnalyticExportInfo(), err))
        << c.name << ": " << err;
    // All three categories are checked on every case. A category must list exactly `doc.id` if
    // filed, and nothing otherwise, so filing into an extra category also fails the test.
    for (int32_t World::*category : {&World::sales, &World::finance, &World::mine}) {
      const bool filed = std::find(c.filedIn.begin(), c.filedIn.end(), category) != c.filedIn.end();
      EXPECT_EQ(CategoryDocuments(w.repo(), w.*category),
                filed ? std::vector<int32_t>({doc.id}) : std::vector<int32_t>())
          << c.name;
    }
    // The lookup error record must appear exactly in the cases that expect it.
    EXPECT_EQ(HasRecordStarting(capture, "E:query categories failed in _getCategoryByIDList"),
              c.logStart != nullptr)
        << c.name;
  }

  // The document is stored and its id written even when the category commit fails.
  World w;
  // With skip 1, the document's own commit passes and the second commit, which files it into the
  // category, fails.
  w.fail("ISInfoStore::Commit", "", 1);
  Document doc = NewDocument(DocTypeReport, "Reports");
  lqtools::test::LogCapture capture;
  zq_utf8string err;
  EXPECT_FALSE(w.alice.PublishAsCorporateDocument(kBinary, doc, std::to_string(w.sales), false,
                                                  AnalyticExportInfo(), err));
  EXPECT_EQ(err, kInjected);
  EXPECT_TRUE(HasRecord(capture, "E:Commit failed in _addDocumentToCategories. InfoSDK Error:boom"));
  // The first commit already stored the document, so `doc.id` is written and the object stays in
  // Reports even though the call returns false.
  ASSERT_GT(doc.id, 0);
  EXPECT_EQ(w.repo()->find(doc.id)->parentId, w.reports);
  EXPECT_TRUE(CategoryDocuments(w.repo(), w.sales).empty());
}

TEST(PublishTest, AttachedFilesOfAnAnalyticDocument) {
  struct Case {
    const char* name;
    DocumentType kind;
    // `stored` of nullopt means no standing object. An empty vector means a standing object with
    // no files.
    std::optional<std::vector<std::string>> stored;  // the standing object's files; none: a new object
    std::vector<std::string> attached;               // "?" names a local file that does not exist
    std::vector<std::string> after;                  // empty with a log: refused
    const char* log;
  };
  // Attached files replace stored files position by position. Extra attached files are appended,
  // and stored files beyond the attached ones are kept. Only analytic documents use attached files
  // at all.
  const Case cases[] = {
      {"a new object gets two", DocTypeAnalytic, std::nullopt, {"a1", "a2"}, {"a1", "a2"}, nullptr},
      {"more than stored: the rest are added",
       DocTypeAnalytic,
       std::vector<std::string>{"s1", "s2"},
       {"a1", "a2", "a3"},
       {"a1", "a2", "a3"},
       nullptr},
      {"fewer than stored: the others stay",
       DocTypeAnalytic,
       std::vector<std::string>{"s1", "s2", "s3"},
       {"a1"},
       {"a1", "s2", "s3"},
       nullptr},
      {"a standing object without files",
       DocTypeAnalytic,
       std::vector<std::string>{},
       {"a1", "a2"},
       {"a1", "a2"},
       nullptr},
      {"another kind ignores them", DocTypeReport, std::nullopt, {"a1"}, {kBinary}, nullptr},
      {"a missing local file",
       DocTypeAnalytic,
       std::nullopt,
       {"a1", "?"},
       {},
       "E:AddFile failed in publishAttachedFiles. InfoSDK Error:The local file '"},
      {"a missing replacement",
       DocTypeAnalytic,
       std::vector<std::string>{"s1"},
       {"?"},
       {},
       "E:ModifyFile failed in publishAttachedFiles. InfoSDK Error:The local file '"},
  };
  // One directory serves all cases. Files of the same name are rewritten in place by `write`.
  TempDir dir;
  for (const Case& c : cases) {
    World w;
    const bool analytic = c.kind == DocTypeAnalytic;
    // The standing object is titled "Q3" in Reports with the case's files. Overwrite is true
    // below, so the publish reuses it.
    if (c.stored) w.builder().document(analytic ? kAnalytic : kReport, "Q3", w.reports, *c.stored);
    AnalyticExportInfo info;
    // Each local file holds its own name as bytes, so the expected `after` list can name file
    // contents directly. A "?" becomes the never-written path.
    for (const std::string& a : c.attached) info.AddAttachedFile(a == "?" ? dir.missing() : dir.write(a, a));
    Document doc = NewDocument(c.kind, "Reports");
    const Snapshot before = Take(w.repo());
    lqtools::test::LogCapture capture;
    zq_utf8string err;
    const bool ok = w.alice.PublishAsCorporateDocument(
        analytic ? zq_utf8string("<doc/>") : zq_utf8string(kBinary), doc, "", true, info, err);
    // A missing local file fails the add for a new position or the modify for a replaced one.
    // Either way the call fails, sets `err`, logs the step and leaves the repository unchanged.
    if (c.log) {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_TRUE(HasRecordStarting(capture, c.log)) << c.name;
      EXPECT_NE(err, "") << c.name;
      EXPECT_TRUE(Take(w.repo()) == before) << c.name;
      continue;
    }
    ASSERT_TRUE(ok) << c.name << ": " << err;
    EXPECT_EQ(FilesOf(w.repo()->find(doc.id)), c.after) << c.name;
  }
}

TEST(PublishTest, InstanceIdFromTheFirstView) {
  struct Case {
    const char* name;
    const char* content;
    std::optional<double> standing;  // SI_INSTANCE_ID of a standing object; none: a new object
    std::optional<double> stored;
  };
  // The instance attribute of the first `jxpView` element in document order is stored as
  // `SI_INSTANCE_ID`. In the nested case the outer view comes first, so 7 wins over 9. A view
  // without the attribute stores 0. No view or unparsable content stores nothing, and a standing
  // object then keeps its value.
  const Case cases[] = {
      {"one view", "<doc><jxpView instance=\"42.5\"/></doc>", std::nullopt, 42.5},
      {"the first view counts", "<jxpView instance=\"7\"><jxpView instance=\"9\"/></jxpView>", std::nullopt,
       7.0},
      {"a view without the attribute", "<doc><jxpView/></doc>", std::nullopt, 0.0},
      {"no view", "<doc/>", std::nullopt, std::nullopt},
      {"not XML", "not <xml", std::nullopt, std::nullopt},
      {"no view keeps the stored one", "<doc/>", 3.0, 3.0},
  };
  for (const Case& c : cases) {
    World w;
    if (c.standing) {
      // Built in Reports with title "Q3", so the publish below reuses it and the kept value can be
      // checked.
      const int32_t old = w.builder().document(kAnalytic, "Q3", w.reports);
      w.builder().setProperty(old, "SI_INSTANCE_ID", sdk::Value(*c.standing));
    }
    Document doc = NewDocument(DocTypeAnalytic, "Reports");
    zq_utf8string err;
    ASSERT_TRUE(w.alice.PublishAsCorporateDocument(c.content, doc, "", true, AnalyticExportInfo(), err))
        << c.name << ": " << err;
    EXPECT_EQ(Number(w.repo()->find(doc.id), "SI_INSTANCE_ID"), c.stored) << c.name;
  }

  // A refused instance id does not stop the publish; the error text tells it.
  World w;
  // Every attempt to set `SI_INSTANCE_ID` fails. Other properties are set normally.
  w.fail("ISInfoObject::SetPropertyValue", "SI_INSTANCE_ID");
  Document doc = NewDocument(DocTypeAnalytic, "Reports");
  lqtools::test::LogCapture capture;
  zq_utf8string err;
  ASSERT_TRUE(w.alice.PublishAsCorporateDocument("<jxpView instance=\"5\"/>", doc, "", false,
                                                 AnalyticExportInfo(), err));
  // The call still returns true, but `err` carries the injected text and the property is missing,
  // while `SI_DATA` was stored.
  EXPECT_EQ(err, kInjected);
  EXPECT_TRUE(HasRecord(capture, "E:failed to set instance id on info object. InfoSDK Error:boom"));
  EXPECT_EQ(Number(w.repo()->find(doc.id), "SI_INSTANCE_ID"), std::nullopt);
  EXPECT_EQ(Text(w.repo()->find(doc.id), "SI_DATA"), "<jxpView instance=\"5\"/>");
}

TEST(PublishTest, AFailedStepBeforeTheCommitWritesNothing) {
  struct Case {
    Member member;
    DocumentType kind;
    bool standing;  // a standing object is reused (overwrite)
    const char* operation;
    const char* text;
    const char* context;
  };
  // Each case fails one step at its every call. The log context names the step, so a case that
  // matches no record shows which step did not run or did not report.
  const Case cases[] = {
      {Member::Corporate, DocTypeReport, false, "ISInfoStore::Query", "SI_PARENTID = 23",
       "query  folder failed in PublishAsCorporateDocument"},
      {Member::Corporate, DocTypeReport, false, "ISInfoStore::Query", "SI_FILES, SI_DATA",
       "query info object failed in _checkOverwrite"},
      {Member::Personal, DocTypeReport, false, "ISInfoStore::get_PluginMgr", "",
       "get plug in manager failed in _createNewInfoObject"},
      {Member::Corporate, DocTypeReport, false, "ISPluginMgr::get_PluginInfo", "",
       "get plug in info failed in _createNewInfoObject"},
      {Member::Corporate, DocTypeReport, false, "ISInfoStore::NewInfoObjectCollection", "",
       "create new info object collection failed in _createNewInfoObject"},
      {Member::Corporate, DocTypeReport, false, "ISInfoObjects::Add", "",
       "add object to info object collection failed in _createNewInfoObject"},
      {Member::Personal, DocTypeReport, false, "ISInfoObject::put_ParentID", "",
       "set parent ID failed in _createNewInfoObject"},
      {Member::Corporate, DocTypeReport, false, "ISInfoObject::put_Title", "",
       "put title failed in _createNewInfoObject"},
      {Member::Corporate, DocTypeReport, false, "ISInfoObject::put_Description", "",
       "put description failed in _createNewInfoObject"},
      {Member::Corporate, DocTypeReport, false, "ISInfoObject::SetPropertyValue", "SI_KEYWORD",
       "put keyword failed in _createNewInfoObject"},
      {Member::Corporate, DocTypeAnalytic, false, "ISInfoObject::SetPropertyValue", "SI_DATA",
       "add SI_DATA content failed in PublishAsCorporateDocument"},
      {Member::Personal, DocTypeAnalytic, true, "ISInfoObject::SetPropertyValue", "SI_FORMAT",
       "add SI_FORMAT content failed in PublishAsPersonalDocument"},
      {Member::Personal, DocTypeAnalytic, false, "ISInfoObject::SetPropertyValue", "SI_UNV_BASED",
       "set UNV_BASED flag in PublishAsPersonalDocument"},
      {Member::Corporate, DocTypeReport, false, "ISInfoObject::get_Files", "",
       "get files failed in PublishAsCorporateDocument"},
      {Member::Personal, DocTypeReport, false, "ISFiles::Add", "",
       "add file failed in PublishAsPersonalDocument"},
      {Member::Corporate, DocTypeReport, true, "ISFiles::Delete", "",
       "delete file failed in _checkOverwrite"},
      {Member::Corporate, DocTypeReport, true, "ISInfoObject::get_ParentInfoObjects", "",
       "getting parent info object failed in PublishAsCorporateDocument"},
      {Member::Corporate, DocTypeReport, true, "ISFiles::Add", "",
       "add file failed in PublishAsCorporateDocument"},
      {Member::Corporate, DocTypeAnalytic, false, "ISInfoStore::Commit", "",
       "Commit failed in PublishAsCorporateDocument"},
      {Member::Personal, DocTypeReport, true, "ISInfoStore::Commit", "",
       "Commit failed in PublishAsPersonalDocument"},
  };
  // Every case must return false, set `err` to the injected text, log the step, leave `doc.id` at
  // -1 and leave the repository exactly as before, so no partial object survives.
  for (const Case& c : cases) {
    World w;
    const int32_t target = c.member == Member::Corporate ? w.reports : w.favorites();
    // A standing object is built for the steps that run only when an object is reused: deleting
    // old files, reading the parent and the overwrite path of the commit.
    if (c.standing) {
      w.builder().document(c.kind == DocTypeAnalytic ? kAnalytic : kReport, "Q3", target, {"old-1", "old-2"});
    }
    w.fail(c.operation, c.text);
    Document doc = NewDocument(c.kind, c.member == Member::Corporate ? "Reports" : "");
    const Snapshot before = Take(w.repo());
    ForgetThreadError();
    lqtools::test::LogCapture capture;
    zq_utf8string err;
    EXPECT_FALSE(Publish(w, c.member,
                         c.kind == DocTypeAnalytic ? zq_utf8string("<doc/>") : zq_utf8string(kBinary), doc,
                         "", true, AnalyticExportInfo(), err))
        << c.context;
    EXPECT_EQ(err, kInjected) << c.context;
    EXPECT_TRUE(HasRecord(capture, std::string("E:") + c.context + ". InfoSDK Error:boom")) << c.context;
    EXPECT_EQ(doc.id, -1) << c.context;
    EXPECT_TRUE(Take(w.repo()) == before) << c.context;
  }

  // The parent of a stored document.
  World w;
  const int32_t old = w.builder().document(kReport, "Q3", w.reports, {"old"});
  // A personal publish with an id looks up the stored document by id first. Failing that query
  // must refuse the call before anything is written.
  w.fail("ISInfoStore::Query", "where si_id = ");
  Document doc = NewDocument(DocTypeReport, "");
  doc.id = old;
  const Snapshot before = Take(w.repo());
  lqtools::test::LogCapture capture;
  zq_utf8string err;
  EXPECT_FALSE(w.alice.PublishAsPersonalDocument(kBinary, doc, "", true, AnalyticExportInfo(), err));
  EXPECT_TRUE(
      HasRecord(capture, "E:query  document failed in PublishAsPersonalDocument. InfoSDK Error:boom"));
  EXPECT_TRUE(Take(w.repo()) == before);
}

TEST(PublishTest, RefusalsBeforeAnyChange) {
  struct Case {
    const char* name;
    Member member;
    DocumentType kind;
    const char* log;
  };
  // Two kinds are refused at the start, with exactly one log record and `err` untouched. The
  // personal case gives a valid numeric folder, so only the kind causes the refusal.
  const Case cases[] = {
      {"a kind without an identifier", Member::Corporate, DocTypeExcel,
       "E:invalid doc type in PulishAsCorporateDocument"},
      {"kind 0", Member::Personal, DocTypeUnknown, "E:invalid doc type in PublishAsPersonalDocument"},
  };
  for (const Case& c : cases) {
    World w;
    const std::string reports = std::to_string(w.reports);
    Document doc = NewDocument(c.kind, c.member == Member::Corporate ? "Reports" : reports.c_str());
    const Snapshot before = Take(w.repo());
    lqtools::test::LogCapture capture;
    zq_utf8string err = "untouched";
    EXPECT_FALSE(Publish(w, c.member, kBinary, doc, "", true, AnalyticExportInfo(), err)) << c.name;
    EXPECT_EQ(err, "untouched") << c.name;
    EXPECT_EQ(Records(capture), std::vector<std::string>({c.log})) << c.name;
    EXPECT_TRUE(Take(w.repo()) == before) << c.name;
  }
}

TEST(PublishTest, SessionWithoutLogonOrInfoStore) {
  World w;
  // No user is logged on for this token, so the session is not valid.
  NXSession invalid("token-nobody", false);
  ASSERT_FALSE(invalid.IsValid());
  // Added before `storeless` is created, so that session logs on but gets no info store.
  w.fail("ISEnterpriseSession::GetService");
  NXSession storeless("token-alice", false);
  ASSERT_TRUE(storeless.IsValid());
  ASSERT_EQ(storeless.GetInfoStore(), nullptr);
  // Each of the three publish methods must refuse both sessions with `kInvalidSession`.
  for (NXSession* s : {&invalid, &storeless}) {
    std::vector<UserI> users{UserI("alice", 0, "", 0)};
    Document doc = NewDocument(DocTypeReport, "Reports");
    zq_utf8string err;
    EXPECT_FALSE(s->PublishAsCorporateDocument(kBinary, doc, "", false, AnalyticExportInfo(), err));
    EXPECT_EQ(err, kInvalidSession);
    // `err` is reset between calls, so each call has to set the text itself.
    err = "";
    EXPECT_FALSE(s->PublishAsPersonalDocument(kBinary, doc, "", false, AnalyticExportInfo(), err));
    EXPECT_EQ(err, kInvalidSession);
    err = "";
    EXPECT_FALSE(s->PublishToUsersInbox(kBinary, doc, users, false, AnalyticExportInfo(), err));
    EXPECT_EQ(err, kInvalidSession);
  }
}

// ---- Publishing into inboxes ---------------------------------------------------------------

std::vector<UserI> Users(const std::vector<std::string>& names) {
  std::vector<UserI> users;
  // Only the name is filled in; the other `UserI` fields are zero or empty.
  for (const std::string& n : names) users.emplace_back(n, 0, "", 0);
  return users;
}

std::map<std::string, int32_t> Inboxes(World& w) {
  // Maps the three users the repository defines to their inbox ids, in name order.
  return {{"alice", w.repository.alice.inbox},
          {"bob", w.repository.bob.inbox},
          {"carol", w.repository.carol.inbox}};
}

std::map<std::string, size_t> InboxCounts(World& w) {
  std::map<std::string, size_t> counts;
  // Each count is the number of objects directly in that user's inbox, found by scanning ids.
  for (const auto& [user, inbox] : Inboxes(w)) counts[user] = ChildrenOf(w.repo(), inbox).size();
  return counts;
}

TEST(PublishInboxTest, OneNewObjectAndACopyPerFurtherUser) {
  struct Case {
    const char* name;
    std::vector<std::string> users;
    bool overwrite;
    bool ok;
    std::map<std::string, size_t> counts;
    const char* err = "";
  };
  // The first user gets a new object; each further user gets a copy of it. With overwrite, a
  // repeated user's earlier copy is replaced, so bob keeps one; without it, bob gets two. An
  // unknown user stops the list where it stands, so users before it are served and users after it
  // are not.
  const Case cases[] = {
      {"one user", {"alice"}, false, true, {{"alice", 1}, {"bob", 0}, {"carol", 0}}},
      {"three users", {"alice", "bob", "carol"}, false, true, {{"alice", 1}, {"bob", 1}, {"carol", 1}}},
      {"twice with overwrite", {"alice", "bob", "bob"}, true, true, {{"alice", 1}, {"bob", 1}, {"carol", 0}}},
      {"twice without", {"alice", "bob", "bob"}, false, true, {{"alice", 1}, {"bob", 2}, {"carol", 0}}},
      {"an unknown user stops the list",
       {"alice", "bob", "nobody", "carol"},
       false,
       false,
       {{"alice", 1}, {"bob", 1}, {"carol", 0}},
       "No inbox was found for the user 'nobody'."},
  };
  for (const Case& c : cases) {
    World w;
    std::vector<UserI> users = Users(c.users);
    Document doc = NewDocument(DocTypeReport, "not read");
    doc.name = "O'Neil";
    zq_utf8string err;
    // An earlier failure on the thread is no reason for this call's.
    com::SetErrorDescription(E_FAIL, "an unrelated earlier failure");
    EXPECT_EQ(w.alice.PublishToUsersInbox(kBinary, doc, users, c.overwrite, AnalyticExportInfo(), err), c.ok)
        << c.name << ": " << err;
    NXSession::GetCOMError();
    EXPECT_EQ(err, c.err) << c.name;
    // `doc.id` is -1 after every inbox publish, whether it succeeded or failed.
    EXPECT_EQ(doc.id, -1) << c.name;
    EXPECT_EQ(InboxCounts(w), c.counts) << c.name;
    const std::vector<sdk::RecordPtr> first = ChildrenOf(w.repo(), w.repository.alice.inbox);
    ASSERT_EQ(first.size(), 1u) << c.name;
    // Every copy carries the first object's title, content and kind.
    const std::string title = "O'Neil:" + std::to_string(first[0]->id);
    for (const auto& [user, inbox] : Inboxes(w)) {
      for (const sdk::RecordPtr& r : ChildrenOf(w.repo(), inbox)) {
        EXPECT_EQ(r->title, title) << c.name << " " << user;
        EXPECT_EQ(r->progId, kReport) << c.name << " " << user;
        EXPECT_EQ(FilesOf(r), std::vector<std::string>({kBinary})) << c.name << " " << user;
        EXPECT_EQ(Text(r, "SI_DESCRIPTION"), "fresh") << c.name << " " << user;
        // Only copies in other users' inboxes are checked for `SI_PARENT_FOLDER`; it must equal
        // the inbox they sit in.
        if (user != "alice") {
          EXPECT_EQ(Number(r, "SI_PARENT_FOLDER"), inbox) << c.name << " " << user;
        }
      }
    }
  }
}

TEST(PublishInboxTest, EmptyUserListWritesNothing) {
  World w;
  std::vector<UserI> users;
  Document doc = NewDocument(DocTypeReport, "");
  // A nonzero id shows that an empty list leaves `doc.id` alone, unlike the -1 written by every
  // other inbox publish.
  doc.id = 42;
  const Snapshot before = Take(w.repo());
  // Activity is cleared after the setup, so only queries made by the call below would show, and
  // none must.
  w.repo()->activity().clear();
  zq_utf8string err;
  EXPECT_TRUE(w.alice.PublishToUsersInbox(kBinary, doc, users, true, AnalyticExportInfo(), err));
  EXPECT_EQ(doc.id, 42);
  EXPECT_TRUE(Take(w.repo()) == before);
  EXPECT_TRUE(w.repo()->activity().queryTexts().empty());
}

TEST(PublishInboxTest, LinkToTheSourceDocument) {
  // Only a positive source id is stored as `SI_TARGETID`. Both 0 and -1 leave the property absent
  // on the first object and on the copy alike.
  for (int32_t sourceId : {0, -1, 42}) {
    World w;
    std::vector<UserI> users = Users({"alice", "bob"});
    Document doc = NewDocument(DocTypeReport, "");
    doc.id = sourceId;
    zq_utf8string err;
    ASSERT_TRUE(w.alice.PublishToUsersInbox(kBinary, doc, users, false, AnalyticExportInfo(), err)) << err;
    EXPECT_EQ(doc.id, -1);
    for (int32_t inbox : {w.repository.alice.inbox, w.repository.bob.inbox}) {
      const sdk::RecordPtr r = ChildrenOf(w.repo(), inbox).at(0);
      EXPECT_EQ(Number(r, "SI_TARGETID"), sourceId > 0 ? std::optional<double>(sourceId) : std::nullopt)
          << sourceId;
    }
  }
}

TEST(PublishInboxTest, AnalyticDocumentWithTwoAttachedFiles) {
  World w;
  TempDir dir;
  AnalyticExportInfo info;
  info.AddAttachedFile(dir.write("a1", "first"));
  info.AddAttachedFile(dir.write("a2", "second"));
  std::vector<UserI> users = Users({"alice", "carol"});
  Document doc = NewDocument(DocTypeAnalytic, "");
  zq_utf8string err;
  // Both files reach the first object and the copy in the order they were attached, alongside the
  // analytic content in `SI_DATA`.
  ASSERT_TRUE(w.alice.PublishToUsersInbox("<doc/>", doc, users, false, info, err)) << err;
  for (int32_t inbox : {w.repository.alice.inbox, w.repository.carol.inbox}) {
    const sdk::RecordPtr r = ChildrenOf(w.repo(), inbox).at(0);
    EXPECT_EQ(FilesOf(r), std::vector<std::string>({"first", "second"}));
    EXPECT_EQ(Text(r, "SI_DATA"), "<doc/>");
  }
}

TEST(PublishInboxTest, FailuresStopAtTheirStep) {
  struct Case {
    std::vector<std::string> users;
    bool overwrite;
    const char* operation;
    const char* text;
    int skip;
    const char* context;
    std::map<std::string, size_t> counts;
  };
  const std::map<std::string, size_t> none{{"alice", 0}, {"bob", 0}, {"carol", 0}};
  const std::map<std::string, size_t> first{{"alice", 1}, {"bob", 0}, {"carol", 0}};
  const std::map<std::string, size_t> one{{"alice", 1}, {"bob", 1}, {"carol", 0}};
  // Each case fails one call of one step, after `skip` calls pass. Commits run in this order: the
  // first object, each copy, and, with overwrite, the removal of a repeated user's older copy
  // before that user's new copy. For alice, bob, bob, skip 2 fails the removal, leaving bob's
  // first copy. Skip 3 fails the new copy after the removal was committed, leaving bob with none.
  const Case cases[] = {
      {{"alice", "bob"},
       false,
       "ISInfoObject::SetPropertyValue",
       "SI_TARGETID",
       0,
       "put target ID failed in PublishToUsersInbox",
       none},
      {{"alice", "bob"}, false, "ISFiles::Add", "", 0, "add file failed in PublishToUsersInbox", none},
      {{"alice", "bob"}, false, "ISInfoStore::Commit", "", 0, "Commit failed in PublishToUsersInbox", none},
      {{"alice", "bob"},
       false,
       "ISInfoStore::NewInfoObjectCollection",
       "",
       1,
       "create new info object colleciton failed in _copyDocumentToUserInbox",
       first},
      {{"alice", "bob"},
       false,
       "ISInfoObjects::Copy",
       "",
       0,
       "copy source object into new collection failed in _copyDocumentToUserInbox",
       first},
      {{"alice", "bob"},
       false,
       "ISInfoObject::SetPropertyValue",
       "SI_PARENTID",
       0,
       "set new object parent id failed in _copyDocumentToUserInbox",
       first},
      {{"alice", "bob"},
       false,
       "ISInfoObject::SetPropertyValue",
       "SI_PARENT_FOLDER",
       0,
       "set new object parent folder  failed in _copyDocumentToUserInbox",
       first},
      {{"alice", "bob"},
       false,
       "ISInfoStore::Commit",
       "",
       1,
       "commit new info objects to CMS  failed in _copyDocument",
       first},
      {{"alice", "bob"},
       true,
       "ISInfoStore::Query",
       "SI_NAME = 'Q3:",
       0,
       "query info object failed in _performOverwrite",
       first},
      {{"alice", "bob", "bob"},
       true,
       "ISInfoObjects::Remove",
       "",
       0,
       "remove existing object from the collection failed in _performOverwrite",
       one},
      {{"alice", "bob", "bob"},
       true,
       "ISInfoStore::Commit",
       "",
       2,
       "commit remove objects failed in _performOverwrite",
       one},
      // The older copy's removal is committed before the new copy's commit fails.
      {{"alice", "bob", "bob"},
       true,
       "ISInfoStore::Commit",
       "",
       3,
       "commit new info objects to CMS  failed in _copyDocument",
       first},
  };
  for (const Case& c : cases) {
    World w;
    // `times` is 1, so only the chosen call fails and the calls after it run normally.
    w.fail(c.operation, c.text, c.skip, 1);
    std::vector<UserI> users = Users(c.users);
    Document doc = NewDocument(DocTypeReport, "");
    doc.id = 42;
    ForgetThreadError();
    lqtools::test::LogCapture capture;
    zq_utf8string err;
    EXPECT_FALSE(w.alice.PublishToUsersInbox(kBinary, doc, users, c.overwrite, AnalyticExportInfo(), err))
        << c.context;
    EXPECT_EQ(err, kInjected) << c.context;
    EXPECT_TRUE(HasRecord(capture, std::string("E:") + c.context + ". InfoSDK Error:boom")) << c.context;
    EXPECT_EQ(doc.id, -1) << c.context;
    // The counts show how far the list got: a failure before the first commit leaves no inbox
    // changed, and a failure on a copy keeps only what earlier commits stored.
    EXPECT_EQ(InboxCounts(w), c.counts) << c.context;
  }
}

TEST(PublishInboxTest, RefusedBeforeTheDocumentChanges) {
  {
    World w;
    // The unknown user comes first, so the refusal happens before even the first object is made.
    std::vector<UserI> users = Users({"nobody", "bob"});
    Document doc = NewDocument(DocTypeReport, "");
    doc.id = 42;
    const Snapshot before = Take(w.repo());
    zq_utf8string err;
    EXPECT_FALSE(w.alice.PublishToUsersInbox(kBinary, doc, users, false, AnalyticExportInfo(), err));
    EXPECT_EQ(err, "No inbox was found for the user 'nobody'.");
    // A refusal before any change leaves `doc.id` at its given value rather than -1.
    EXPECT_EQ(doc.id, 42);
    EXPECT_TRUE(Take(w.repo()) == before);
  }
  {
    World w;
    std::vector<UserI> users = Users({"alice"});
    // This kind is refused for inboxes with one log record and `err` untouched, again before
    // `doc.id` or the repository change.
    Document doc = NewDocument(DocTypeWord, "");
    doc.id = 42;
    const Snapshot before = Take(w.repo());
    lqtools::test::LogCapture capture;
    zq_utf8string err = "untouched";
    EXPECT_FALSE(w.alice.PublishToUsersInbox(kBinary, doc, users, false, AnalyticExportInfo(), err));
    EXPECT_EQ(err, "untouched");
    EXPECT_EQ(Records(capture), std::vector<std::string>({"E:invalid doc type in PublishToUsersInbox"}));
    EXPECT_EQ(doc.id, 42);
    EXPECT_TRUE(Take(w.repo()) == before);
  }
}

}  // namespace
