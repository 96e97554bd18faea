// Retrieving documents and attached files: the content of each document kind
// by id and by CUID, run-now requests, update times, copies of attached files
// to local paths, and the attached-files manager that publishing shares.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "com/test_hooks.h"
#include "session/frs_file_manager.h"
#include "tests/session/session_test_support.h"

namespace {

using session_testing::FailOn;
using session_testing::ForgetThreadError;
using session_testing::HasRecord;
using session_testing::ProcessScope;
using session_testing::Records;
using session_testing::TestRepository;

namespace fs = std::filesystem;

constexpr char kAnalytic[] = "LumoraEnterprise.Analytic";
constexpr char kHyperlink[] = "LumoraEnterprise.Hyperlink";
constexpr char kPdf[] = "LumoraEnterprise.Pdf";
constexpr char kTxt[] = "LumoraEnterprise.Txt";

// A directory of its own for each test, removed at the end.
class TempDir {
 public:
  // Builds the directory name from the suite name, the test name and the process id, so two tests,
  // or two processes running the same test, never share a directory. Example: test "X" of suite
  // "S" in process 1234 gets "retrieve-S-X-1234" under gtest's temp dir.
  TempDir() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::path(testing::TempDir()) /
            (std::string("retrieve-") + test->test_suite_name() + "-" + test->name() + "-" +
             std::to_string(::getpid()));
    // Clears anything a killed earlier run left under the same name, so a file a case expects to
    // be absent cannot be present from before.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Copying is deleted because two copies would both remove the same directory.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Only forms the path; the file itself is created, if ever, by the code under test or WriteFile.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Opens in binary, truncating mode and writes an explicit length, so bytes after an embedded NUL
// are kept and any earlier contents are replaced.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Returns nullopt when the file cannot be opened, which lets tests tell "nothing written" apart
// from a zero-byte file. The extra parentheses keep the constructor call from parsing as a
// function declaration.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads what the repository itself stores for `id` through find(), not what a session holds.
// Comparing it before and after a commit shows whether a change has reached the store yet.
std::vector<std::string> StoredFiles(const sdk::RepositoryPtr& repo, int32_t id) {
  std::vector<std::string> out;
  for (const sdk::AttachedFile& f : repo->find(id)->files) out.emplace_back(f.bytes.begin(), f.bytes.end());
  return out;
}

sdk::AttachedFile File(const std::string& bytes) {
  sdk::AttachedFile f;
  f.bytes.assign(bytes.begin(), bytes.end());
  return f;
}

// True when any query text the repository recorded contains `part` as a substring; the tests pass
// the whole expected statement, so spacing and quoting must match exactly.
bool QueriedWith(const sdk::RepositoryPtr& repo, const std::string& part) {
  for (const std::string& q : repo->activity().queryTexts()) {
    if (q.find(part) != std::string::npos) return true;
  }
  return false;
}

// One repository, alice logged on.
struct World {
  // Members are built in the order declared, so the repository exists before the session that logs
  // on with "token-alice"; they are destroyed in reverse.
  TestRepository repository;
  ProcessScope process{false};
  NXSession alice{"token-alice", false};

  const sdk::RepositoryPtr& repo() { return repository.repo; }
  sdk::testing::RepositoryBuilder& builder() { return repository.builder; }
  NXSession& session() { return alice; }
};

// ---- The attached-files manager ---------------------------------------------------

// The object of `id` as the session's info store hands it out, with the
// collection that holds it (to commit).
struct HeldObject {
  // The collection is kept beside the object because commits go through the collection, as in
  // Commit(held.collection).
  CComPtr<ISInfoObjects> collection;
  CComPtr<ISInfoObject> object;
};

// Queries SI_ID and SI_FILES for `id` and takes item 1, the first item, since the collection is
// indexed from one. EXPECT rather than ASSERT lets a failed case be recorded while the loop goes
// on.
HeldObject Fetch(NXSession& session, int32_t id) {
  HeldObject held;
  const std::string query = "select SI_ID, SI_FILES from ci_infoobjects where SI_ID = " + std::to_string(id);
  EXPECT_EQ(session.GetInfoStore()->Query(CComBSTR(query.c_str()), &held.collection), S_OK);
  EXPECT_EQ(held.collection->get_Item(CComVariant(int32_t{1}), &held.object), S_OK);
  return held;
}

TEST(FileManagerTest, AddReplaceAndCopyAttachedFiles) {
  // Modify, Add and Import select ModifyFile, AddFile or ImportFile. Path picks an existing local
  // file, an empty string, or a name no file was written under.
  enum class Op { Modify, Add, Import };
  enum class Path { Local, Empty, Missing };
  // The length constructor keeps all 9 bytes; building it from the literal alone would stop at the
  // NUL and keep 3.
  const std::string newBytes("new\0bytes", 9);
  struct Case {
    const char* name;
    std::vector<std::string> stored;
    Op op;
    int index;
    Path path;
    bool nullObject;
    HRESULT result;
    std::vector<std::string> storedAfter;  // after the caller's commit
    std::optional<std::string> copied;     // the local file an import wrote
    const char* failingCall;               // an SDK call made to fail, or null
  };
  // File indexes are one-based. With {"one","two"}, Modify at 2 replaces "two", and Modify at 3
  // fails. With no stored files, Modify at 3 adds instead. Index 0 fails for Modify and for
  // Import.
  const Case cases[] = {
      {"null object, modify", {"one"}, Op::Modify, 1, Path::Local, true, E_FAIL, {"one"}, {}, nullptr},
      {"null object, add", {"one"}, Op::Add, 1, Path::Local, true, E_FAIL, {"one"}, {}, nullptr},
      {"null object, import", {"one"}, Op::Import, 1, Path::Local, true, E_FAIL, {"one"}, {}, nullptr},
      {"empty path, modify", {"one"}, Op::Modify, 1, Path::Empty, false, E_FAIL, {"one"}, {}, nullptr},
      {"empty path, add", {"one"}, Op::Add, 1, Path::Empty, false, E_FAIL, {"one"}, {}, nullptr},
      {"empty path, import", {"one"}, Op::Import, 1, Path::Empty, false, E_FAIL, {"one"}, {}, nullptr},
      {"index 0, modify", {"one"}, Op::Modify, 0, Path::Local, false, E_FAIL, {"one"}, {}, nullptr},
      {"index 0, import", {"one"}, Op::Import, 0, Path::Local, false, E_FAIL, {"one"}, {}, nullptr},
      {"add after the stored files", {"one"}, Op::Add, 1, Path::Local, false, S_OK, {"one", newBytes}, {}, nullptr},
      {"modify replaces the file at the index",
       {"one", "two"}, Op::Modify, 2, Path::Local, false, S_OK, {"one", newBytes}, {}, nullptr},
      {"modify on an object without files adds", {}, Op::Modify, 3, Path::Local, false, S_OK, {newBytes}, {},
       nullptr},
      {"modify beyond the stored files fails",
       {"one", "two"}, Op::Modify, 3, Path::Local, false, E_FAIL, {"one", "two"}, {}, nullptr},
      {"a local file that does not exist", {"one"}, Op::Add, 1, Path::Missing, false, E_FAIL, {"one"}, {}, nullptr},
      {"import copies the file at the index",
       {std::string("a\0b", 3), "two"}, Op::Import, 1, Path::Local, false, S_OK, {std::string("a\0b", 3), "two"},
       std::string("a\0b", 3), nullptr},
      {"import of the second file", {"one", "two"}, Op::Import, 2, Path::Local, false, S_OK, {"one", "two"},
       std::string("two"), nullptr},
      {"import beyond the stored files", {"one"}, Op::Import, 2, Path::Local, false, E_FAIL, {"one"}, {}, nullptr},
      {"failed replace", {"one"}, Op::Modify, 1, Path::Local, false, E_FAIL, {"one"}, {}, "ISFile::Replace"},
      {"failed add", {}, Op::Modify, 1, Path::Local, false, E_FAIL, {}, {}, "ISFiles::Add"},
      {"failed count", {"one"}, Op::Modify, 1, Path::Local, false, E_FAIL, {"one"}, {}, "ISFiles::get_Count"},
      {"failed copy", {"one"}, Op::Import, 1, Path::Local, false, E_FAIL, {"one"}, {}, "ISFile::Copy"},
  };
  // Each case gets a fresh World and TempDir, so no case sees files committed or copied by an
  // earlier one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    TempDir dir;
    const int32_t id = world.builder().document(kPdf, "Attached", sdk::ids::kCorporateRoot, c.stored);
    HeldObject held = Fetch(world.session(), id);
    std::string path;
    // For Import the path is the destination "copy.bin", which does not exist yet. For Modify and
    // Add it is the source "source.bin".
    if (c.path == Path::Local) path = dir.file(c.op == Op::Import ? "copy.bin" : "source.bin");
    if (c.path == Path::Missing) path = dir.file("missing.bin");
    // source.bin is written for every non-import case, so the Missing cases fail because of the
    // path they name, not because there is no local file at all.
    if (c.op != Op::Import) WriteFile(dir.file("source.bin"), newBytes);
    // The fault is armed after building and fetching, so only calls the manager makes can hit it.
    if (c.failingCall != nullptr) FailOn(world.repo(), c.failingCall);
    // Clearing the thread's error and the recorded activity first means GetCOMError and the
    // get_Files count below reflect only this case's call.
    ForgetThreadError();
    world.repo()->activity().clear();

    infostorhelper::FRSFileManager files;
    ISInfoObject* object = c.nullObject ? nullptr : held.object.p;
    // Seeded text shows the contract checked below: success leaves err as it was, and any failure
    // sets it to the empty string.
    zq_utf8string err = "earlier text";
    // `index` is passed by reference; the check after the call requires the manager to leave it
    // unchanged.
    int index = c.index;
    HRESULT result = E_UNEXPECTED;
    if (c.op == Op::Modify) result = files.ModifyFile(object, index, path, err);
    if (c.op == Op::Add) result = files.AddFile(object, path, err);
    if (c.op == Op::Import) result = files.ImportFile(object, index, path, err);

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(err, c.result == S_OK ? "earlier text" : "");
    // Null object, empty path and index below 1 are rejected before the object's files are read,
    // so get_Files is never called for those rows.
    if (c.nullObject || c.path == Path::Empty || c.index < 1) {
      EXPECT_EQ(world.repo()->activity().calls("ISInfoObject::get_Files"), 0);
    }
    // A failed SDK call leaves its description for the caller's report.
    if (c.failingCall != nullptr) {
      EXPECT_EQ(NXSession::GetCOMError(), "Injected failure.");
    }
    // Faults are cleared before the commit and the store reads, so only the manager's calls were
    // subject to them.
    world.repo()->faults().clear();
    // The change is the caller's to commit.
    EXPECT_EQ(StoredFiles(world.repo(), id), c.stored);
    ASSERT_EQ(world.session().GetInfoStore()->Commit(held.collection), S_OK);
    EXPECT_EQ(StoredFiles(world.repo(), id), c.storedAfter);
    // Only an import to an existing local path writes a file. The "a\0b" row checks that all 3
    // bytes, NUL included, are copied.
    if (c.op == Op::Import && c.path == Path::Local) {
      EXPECT_EQ(ReadFile(path), c.copied);
    }
  }
}

// The object starts with no files. ModifyFile at 1 adds "first". ModifyFile at 2 adds "second"
// rather than failing as beyond the count, because the uncommitted add is not counted. Both land
// in order after one commit.
TEST(FileManagerTest, AddsBeforeTheCommitAreNotCountedSoEachNewFileIsAdded) {
  World world;
  TempDir dir;
  WriteFile(dir.file("a.txt"), "first");
  WriteFile(dir.file("b.txt"), "second");
  const int32_t id = world.builder().document(kAnalytic, "New", sdk::ids::kCorporateRoot);
  HeldObject held = Fetch(world.session(), id);
  infostorhelper::FRSFileManager files;
  zq_utf8string err;
  int index = 1;
  EXPECT_EQ(files.ModifyFile(held.object, index, dir.file("a.txt"), err), S_OK);
  index = 2;
  EXPECT_EQ(files.ModifyFile(held.object, index, dir.file("b.txt"), err), S_OK);
  ASSERT_EQ(world.session().GetInfoStore()->Commit(held.collection), S_OK);
  EXPECT_EQ(StoredFiles(world.repo(), id), (std::vector<std::string>{"first", "second"}));
}

// ---- Document content ---------------------------------------------------------------

struct KindCase {
  const char* name;
  const char* progId;
  std::vector<std::string> files;
  std::vector<std::pair<std::string, sdk::Value>> properties;
  // Seeded into AnalyticImportInfo before the by-id call; hasAttached is the expected value
  // afterwards.
  bool callerHasAttached;  // the caller's record before the call
  bool ok;
  std::string content;
  bool unvBased;
  bool hasAttached;
  // "earlier text" means err was left as seeded, "" means it was cleared, and null means it holds
  // some non-empty description.
  const char* err;     // the error text after the call; null: the SDK's description
  const char* record;  // the one log record (followed by the error text), or null for none
};

std::vector<KindCase> KindCases() {
  // 8 bytes including two NULs, built with an explicit length so the file-kind row proves the
  // content is not cut at the first NUL.
  const std::string nulBytes("%PDF\0\x01\xff\0", 8);
  const char* untouched = "earlier text";
  // Analytic content is SI_DATA and a hyperlink's content is SI_HYPERLINK_STRING. A PDF with two
  // files yields the first file's bytes. Analytic without files keeps the caller's attached flag
  // (true stays true). A missing SI_UNV_BASED reads as false. A non-boolean one, or a file kind
  // without files, fails with err cleared. A folder's progId fails with err untouched.
  return {
      {"analytic, universe based, with attachments", kAnalytic, {"attached"},
       {{"SI_DATA", "<doc a=\"1\"/>"}, {"SI_UNV_BASED", true}}, false, true, "<doc a=\"1\"/>", true, true, untouched,
       nullptr},
      {"analytic without SI_UNV_BASED", kAnalytic, {}, {{"SI_DATA", "text"}}, false, true, "text", false, false,
       untouched, nullptr},
      {"analytic without attachments keeps the caller's flag", kAnalytic, {},
       {{"SI_DATA", "text"}, {"SI_UNV_BASED", false}}, true, true, "text", false, true, untouched, nullptr},
      {"analytic with a flag that is no boolean", kAnalytic, {},
       {{"SI_DATA", "text"}, {"SI_UNV_BASED", "perhaps"}}, false, false, "before", false, false, "",
       "E:SI_UNV_BASED cannot be changed to VT_BOOL. InfoSDK Error:"},
      {"analytic without SI_DATA", kAnalytic, {"attached"}, {{"SI_UNV_BASED", true}}, false, false, "before", true,
       true, nullptr, "E:get SI_DATA in _retriveDocumentContent. InfoSDK Error:"},
      {"hyperlink", kHyperlink, {}, {{"SI_HYPERLINK_STRING", "http://intra/q?a=1&b='2'"}}, false, true,
       "http://intra/q?a=1&b='2'", false, false, untouched, nullptr},
      {"a file kind keeps NUL bytes", kPdf, {nulBytes, "second"}, {}, false, true, nulBytes, false, false, untouched,
       nullptr},
      {"a zero-byte file", kTxt, {""}, {}, false, true, "", false, false, untouched, nullptr},
      {"a file kind without files", kTxt, {}, {}, false, false, "before", false, false, "",
       "E:file count is zero in _retriveDocumentContent. InfoSDK Error:"},
      {"an object that is no document", "LumoraEnterprise.Folder", {}, {}, false, false, "before", false, false,
       untouched, "E:unknown document type in _retriveDocumentContent"},
  };
}

TEST(RetrieveDocumentContentTest, EachKindByIdAndByCuid) {
  for (const KindCase& c : KindCases()) {
    // Each case runs through both overloads: by CUID without import info, and by id with an
    // AnalyticImportInfo to fill.
    for (const bool byCuid : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (byCuid ? ", by CUID" : ", by id"));
      World world;
      sdk::testing::ObjectSpec spec;
      spec.progId = c.progId;
      spec.title = "Doc";
      spec.parentId = sdk::ids::kCorporateRoot;
      for (const std::string& f : c.files) spec.files.push_back(File(f));
      for (const auto& [name, value] : c.properties) spec.properties.set(name, value);
      // The quote in the CUID checks escaping: the query expected below carries it doubled, as
      // 'Doc''Cuid-1'.
      spec.cuid = "Doc'Cuid-1";
      const int32_t id = world.builder().add(spec);
      NXSession& session = world.session();
      ForgetThreadError();
      lqtools::test::LogCapture capture;
      zq_utf8string content = "before";
      zq_utf8string err = "earlier text";
      AnalyticImportInfo info;
      info.SetHasAttachedFile(c.callerHasAttached);
      bool ok = false;
      if (byCuid) {
        zq_utf8string cuid = "Doc'Cuid-1";
        ok = session.RetrieveDocumentContent(cuid, content, err);
        EXPECT_TRUE(QueriedWith(world.repo(),
                                "select SI_ID, SI_CUID, SI_PROGID, SI_FILES, SI_DATA, SI_UNV_BASED from "
                                "ci_infoobjects where SI_CUID = 'Doc''Cuid-1'"));
      } else {
        // The by-id query text has no space after "SI_ID =", and QueriedWith matches it exactly.
        ok = session.RetrieveDocumentContent(id, content, info, err);
        EXPECT_TRUE(QueriedWith(world.repo(),
                                "select SI_ID, SI_CUID, SI_PROGID, SI_FILES, SI_DATA, SI_UNV_BASED from "
                                "ci_infoobjects where SI_ID =" +
                                    std::to_string(id)));
        // The CUID is the caller's whatever the outcome.
        EXPECT_EQ(info.GetAnalyticCUID(), "Doc'Cuid-1");
        // The flags are checked on failures too; for example, "analytic without SI_DATA" still
        // reports universe-based and attached as true.
        EXPECT_EQ(info.IsUnvBased(), c.unvBased);
        EXPECT_EQ(info.HasAttachedFile(), c.hasAttached);
      }
      EXPECT_EQ(ok, c.ok);
      EXPECT_EQ(content.str(), c.content);
      if (c.err != nullptr) {
        EXPECT_EQ(err, c.err);
      } else {
        EXPECT_FALSE(err.empty());
      }
      // A case logs either nothing or exactly one record: the case's prefix followed by err. When
      // err stayed "earlier text" only the prefix is logged. Example: the folder row logs
      // "E:unknown document type in _retriveDocumentContent" alone.
      if (c.record == nullptr) {
        EXPECT_TRUE(Records(capture).empty());
      } else {
        const bool untouched = err == "earlier text";
        EXPECT_EQ(Records(capture), std::vector<std::string>{std::string(c.record) + (untouched ? "" : err.str())});
      }
    }
  }
}

TEST(RetrieveDocumentContentTest, FailuresReportTheirStep) {
  struct Case {
    const char* name;
    const char* progId;
    const char* failingCall;
    const char* textContains;
    const char* record;
  };
  // textContains is empty for most rows. The GetPropertyValue rows name a property, so the failure
  // hits the read of SI_DATA or SI_HYPERLINK_STRING.
  const Case cases[] = {
      {"query", kPdf, "ISInfoStore::Query", "", "E:queyr object failed in _retriveDocumentContent. InfoSDK Error:"},
      {"count", kPdf, "ISInfoObjects::get_Count", "",
       "E:get info object count failed in _retriveDocumentContent. InfoSDK Error:"},
      {"item", kPdf, "ISInfoObjects::get_Item", "",
       "E:get info object item failed in _retriveDocumentContent. InfoSDK Error:"},
      {"files", kPdf, "ISInfoObject::get_Files", "", "E:get files failed in _retriveDocumentContent. InfoSDK Error:"},
      {"file item", kPdf, "ISFiles::get_Item", "",
       "E:get file item failed in _retriveDocumentContent. InfoSDK Error:"},
      {"bytes", kPdf, "ISFile::Copy", "", "E:get document bytes failed in _retriveDocumentContent. InfoSDK Error:"},
      {"analytic files", kAnalytic, "ISInfoObject::get_Files", "",
       "E:get files failed in _retrieveDocumentContent. InfoSDK Error:"},
      {"analytic data", kAnalytic, "ISInfoObject::GetPropertyValue", "SI_DATA",
       "E:get SI_DATA in _retriveDocumentContent. InfoSDK Error:"},
      {"hyperlink", kHyperlink, "ISInfoObject::GetPropertyValue", "SI_HYPERLINK_STRING",
       "E:get SI_HYPERLINK_STRING in _retriveDocumentContent. InfoSDK Error:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    sdk::testing::ObjectSpec spec;
    spec.progId = c.progId;
    spec.title = "Doc";
    spec.parentId = sdk::ids::kCorporateRoot;
    // Every object carries a file, SI_DATA and SI_HYPERLINK_STRING, so each kind would succeed
    // without the injected failure; the failure is the only reason the call returns false.
    spec.files.push_back(File("bytes"));
    spec.properties.set("SI_DATA", sdk::Value("data"));
    spec.properties.set("SI_HYPERLINK_STRING", sdk::Value("http://x"));
    const int32_t id = world.builder().add(spec);
    NXSession& session = world.session();
    FailOn(world.repo(), c.failingCall, c.textContains);
    lqtools::test::LogCapture capture;
    zq_utf8string content = "before";
    zq_utf8string err;
    // Every step's failure puts the SDK text in err, leaves content as "before", and logs one
    // record naming that step with the same text appended.
    EXPECT_FALSE(session.RetrieveDocumentContent(id, content, err));
    EXPECT_EQ(err, "Injected failure.");
    EXPECT_EQ(content, "before");
    EXPECT_EQ(Records(capture), std::vector<std::string>{std::string(c.record) + "Injected failure."});
  }
}

TEST(RetrieveDocumentContentTest, NoObjectOrNoSession) {
  World world;
  lqtools::test::LogCapture capture;
  ForgetThreadError();
  zq_utf8string content = "before";
  zq_utf8string err = "earlier text";
  // No object has id 999999. The call fails at the zero count with err untouched, and the one
  // record has nothing appended after "Info SDK Error:".
  EXPECT_FALSE(world.session().RetrieveDocumentContent(999999, content, err));
  EXPECT_EQ(err, "earlier text");
  EXPECT_EQ(Records(capture),
            std::vector<std::string>{"E:info object count is zero in _retriveDocumentContent. Info SDK Error:"});

  // A session that never logged on answers before any query.
  NXSession invalid("no-such-token", false);
  // Activity is cleared here, so the final check proves none of the four calls below sent a query.
  world.repo()->activity().clear();
  zq_utf8string cuid = "x";
  double date = 0;
  EXPECT_FALSE(invalid.RetrieveDocumentContent(cuid, content, err));
  EXPECT_EQ(err, "Invalid enterprise session.");
  // err is emptied between calls, so each check sees the message that call wrote rather than one
  // left by the call before.
  err = "";
  EXPECT_FALSE(invalid.RefreshDocument(1, err));
  EXPECT_EQ(err, "Invalid enterprise session.");
  err = "";
  EXPECT_FALSE(invalid.GetLastUpdateDate("x", date, err));
  EXPECT_EQ(err, "Invalid enterprise session.");
  err = "";
  EXPECT_FALSE(invalid.ImportAttachedFile("x", "/nowhere", date, err));
  EXPECT_EQ(err, "Invalid enterprise session.");
  EXPECT_TRUE(world.repo()->activity().queryTexts().empty());
}

// ---- Refresh ---------------------------------------------------------------------------

TEST(RefreshDocumentTest, SchedulesTheDocumentToRunNow) {
  World world;
  const int32_t id = world.builder().document(kPdf, "Nightly", sdk::ids::kCorporateRoot, {"bytes"});
  zq_utf8string err;
  // Success means one query for SI_SCHEDULEINFO and exactly one schedule record, for this object,
  // with runNow set.
  ASSERT_TRUE(world.session().RefreshDocument(id, err)) << err;
  EXPECT_TRUE(QueriedWith(world.repo(), "select SI_ID, SI_SCHEDULEINFO from ci_infoobjects where SI_ID =" +
                                            std::to_string(id)));
  const std::vector<sdk::ScheduleRecord> schedules = world.repo()->activity().schedules();
  ASSERT_EQ(schedules.size(), 1u);
  EXPECT_EQ(schedules[0].objectId, id);
  EXPECT_TRUE(schedules[0].runNow);
}

TEST(RefreshDocumentTest, NoObjectAndFailedSteps) {
  {
    World world;
    ForgetThreadError();
    lqtools::test::LogCapture capture;
    zq_utf8string err = "earlier text";
    // A missing object fails at the count step; err is left untouched and only the prefix is
    // logged.
    EXPECT_FALSE(world.session().RefreshDocument(999999, err));
    EXPECT_EQ(err, "earlier text");
    EXPECT_EQ(Records(capture), std::vector<std::string>{"E:get count failed in RefreshDocument. Info SDK Error:"});
  }
  struct Case {
    const char* failingCall;
    const char* record;
    bool scheduled;
  };
  // No row expects a schedule, including a failed Commit or a failed Schedule call; the scheduled
  // field lets a row say otherwise.
  const Case cases[] = {
      {"ISInfoStore::Query", "E:queyr object failed in RefreshDocument. InfoSDK Error:", false},
      {"ISInfoObjects::get_Count", "E:get count failed in RefreshDocument. InfoSDK Error:", false},
      {"ISInfoObject::get_SchedulingInfo", "E:get scheduling info failed in RefreshDocument. InfoSDK Error:", false},
      {"ISSchedulingInfo::put_RightNow", "E:set scheduling right now failed in RefreshDocument. InfoSDK Error:",
       false},
      {"ISInfoStore::Commit", "E:Commit scheduling right now failed in RefreshDocument. InfoSDK Error:", false},
      {"ISInfoStore::Schedule", "E:schedule document failed in RefreshDocument. InfoSDK Error:", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failingCall);
    World world;
    const int32_t id = world.builder().document(kPdf, "Nightly", sdk::ids::kCorporateRoot, {"bytes"});
    NXSession& session = world.session();
    FailOn(world.repo(), c.failingCall);
    lqtools::test::LogCapture capture;
    zq_utf8string err;
    EXPECT_FALSE(session.RefreshDocument(id, err));
    EXPECT_EQ(err, "Injected failure.");
    EXPECT_EQ(Records(capture), std::vector<std::string>{std::string(c.record) + "Injected failure."});
    EXPECT_EQ(world.repo()->activity().schedules().empty(), !c.scheduled);
  }
}

// ---- Update time and attached-file import ------------------------------------------------

TEST(UpdateDateAndImportTest, ExactlyOneObjectAndTheLocalCopy) {
  // 9 bytes with an embedded NUL, built with an explicit length so the local copy is compared byte
  // for byte.
  const std::string bytes("PK\0\x03\x04 zip", 9);
  struct Case {
    const char* name;
    int matching;                    // objects carrying the CUID asked for
    std::vector<std::string> files;  // of each of them
    bool dated;                      // the date is found
    bool imported;                   // the local file is written
    const char* updateRecord;        // GetLastUpdateDate's record on failure
  };
  // With matching 0 no object is added, so that row's files are never stored. A document without
  // files still yields its date, but the import fails.
  const Case cases[] = {
      {"one document with a file", 1, {bytes}, true, true, nullptr},
      {"one document without files", 1, {}, true, false, nullptr},
      {"no document",
       0,
       {bytes},
       false,
       false,
       "E:get info object count failed in GetLastUpdateDate. InfoSDK Error:No single object has this CUID."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    TempDir dir;
    const zq_utf8string cuid = "Up'dated-1";
    if (c.matching == 1) {
      sdk::testing::ObjectSpec spec;
      spec.progId = kTxt;
      spec.title = "Dated";
      spec.parentId = sdk::ids::kCorporateRoot;
      for (const std::string& f : c.files) spec.files.push_back(File(f));
      spec.cuid = cuid.str();
      // The stored time stamp is handed back as the double 45000.5; the tests compare it exactly.
      spec.properties.set("SI_UPDATE_TS", sdk::Value(sdk::Date{45000.5}));
      world.builder().add(spec);
    }
    ForgetThreadError();
    lqtools::test::LogCapture capture;
    // -1 is a value the member never returns on success, so an unchanged date proves nothing was
    // written.
    double date = -1;
    zq_utf8string err;
    EXPECT_EQ(world.session().GetLastUpdateDate(cuid, date, err), c.dated);
    EXPECT_EQ(date, c.dated ? 45000.5 : -1);
    // GetLastUpdateDate selects SI_UPDATE_TS alone; ImportAttachedFile selects SI_FILES and
    // SI_UPDATE_TS together. The CUID's quote is doubled in both queries.
    EXPECT_TRUE(QueriedWith(world.repo(), "select SI_UPDATE_TS from ci_infoobjects where SI_CUID = 'Up''dated-1'"));
    if (c.updateRecord != nullptr) {
      EXPECT_TRUE(HasRecord(capture, c.updateRecord));
    }

    // Reset so the check after the import sees what the import itself wrote, not the date from
    // GetLastUpdateDate.
    date = -1;
    const std::string local = dir.file("copy.bin");
    EXPECT_EQ(world.session().ImportAttachedFile(cuid, local, date, err), c.imported);
    // The date is written before the copy, so a failed copy still has it.
    EXPECT_EQ(date, c.dated ? 45000.5 : -1);
    EXPECT_EQ(ReadFile(local), c.imported ? std::optional<std::string>(bytes) : std::nullopt);
    EXPECT_TRUE(QueriedWith(world.repo(),
                            "select SI_FILES, SI_UPDATE_TS from ci_infoobjects where SI_CUID = 'Up''dated-1'"));
    // A dated object whose copy fails logs the import failure with err appended, and err is
    // non-empty.
    if (c.dated && !c.imported) {
      EXPECT_TRUE(HasRecord(capture, "E:import attached file failed in ImportAttachedFile. InfoSDK Error:" + err.str()));
      EXPECT_FALSE(err.empty());
    }
  }
}

TEST(UpdateDateAndImportTest, TwoObjectsWithOneCuidAreNoAnswer) {
  World world;
  TempDir dir;
  for (const char* title : {"A", "B"}) {
    sdk::testing::ObjectSpec spec;
    spec.progId = kTxt;
    spec.title = title;
    spec.parentId = sdk::ids::kCorporateRoot;
    // Each twin gets its title as its file bytes, so a copy taken from either object would be
    // visible in copy.bin.
    spec.files.push_back(File(title));
    spec.cuid = "Twin-1";
    world.builder().add(spec);
  }
  ForgetThreadError();
  lqtools::test::LogCapture capture;
  zq_utf8string err = "earlier text";
  double date = -1;
  EXPECT_FALSE(world.session().GetLastUpdateDate("Twin-1", date, err));
  EXPECT_EQ(err, "No single object has this CUID.");
  err = "earlier text";
  // An unrelated error is set first to show that the CUID message comes from the member itself,
  // not from an earlier thread error.
  com::SetErrorDescription(E_FAIL, "an unrelated earlier failure");
  EXPECT_FALSE(world.session().ImportAttachedFile("Twin-1", dir.file("copy.bin"), date, err));
  EXPECT_EQ(err, "No single object has this CUID.");
  EXPECT_EQ(date, -1);
  EXPECT_FALSE(ReadFile(dir.file("copy.bin")).has_value());
  // Each member logs its own count-failure record, with the CUID message appended.
  EXPECT_EQ(Records(capture),
            (std::vector<std::string>{"E:get info object count failed in GetLastUpdateDate. InfoSDK Error:No "
                                      "single object has this CUID.",
                                      "E:get info object count failed in ImportAttachedFile. InfoSDK "
                                      "Error:No single object has this CUID."}));
}

TEST(UpdateDateAndImportTest, FailedStepsReportTheirText) {
  struct Case {
    const char* failingCall;
    const char* textContains;
    const char* updateRecord;
    const char* importRecord;
  };
  // textContains limits the GetPropertyValue failure to the SI_UPDATE_TS read. Every row fails
  // both members the same way, with no date written and no file created.
  const Case cases[] = {
      {"ISInfoStore::Query", "", "E:query object failed in GetLastUpdateDate. InfoSDK Error:",
       "E:query object failed in ImportAttachedFile. InfoSDK Error:"},
      {"ISInfoObjects::get_Item", "", "E:get info object item failed in GetLastUpdateDate. InfoSDK Error:",
       "E:get info object item failed in ImportAttachedFile. InfoSDK Error:"},
      {"ISInfoObject::GetPropertyValue", "SI_UPDATE_TS",
       "E:get last update timestamp failed in GetLastUpdateDate. InfoSDK Error:",
       "E:get last update timestamp failed in ImportAttachedFile. InfoSDK Error:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failingCall);
    World world;
    TempDir dir;
    sdk::testing::ObjectSpec spec;
    spec.progId = kTxt;
    spec.title = "Dated";
    spec.parentId = sdk::ids::kCorporateRoot;
    spec.files.push_back(File("bytes"));
    spec.cuid = "Dated-1";
    world.builder().add(spec);
    NXSession& session = world.session();
    FailOn(world.repo(), c.failingCall, c.textContains);
    lqtools::test::LogCapture capture;
    zq_utf8string err;
    double date = -1;
    EXPECT_FALSE(session.GetLastUpdateDate("Dated-1", date, err));
    EXPECT_EQ(err, "Injected failure.");
    EXPECT_TRUE(HasRecord(capture, std::string(c.updateRecord) + err.str()));
    err = "";
    EXPECT_FALSE(session.ImportAttachedFile("Dated-1", dir.file("copy.bin"), date, err));
    EXPECT_EQ(err, "Injected failure.");
    EXPECT_TRUE(HasRecord(capture, std::string(c.importRecord) + err.str()));
    EXPECT_EQ(date, -1);
    EXPECT_FALSE(ReadFile(dir.file("copy.bin")).has_value());
  }
}

TEST(UpdateDateAndImportTest, AFailedDateReadEndsWithItsOwnReason) {
  // A time stamp that is no date: the read's own report takes the reason,
  // and the member's report must not lose it.
  {
    World world;
    TempDir dir;
    sdk::testing::ObjectSpec spec;
    spec.progId = kTxt;
    spec.title = "Undated";
    spec.parentId = sdk::ids::kCorporateRoot;
    spec.files.push_back(File("bytes"));
    spec.cuid = "Undated-1";
    // A string where a date belongs makes the date read itself fail and supply the reason.
    spec.properties.set("SI_UPDATE_TS", sdk::Value(std::string("yesterday")));
    world.builder().add(spec);
    NXSession& session = world.session();
    lqtools::test::LogCapture capture;
    double date = -1;
    zq_utf8string err;
    // The unrelated error set just before must not become err; the reason has to come from the
    // failed read.
    com::SetErrorDescription(E_FAIL, "an unrelated earlier failure");
    EXPECT_FALSE(session.GetLastUpdateDate("Undated-1", date, err));
    const zq_utf8string reason = err;
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(reason, "an unrelated earlier failure");
    EXPECT_TRUE(HasRecord(
        capture, "E:get last update timestamp failed in GetLastUpdateDate. InfoSDK Error:" + reason.str()));
    err = "";
    com::SetErrorDescription(E_FAIL, "an unrelated earlier failure");
    EXPECT_FALSE(session.ImportAttachedFile("Undated-1", dir.file("copy.bin"), date, err));
    // The import reports the same reason as GetLastUpdateDate, and the date stays -1.
    EXPECT_EQ(err, reason);
    EXPECT_TRUE(HasRecord(
        capture, "E:get last update timestamp failed in ImportAttachedFile. InfoSDK Error:" + reason.str()));
    EXPECT_EQ(date, -1);
  }
}

TEST(UpdateDateAndImportTest, ACopyToAFullDiskFails) {
  World world;
  sdk::testing::ObjectSpec spec;
  spec.progId = kTxt;
  spec.title = "Full";
  spec.parentId = sdk::ids::kCorporateRoot;
  spec.files.push_back(File("a few bytes"));
  spec.cuid = "Full-1";
  world.builder().add(spec);
  lqtools::test::LogCapture capture;
  double date = -1;
  zq_utf8string err;
  // /dev/full accepts the open but fails every write for lack of space. The copy therefore fails,
  // and err names the local path.
  EXPECT_FALSE(world.session().ImportAttachedFile("Full-1", "/dev/full", date, err));
  EXPECT_EQ(err, "The local file '/dev/full' cannot be written.");
  EXPECT_TRUE(
      HasRecord(capture, "E:import attached file failed in ImportAttachedFile. InfoSDK Error:" + err.str()));
}

}  // namespace
