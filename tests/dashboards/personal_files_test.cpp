// Personal files: round trips for two users, the personal menu listing, new
// names, renames, removals, the session's user, text that cannot be stored,
// quotes in names and kinds, and a failure at each repository step.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../session/session_test_support.h"
#include "lqtools/log.h"
#include "tessaran/nxsession.h"
#include "tessaran/storage_manager.h"

namespace {

using session_testing::FailOn;
using session_testing::HasRecord;
using session_testing::InjectedRecord;

const unsigned char* U(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.c_str()); }

OBFixSeq<unsigned char> Bytes(const std::string& text) {
  OBFixSeq<unsigned char> seq(static_cast<CORBA_ULong>(text.size()));
  seq.length(static_cast<CORBA_ULong>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) seq[static_cast<CORBA_ULong>(i)] = static_cast<unsigned char>(text[i]);
  return seq;
}

struct FilesWorld {
  explicit FilesWorld(const std::string& kind = "LumoraEnterprise.LQPersonalFile") {
    session_testing::ForgetThreadError();
    obrien = base.builder.user("o'brien", "pw");
    base.builder.registerToken("token-obrien", obrien.user);
    sdk::PluginInfo plugin;
    plugin.progId = kind;
    plugin.kind = sdk::KindOfProgId(kind);
    base.repo->plugins().add(plugin);
    EXPECT_TRUE(storage.Init());
    storage.setFileProgID(U(kind));
    alice = std::make_unique<NXSession>("token-alice", false);
    carol = std::make_unique<NXSession>("token-carol", false);
    obrienSession = std::make_unique<NXSession>("token-obrien", false);
    base.repo->activity().clear();
  }

  // Creates or replaces a file through the members; true when it was stored.
  bool save(const std::string& user, NXSession* session, const std::string& name, const std::string& text,
            const std::string& title = "") {
    zq_file file;
    storage.OpenWrite(file, U(title), U(""), U(user), U(name), 0, 0, session);
    if (!file.is_open()) return false;
    const bool written = storage.Write(file, Bytes(text)) == text.size();
    return storage.Close(file) == 1 && written;
  }
  // The file's text, or "<none>" when it does not open or read.
  std::string load(const std::string& user, NXSession* session, const std::string& name) {
    zq_file file;
    storage.OpenRead(file, U(user), U(""), U(name), session);
    if (!file.is_open()) return "<none>";
    std::unique_ptr<OBFixSeq<unsigned char>> seq(storage.Read(file, 0));
    storage.Close(file);
    if (!seq) return "<none>";
    return std::string(reinterpret_cast<const char*>(seq->data()), seq->length());
  }
  struct Listing {
    std::vector<zq_utf8string> titles, names, ids;
    bool menuOpened = false;
  };
  Listing list(const std::string& user, NXSession* session) {
    Listing l;
    zq_file file;
    storage.OpenReadMyMenu(file, U(user), U(""), U("mymenu.xml"), l.titles, l.names, l.ids, session);
    l.menuOpened = file.is_open();
    return l;
  }

  session_testing::TestRepository base;
  session_testing::ProcessScope process{false};
  sdk::testing::UserIds obrien;
  OVStorageMgr storage;
  std::unique_ptr<NXSession> alice, carol, obrienSession;
};

std::vector<std::string> Strs(const std::vector<zq_utf8string>& v) {
  std::vector<std::string> out;
  for (const auto& s : v) out.push_back(s.str());
  return out;
}

TEST(PersonalFiles, RoundTripForTwoUsersKeepsEachUsersFilesApart) {
  FilesWorld w;
  const std::string euro = "\xE2\x82\xAC-Pl\xC3\xA4ne.xml";  // a non-ASCII file name
  ASSERT_TRUE(w.save("alice", w.alice.get(), euro, "<page>\xC3\xA9t\xC3\xA9</page>", "\xC3\x9C" "bersicht"));
  ASSERT_TRUE(w.save("carol", w.carol.get(), euro, "carol's"));
  ASSERT_TRUE(w.save("alice", w.alice.get(), "mymenu.xml", "<menu/>"));

  EXPECT_EQ(w.load("alice", w.alice.get(), euro), "<page>\xC3\xA9t\xC3\xA9</page>");
  EXPECT_EQ(w.load("carol", w.carol.get(), euro), "carol's");

  // The name listed is the name that opens the file.
  FilesWorld::Listing l = w.list("alice", w.alice.get());
  EXPECT_TRUE(l.menuOpened);
  ASSERT_EQ(Strs(l.names), std::vector<std::string>{euro});
  EXPECT_EQ(Strs(l.titles), std::vector<std::string>{"\xC3\x9C" "bersicht"});
  EXPECT_EQ(w.load("alice", w.alice.get(), l.names[0].str()), "<page>\xC3\xA9t\xC3\xA9</page>");
  const sdk::RecordPtr record = w.base.repo->find(std::stoi(l.ids[0].str()));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->text("SI_ALIASNAME"), euro);
  EXPECT_EQ(record->integer("SI_TYPE"), 2);
  EXPECT_EQ(record->parentId, w.base.alice.favorites);

  // A second save opens the existing file: same object, title unchanged.
  ASSERT_TRUE(w.save("alice", w.alice.get(), euro, "v2", "Other title"));
  EXPECT_EQ(w.load("alice", w.alice.get(), euro), "v2");
  EXPECT_EQ(w.base.repo->find(record->id)->title, "\xC3\x9C" "bersicht");

  // Rename by title, then remove.
  EXPECT_TRUE(w.storage.ChangePageName(U("alice"), U("\xC3\x9C" "bersicht"), U("Neu")));
  EXPECT_EQ(w.base.repo->find(record->id)->title, "Neu");
  w.storage.RemoveFile(U("alice"), U(euro), w.alice.get());
  EXPECT_EQ(w.storage.IsFileExist(U("alice"), U(euro), w.alice.get()), 0u);
  EXPECT_EQ(w.storage.IsFileExist(U("carol"), U(euro), w.carol.get()), 1u);
  // Listing appends; it never clears.
  FilesWorld::Listing again = w.list("alice", w.alice.get());
  again = w.list("alice", w.alice.get());
  EXPECT_TRUE(again.names.empty());
}

TEST(PersonalFiles, TheSessionsOwnUserOnly) {
  FilesWorld w;
  ASSERT_TRUE(w.save("carol", w.carol.get(), "secret.xml", "carol only"));
  // alice's session naming carol reads, lists, writes and removes nothing.
  EXPECT_EQ(w.load("carol", w.alice.get(), "secret.xml"), "<none>");
  EXPECT_EQ(w.storage.IsFileExist(U("carol"), U("secret.xml"), w.alice.get()), 0u);
  EXPECT_FALSE(w.list("carol", w.alice.get()).menuOpened);
  EXPECT_FALSE(w.save("carol", w.alice.get(), "secret.xml", "overwritten"));
  w.storage.RemoveFile(U("carol"), U("secret.xml"), w.alice.get());
  EXPECT_EQ(w.load("carol", w.carol.get(), "secret.xml"), "carol only");
  // Without a session the host's user name is trusted.
  EXPECT_EQ(w.load("carol", nullptr, "secret.xml"), "carol only");
}

TEST(PersonalFiles, WriteStoresAllOrNothing) {
  struct Case {
    std::string bytes;
    unsigned long reported;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"abc", 3, "abc"},
      {std::string("abc\0def", 7), 0, "before"},  // a NUL byte: refused whole
      {"ab\xFF", 0, "before"},                    // not UTF-8: refused whole
      {"", 0, ""},
      {"\xF0\x9F\x98\x80 ok", 7, "\xF0\x9F\x98\x80 ok"},
  };
  FilesWorld w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(w.save("alice", w.alice.get(), "data.xml", "before"));
    zq_file file;
    w.storage.OpenWrite(file, U(""), U(""), U("alice"), U("data.xml"), 0, 0, w.alice.get());
    ASSERT_TRUE(file.is_open());
    EXPECT_EQ(w.storage.Write(file, Bytes(c.bytes)), c.reported);
    EXPECT_EQ(w.storage.Close(file), 1u);
    EXPECT_EQ(w.load("alice", w.alice.get(), "data.xml"), c.stored);
  }
}

TEST(PersonalFiles, AFailedCommitAtCloseKeepsTheLastCommittedText) {
  FilesWorld w;
  ASSERT_TRUE(w.save("alice", w.alice.get(), "keep.xml", "committed"));
  zq_file file;
  w.storage.OpenWrite(file, U(""), U(""), U("alice"), U("keep.xml"), 0, 0, w.alice.get());
  ASSERT_TRUE(file.is_open());
  EXPECT_EQ(w.storage.Write(file, Bytes("half")), 4u);
  lqtools::test::LogCapture capture;
  const int rule = FailOn(w.base.repo, "ISInfoStore::Commit");
  EXPECT_EQ(w.storage.Close(file), 0u);
  EXPECT_TRUE(file.is_open());  // the handle keeps its object
  EXPECT_TRUE(HasRecord(capture, InjectedRecord("Commit failed in OVStorageMgr::Close()")));
  w.base.repo->faults().remove(rule);
  EXPECT_EQ(w.load("alice", w.alice.get(), "keep.xml"), "committed");
}

TEST(PersonalFiles, AUserWithoutAPersonalFolder) {
  FilesWorld w;
  lqtools::test::LogCapture capture;
  NXSession* none = nullptr;
  zq_file file;
  w.storage.OpenRead(file, U("nobody"), U(""), U("a.xml"), none);
  EXPECT_FALSE(file.is_open());
  w.storage.OpenWrite(file, U("t"), U(""), U("nobody"), U("a.xml"), 0, 0, none);
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(w.storage.IsFileExist(U("nobody"), U("a.xml"), none), 0u);
  w.storage.RemoveFile(U("nobody"), U("a.xml"), none);
  EXPECT_TRUE(w.storage.ChangePageName(U("nobody"), U("a"), U("b")));
  EXPECT_TRUE(capture.records().empty());
  EXPECT_EQ(w.storage.Read(file, 0), nullptr);
  EXPECT_EQ(w.storage.Write(file, Bytes("x")), 0u);
  EXPECT_EQ(w.storage.Close(file), 1u);
}

TEST(PersonalFiles, NewPageNamesAndTitlesTakeTheFirstFreeNumber) {
  FilesWorld w;
  ASSERT_TRUE(w.save("alice", w.alice.get(), "page0.xml", "0", "Sales"));
  ASSERT_TRUE(w.save("alice", w.alice.get(), "page1.xml", "1", "Other"));
  zq_utf8string title = "Sales";
  EXPECT_EQ(w.storage.GetMyNewPageName(U("alice"), U("page"), U(".xml"), title, w.alice.get()).str(), "page2");
  EXPECT_EQ(title.str(), "Sales0");
  zq_utf8string freeTitle = "Fresh";
  EXPECT_EQ(w.storage.GetMyNewPageName(U("alice"), U("page"), U(".xml"), freeTitle, w.alice.get()).str(), "page2");
  EXPECT_EQ(freeTitle.str(), "Fresh");
  // carol's numbering does not see alice's files.
  zq_utf8string carolTitle = "Sales";
  EXPECT_EQ(w.storage.GetMyNewPageName(U("carol"), U("page"), U(".xml"), carolTitle, w.carol.get()).str(), "page0");
  EXPECT_EQ(carolTitle.str(), "Sales");
}

TEST(PersonalFiles, ANewPageNameIsOnlyANumberShownFree) {
  // A number (or title) counts as free only when a check shows it free: a
  // refused check counts it as taken, and a failed one ends the call.
  struct Case {
    std::string label;
    std::string user;          // the name the host passes, with alice's session
    std::string failingQuery;  // one query text that fails ("" for none)
    int failures;              // how many times (-1: every time)
    std::string name, title;   // expected
  };
  const std::vector<Case> cases = {
      {"another user's name is refused", "carol", "", 0, "", "Sales"},
      {"the personal folder cannot be looked up", "alice", "SI_PARENTID=18", -1, "", "Sales"},
      {"one folder look-up fails", "alice", "SI_PARENTID=18", 1, "", "Sales"},
      {"one file check fails", "alice", "SI_ALIASNAME='page0.xml'", 1, "", "Sales"},
      {"every file check fails", "alice", "SI_ALIASNAME=", -1, "", "Sales"},
      {"the title check fails once", "alice", "SI_NAME='Sales'", 1, "", "Sales"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FilesWorld w;
    ASSERT_TRUE(w.save("carol", w.carol.get(), "page0.xml", "carol's", "Carol's page"));
    if (!c.failingQuery.empty()) FailOn(w.base.repo, "ISInfoStore::Query", c.failingQuery, 0, c.failures);
    zq_utf8string title = "Sales";
    EXPECT_EQ(w.storage.GetMyNewPageName(U(c.user), U("page"), U(".xml"), title, w.alice.get()).str(),
              c.name);
    EXPECT_EQ(title.str(), c.title);
  }
}

// With every number taken a numbered name would open an existing file, which
// a save under it would replace: no name is given, and the title is left as
// it was (numbering it would name a page that is never saved).
TEST(PersonalFiles, WhenEveryPageNumberIsTakenNoNameIsGivenAndTheTitleIsKept) {
  FilesWorld w;
  // The title "Sales" is taken and "Sales0" free.
  ASSERT_TRUE(w.save("alice", w.alice.get(), "page0.xml", "0", "Sales"));
  // page1.xml .. page999.xml put in directly, with what a file check looks
  // at (kind, folder, type and name): a thousand saves through the members
  // would take most of a second.
  for (int n = 1; n < 1000; ++n) {
    sdk::testing::ObjectSpec file;
    file.progId = "LumoraEnterprise.LQPersonalFile";
    file.title = "Page " + std::to_string(n);
    file.parentId = w.base.alice.favorites;
    file.ownerId = w.base.alice.user;
    file.properties.set("SI_ALIASNAME", "page" + std::to_string(n) + ".xml");
    file.properties.set("SI_TYPE", std::int32_t{2});
    w.base.builder.add(std::move(file));
  }
  ASSERT_EQ(w.storage.IsFileExist(U("alice"), U("page999.xml"), w.alice.get()), 1u);

  zq_utf8string title = "Sales";
  EXPECT_EQ(w.storage.GetMyNewPageName(U("alice"), U("page"), U(".xml"), title, w.alice.get()).str(), "");
  EXPECT_EQ(title.str(), "Sales");
}

// What each query of the repository asks: the personal folder, a file by its
// name, or a title.
std::vector<std::string> QueryKinds(const std::vector<std::string>& texts) {
  std::vector<std::string> kinds;
  for (const std::string& q : texts) {
    if (q.find("SI_PARENTID=18") != std::string::npos) {
      kinds.push_back("folder");
    } else if (const std::size_t at = q.find("SI_ALIASNAME='"); at != std::string::npos) {
      kinds.push_back("file " + q.substr(at + 14, q.find('\'', at + 14) - at - 14));
    } else if (const std::size_t at = q.find("SI_NAME='"); at != std::string::npos) {
      kinds.push_back("title " + q.substr(at + 9, q.find('\'', at + 9) - at - 9));
    } else {
      kinds.push_back(q);
    }
  }
  return kinds;
}

TEST(PersonalFiles, EachNumberIsCheckedAsIsFileExistChecksAFile) {
  FilesWorld w;
  ASSERT_TRUE(w.save("alice", w.alice.get(), "page0.xml", "0", "Sales"));
  ASSERT_TRUE(w.save("alice", w.alice.get(), "page1.xml", "1", "Other"));
  w.base.repo->activity().clear();
  ASSERT_EQ(w.storage.IsFileExist(U("alice"), U("page0.xml"), w.alice.get()), 1u);
  const std::vector<std::string> oneCheck = w.base.repo->activity().queryTexts();
  EXPECT_EQ(QueryKinds(oneCheck), (std::vector<std::string>{"folder", "file page0.xml"}));

  w.base.repo->activity().clear();
  zq_utf8string title = "Sales";
  EXPECT_EQ(w.storage.GetMyNewPageName(U("alice"), U("page"), U(".xml"), title, w.alice.get()).str(), "page2");
  EXPECT_EQ(title.str(), "Sales0");
  const std::vector<std::string> texts = w.base.repo->activity().queryTexts();
  // The personal folder is looked up again for each number and each title.
  EXPECT_EQ(QueryKinds(texts), (std::vector<std::string>{"folder", "file page0.xml", "folder", "file page1.xml",
                                                         "folder", "file page2.xml", "folder", "title Sales",
                                                         "folder", "title Sales0"}));
  ASSERT_GE(texts.size(), oneCheck.size());
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 2), oneCheck);
}

// A repository that fails every check of one kind is asked a few times, not
// once for each of the 1000 numbers and titles: each failed query is an
// error record and a wait for the repository's timeout.
TEST(PersonalFiles, AFailedCheckEndsTheNewPageNameAtOnce) {
  struct Case {
    std::string label;
    std::string failingQuery;  // fails every time
    std::vector<std::string> asked;
  };
  const std::vector<Case> cases = {
      {"the personal folder cannot be looked up", "SI_PARENTID=18", {"folder"}},
      {"the file cannot be looked up", "SI_ALIASNAME=", {"folder", "file page0.xml"}},
      // A number was found and the title loop had begun.
      {"a numbered title cannot be looked up", "SI_NAME='Sales0'",
       {"folder", "file page0.xml", "folder", "file page1.xml", "folder", "title Sales", "folder",
        "title Sales0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FilesWorld w;
    ASSERT_TRUE(w.save("alice", w.alice.get(), "page0.xml", "0", "Sales"));
    w.base.repo->activity().clear();
    FailOn(w.base.repo, "ISInfoStore::Query", c.failingQuery);
    zq_utf8string title = "Sales";
    EXPECT_EQ(w.storage.GetMyNewPageName(U("alice"), U("page"), U(".xml"), title, w.alice.get()).str(), "");
    EXPECT_EQ(title.str(), "Sales");
    // Failed queries are logged too: the log holds every text sent.
    const std::vector<std::string> texts = w.base.repo->activity().queryTexts();
    EXPECT_EQ(texts.size(), c.asked.size()) << "queries asked";
    if (texts.size() == c.asked.size()) {
      EXPECT_EQ(QueryKinds(texts), c.asked);
    }
  }
}

TEST(PersonalFiles, QuotesInUserFileAndKindNamesMakeWellFormedQueries) {
  FilesWorld w("LumoraEnterprise.O'File");
  ASSERT_TRUE(w.save("o'brien", w.obrienSession.get(), "it's.xml", "quoted", "Bob's"));
  EXPECT_EQ(w.load("o'brien", w.obrienSession.get(), "it's.xml"), "quoted");
  EXPECT_TRUE(w.storage.ChangePageName(U("o'brien"), U("Bob's"), U("Rob's")));
  zq_utf8string title = "Rob's";
  w.storage.GetMyNewPageName(U("o'brien"), U("p"), U(".xml"), title, w.obrienSession.get());
  EXPECT_EQ(title.str(), "Rob's0");
  bool sawKind = false;
  for (const std::string& q : w.base.repo->activity().queryTexts()) {
    EXPECT_EQ(q.find("'o'brien'"), std::string::npos) << q;
    EXPECT_EQ(q.find("'it's.xml'"), std::string::npos) << q;
    if (q.find("SI_PROGID = 'LumoraEnterprise.O''File'") != std::string::npos) sawKind = true;
  }
  EXPECT_TRUE(sawKind);
}

TEST(PersonalFiles, FilesInAFolderGivenByIdAndCategories) {
  FilesWorld w;
  const int32_t category = w.base.builder.personalCategory("Mine", w.base.alice.personalCategories);
  zq_file file;
  const std::string ids = std::to_string(category);
  w.storage.OpenWrite(file, U("In folder"), U(ids), U("ignored"), U("f.xml"), 0, w.base.alice.favorites,
                      w.alice.get());
  ASSERT_TRUE(file.is_open());
  EXPECT_FALSE(file.readOnly);
  EXPECT_EQ(file.parentId, w.base.alice.favorites);
  EXPECT_EQ(w.storage.Write(file, Bytes("x")), 1u);
  EXPECT_EQ(w.storage.Close(file), 1u);
  EXPECT_EQ(w.load("alice", w.alice.get(), "f.xml"), "x");

  // A folder below the personal folder is the user's own too.
  const int32_t sub = w.base.builder.folder("Sub", w.base.alice.favorites);
  zq_file inSub;
  w.storage.OpenWrite(inSub, U(""), U(""), U("alice"), U("s.xml"), 0, sub, w.alice.get());
  EXPECT_TRUE(inSub.is_open());
  EXPECT_EQ(inSub.parentId, sub);

  // Another user's folder, given by id, is refused with a session.
  ASSERT_TRUE(w.save("carol", w.carol.get(), "c.xml", "carol's"));
  zq_file other;
  w.storage.OpenWrite(other, U(""), U(""), U("alice"), U("c.xml"), 0, w.base.carol.favorites, w.alice.get());
  EXPECT_FALSE(other.is_open());
  w.storage.OpenWrite(other, U(""), U(""), U("alice"), U("new.xml"), 0, w.base.carol.favorites, w.alice.get());
  EXPECT_FALSE(other.is_open());
  EXPECT_EQ(w.storage.IsFileExist(U("carol"), U("new.xml"), w.carol.get()), 0u);
}

TEST(PersonalFiles, AFailureAtEachRepositoryStepOpensNothingAndNamesTheStep) {
  struct Case {
    std::string operation, text;
    int skip;
    std::string record;
  };
  const std::vector<Case> cases = {
      {"ISInfoStore::Query", "SI_PARENTID=18", 0, "query infostore failed in OVStorageMgr::InternalImpl::getUserFolder"},
      {"ISInfoStore::Query", "SI_ALIASNAME", 0, "query infostore failed in OVStorageMgr::InternalImpl::getFile()"},
      {"ISInfoStore::NewInfoObjectCollection", "", 0,
       "create new info object collection failed in OVStorageMgr::InternalImpl::getFile()"},
      {"ISInfoStore::get_PluginMgr", "", 0, "get plug in manager failed in OVStorageMgr::InternalImpl::getFile()"},
      {"ISPluginMgr::get_PluginInfo", "", 0, "get plug in info failed in OVStorageMgr::InternalImpl::getFile()"},
      {"ISInfoObjects::Add", "", 0,
       "Add info object to info collection failed in OVStorageMgr::InternalImpl::getFile()"},
      {"ISInfoObject::put_Title", "", 0, "get SI_NAME property failed in OVStorageMgr::InternalImpl::getFile()"},
      {"ISInfoObject::put_ParentID", "", 0, "get parent ID failed in OVStorageMgr::InternalImpl::getFile()"},
      {"ISInfoStore::Commit", "", 0, "Commit failed in OVStorageMgr::InternalImpl::getFile()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation + " " + c.text);
    FilesWorld w;
    lqtools::test::LogCapture capture;
    FailOn(w.base.repo, c.operation, c.text, c.skip);
    zq_file file;
    w.storage.OpenWrite(file, U("T"), U(""), U("alice"), U("new.xml"), 0, 0, w.alice.get());
    EXPECT_FALSE(file.is_open());
    EXPECT_TRUE(HasRecord(capture, InjectedRecord(c.record))) << ::testing::PrintToString(session_testing::Records(capture));
    w.base.repo->faults().clear();
    EXPECT_EQ(w.storage.IsFileExist(U("alice"), U("new.xml"), w.alice.get()), 0u);  // nothing half-made
  }
}

}  // namespace

namespace {

TEST(PersonalFiles, CopiedHandlesHoldTheirOwnReference) {
  FilesWorld w;
  ASSERT_TRUE(w.save("alice", w.alice.get(), "shared.xml", "text"));
  zq_file first;
  w.storage.OpenRead(first, U("alice"), U(""), U("shared.xml"), w.alice.get());
  ASSERT_TRUE(first.is_open());
  zq_file second = first;
  EXPECT_EQ(second.parentId, first.parentId);
  EXPECT_TRUE(second.readOnly);
  EXPECT_EQ(w.storage.Close(first), 1u);
  EXPECT_FALSE(first.is_open());
  ASSERT_TRUE(second.is_open());
  std::unique_ptr<OBFixSeq<unsigned char>> text(w.storage.Read(second, 0));
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->data()), text->length()), "text");
  // Opening a handle that holds an object does nothing.
  w.storage.OpenRead(second, U("alice"), U(""), U("other.xml"), w.alice.get());
  EXPECT_TRUE(second.is_open());
}

TEST(PersonalFiles, ClosingAWrittenFileThroughAManagerWithoutInitSaysWhy) {
  FilesWorld w;
  zq_file file;
  w.storage.OpenWrite(file, U(""), U(""), U("alice"), U("elsewhere.xml"), 0, 0, w.alice.get());
  ASSERT_TRUE(file.is_open());
  ASSERT_EQ(w.storage.Write(file, Bytes("text")), 4u);

  // No commit was tried, so no commit failure (with whatever error the
  // thread holds) is reported: the record names the missing start-up.
  OVStorageMgr fresh;
  lqtools::test::LogCapture capture;
  EXPECT_EQ(fresh.Close(file), 0u);
  EXPECT_TRUE(file.is_open());
  const std::vector<lqtools::LogRecord> records = capture.records();
  ASSERT_EQ(records.size(), 1u) << ::testing::PrintToString(session_testing::Records(capture));
  EXPECT_EQ(records[0].caption, "OVStorageMgr::Close");
  EXPECT_NE(records[0].text.find("Init"), std::string::npos) << records[0].text;
}

TEST(PersonalFiles, AFolderGivenByIdIsRefusedWithAReasonWhenTheUserHasNoPersonalFolder) {
  FilesWorld w;
  const int32_t shared = w.base.builder.folder("Shared");
  w.base.repo->erase(w.base.alice.favorites);
  lqtools::test::LogCapture capture;
  zq_file file;
  w.storage.OpenWrite(file, U("T"), U(""), U("alice"), U("f.xml"), 0, shared, w.alice.get());
  EXPECT_FALSE(file.is_open());
  bool said = false;
  for (const lqtools::LogRecord& r : capture.records()) {
    if (r.caption == "OVStorageMgr::OpenWrite" && r.text.find("no personal folder") != std::string::npos)
      said = true;
  }
  EXPECT_TRUE(said) << ::testing::PrintToString(session_testing::Records(capture));
}

TEST(PersonalFiles, InitFailsAndSaysWhyWhenTheSupervisorsLogonFailed) {
  FilesWorld w;
  // As a new host whose supervisor token is not registered: the supervisor
  // session exists but holds no info store.
  NXSession::CreateSupervisorSession(QUASTEL_NS::SWCharString(u"not-registered"));
  ASSERT_NE(NXSession::GetSupervisorSession(), nullptr);
  ASSERT_EQ(NXSession::GetSupervisorSession()->GetInfoStore(), nullptr);
  OVStorageMgr storage;
  lqtools::test::LogCapture capture;
  EXPECT_FALSE(storage.Init());
  EXPECT_TRUE(HasRecord(capture, "E:OVStorageMgr::Init"))
      << ::testing::PrintToString(session_testing::Records(capture));
  // Later members ask nothing and open nothing.
  storage.setFileProgID(U("LumoraEnterprise.LQPersonalFile"));
  zq_file file;
  storage.OpenWrite(file, U(""), U(""), U("alice"), U("a.xml"), 0, 0, w.alice.get());
  EXPECT_FALSE(file.is_open());
}

TEST(PersonalFiles, WithoutInitNothingIsAsked) {
  FilesWorld w;
  OVStorageMgr fresh;
  fresh.setFileProgID(U("LumoraEnterprise.LQPersonalFile"));
  ASSERT_TRUE(w.save("alice", w.alice.get(), "a.xml", "x"));
  w.base.repo->activity().clear();
  EXPECT_EQ(fresh.IsFileExist(U("alice"), U("a.xml"), w.alice.get()), 0u);
  zq_utf8string title = "T";
  EXPECT_EQ(fresh.GetMyNewPageName(U("alice"), U("a"), U(".xml"), title, w.alice.get()).str(),
            "");  // unchecked
  EXPECT_EQ(title.str(), "T");
  zq_file file;
  fresh.OpenWrite(file, U(""), U(""), U("alice"), U("b.xml"), 0, 0, w.alice.get());
  EXPECT_FALSE(file.is_open());
  for (const std::string& q : w.base.repo->activity().queryTexts()) EXPECT_EQ(q.find("SI_ALIASNAME"), std::string::npos) << q;
}

}  // namespace
