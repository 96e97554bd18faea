// Saving and copying dashboard menus: one scenario table over one repository
// (repository state, cache state, error text, commits, lock released), the
// failure of each step with the lock given back, and the menu save.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dashboard_fixture.h"
#include "session/text_conversion.h"

namespace {

using dashboard_testing::DashboardWorld;
using dashboard_testing::Edit;
using dashboard_testing::Save;

// An empty `part` always counts as present, since std::string::find of an empty string returns 0.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The start line of the entry named `name` in a MENUBAR text.
std::string LineOf(const std::string& xml, const std::string& name) {
  // Matches the first element carrying exactly this NAME; the closing quote stops "EMEA" from also
  // matching a longer name, so names must be unique in the text for the right line to be found.
  const std::size_t at = xml.find("NAME=\"" + name + "\"");
  if (at == std::string::npos) return "";
  // Walks back from the attribute to the '<' that opens the same tag.
  const std::size_t start = xml.rfind('<', at);
  // The result keeps the trailing "\r\n", so callers can put the line back into the text verbatim.
  // For example, the EMEA entry yields its whole `<SUBMENU NAME="EMEA" ...>\r\n` start line.
  return xml.substr(start, xml.find('\n', at) - start + 1);
}

// Removes the entry named `name` (its start line, and its end line when the
// element has one) from a MENUBAR text.
std::string Drop(const std::string& xml, const std::string& name, const char* element) {
  std::string text = xml;
  const std::string line = LineOf(text, name);
  // Deletion starts at the first copy of that start line in the text, so the entry is expected to
  // be present.
  const std::size_t start = text.find(line);
  // A self-closing entry has no end line, so removing its one line removes the whole entry.
  if (Has(line, "/>")) return text.erase(start, line.size());
  const std::string end = std::string("</") + element + ">\r\n";
  const std::size_t stop = text.find(end, start);
  // Erases through the first matching end tag after the start. This removes a MENU together with
  // its SUBMENU children, because children close with a different tag and never end the MENU
  // early.
  return text.erase(start, stop + end.size() - start);
}

// One row of the save table. `mode` goes to Save as is, `result` is the expected return, and
// `errPrefix` is what a failing save's error text must start with (an empty prefix skips that
// check). `check` inspects the world afterwards, and `commits` is the expected rise in
// w.commits().
struct Scenario {
  const char* name;
  const char* mode;
  // The new text from the stored one (the base the client read).
  std::function<std::string(DashboardWorld&, const std::string& base)> edit;
  // Changes made behind the client's back, after it read its base.
  std::function<void(DashboardWorld&)> meanwhile;
  bool result;
  const char* errPrefix;
  std::function<void(DashboardWorld&)> check;
  int commits;  // -1: not checked
};

// Builds only the start line of an entry, with no end tag; callers append "</MENU>\r\n" or similar
// themselves when the element needs one.
std::string NewPage(const std::string& name, const char* element, std::string url = "") {
  // With no URL given, a fresh page name is made, so the entry points at a page that does not
  // exist yet.
  if (url.empty()) {
    zq_utf8string fresh;
    makeDashboardPageName(fresh);
    url = fresh.str();
  }
  return std::string("<") + element + " NAME=\"" + name + "\"  LINKTYPE=\"page\" URL=\"" + url +
         "\" EXPANDED=\"1\" SELECTED=\"false\" OBJID=\"0\" EDITABLE=\"1\">\r\n";
}

// Each row runs against a freshly built DashboardWorld, so no row sees another row's changes.
const Scenario kScenarios[] = {
    {"unchanged save", "save", [](DashboardWorld&, const std::string& base) { return base; }, nullptr, true, "",
     [](DashboardWorld& w) {
       // A save with no edits keeps every id and its order, and still commits once, for giving the
       // lock back.
       EXPECT_EQ(w.childrenOf(w.sales), (std::vector<int32_t>{w.regions, w.products}));
       EXPECT_EQ(w.childrenOf(w.regions), (std::vector<int32_t>{w.emea, w.apac}));
     },
     1 /* the unlock */},
    {"rename a MENU", "save",
     [](DashboardWorld&, const std::string& base) { return Edit(base, {{"NAME=\"Regions\"", "NAME=\"Areas\""}}); },
     nullptr, true, "",
     [](DashboardWorld& w) {
       // A rename keeps the object (same id, same children) and changes only its title.
       EXPECT_EQ(w.title(w.regions), "Areas");
       EXPECT_EQ(w.childrenOf(w.regions), (std::vector<int32_t>{w.emea, w.apac}));
       // The cached page must carry the new title too, or readers served from the cache would
       // still see "Regions".
       CComPtr<ISInfoObject> cached = w.manager->findCachedPage(w.cuid(w.regions));
       ASSERT_NE(cached, nullptr);
       CComBSTR title;
       cached->get_Title(&title);
       EXPECT_EQ(WideToUtf8(title), "Areas");
     },
     2},
    {"rename a link entry refreshes its own cache entry", "save",
     [](DashboardWorld&, const std::string& base) { return Edit(base, {{"NAME=\"Intranet\"", "NAME=\"Portal\""}}); },
     nullptr, true, "",
     [](DashboardWorld& w) {
       // A link entry's rename must reach that entry's own cache object, not only the repository.
       EXPECT_EQ(w.title(w.intranet), "Portal");
       CComPtr<ISInfoObject> cached = w.manager->findCachedPage(w.cuid(w.intranet));
       ASSERT_NE(cached, nullptr);
       CComBSTR title;
       cached->get_Title(&title);
       EXPECT_EQ(WideToUtf8(title), "Portal");
     },
     -1},
    {"rename plus add becomes a move", "save",
     [](DashboardWorld&, const std::string& base) {
       // The rename of Regions and a new MENU "Fresh" at the end of the APPLICATION together
       // change the entry count. The checks show that Regions keeps its id, parent and children,
       // and that the added entry is created and cached.
       return Edit(base, {{"NAME=\"Regions\"", "NAME=\"Areas\""},
                          {"</APPLICATION>", NewPage("Fresh", "MENU") + "</MENU>\r\n</APPLICATION>"}});
     },
     nullptr, true, "",
     [](DashboardWorld& w) {
       EXPECT_EQ(w.title(w.regions), "Areas");
       EXPECT_EQ(w.parentOf(w.regions), w.sales);
       const auto kids = w.childrenOf(w.sales);
       ASSERT_EQ(kids.size(), 3u);
       EXPECT_EQ(kids[0], w.regions);
       EXPECT_EQ(kids[1], w.products);
       EXPECT_EQ(w.title(kids[2]), "Fresh");
       EXPECT_NE(w.manager->findCachedPage(w.cuid(kids[2])), nullptr);
       EXPECT_TRUE(w.exists(w.emea));
     },
     -1},
    {"move a SUBMENU between MENUs", "save",
     [](DashboardWorld& w, const std::string& base) {
       // EMEA's start line is taken before it is dropped, so the identical line can be re-inserted
       // elsewhere.
       const std::string line = LineOf(base, "EMEA");
       std::string text = Drop(base, "EMEA", "SUBMENU");
       const std::size_t intranet = text.find(LineOf(text, "Intranet"));
       // Placing it just before Intranet's line makes EMEA the first child of Products. An end tag
       // is added only when the original line was not self-closing.
       return text.insert(intranet, line + (Has(line, "/>") ? "" : "</SUBMENU>\r\n"));
       (void)w;
     },
     nullptr, true, "",
     [](DashboardWorld& w) {
       EXPECT_TRUE(w.exists(w.emea));
       EXPECT_EQ(w.parentOf(w.emea), w.products);
       EXPECT_EQ(w.childrenOf(w.products), (std::vector<int32_t>{w.emea, w.intranet}));
       EXPECT_EQ(w.childrenOf(w.regions), (std::vector<int32_t>{w.apac}));
       // Orderings within the new parent count from 1: EMEA first, Intranet second.
       EXPECT_EQ(w.ordering(w.emea), 1);
       EXPECT_EQ(w.ordering(w.intranet), 2);
       EXPECT_NE(w.manager->findCachedPage(w.cuid(w.emea)), nullptr);
     },
     -1},
    {"drop a SUBMENU", "save",
     [](DashboardWorld&, const std::string& base) { return Drop(base, "APAC", "SUBMENU"); }, nullptr, true, "",
     [](DashboardWorld& w) {
       EXPECT_FALSE(w.exists(w.apac));
       EXPECT_TRUE(w.exists(w.emea));
       // A dropped entry also leaves the page cache.
       EXPECT_EQ(w.manager->findCachedPage(w.cuid(w.apac)), nullptr);
     },
     -1},
    {"drop a MENU", "save",
     [](DashboardWorld&, const std::string& base) { return Drop(base, "Products", "MENU"); }, nullptr, true, "",
     [](DashboardWorld& w) {
       // Dropping a MENU takes its children with it (Intranet here).
       EXPECT_FALSE(w.exists(w.products));
       EXPECT_FALSE(w.exists(w.intranet));
       EXPECT_EQ(w.childrenOf(w.sales), (std::vector<int32_t>{w.regions}));
       int deletes = 0;
       // Only the save's queries are present, because the table clears the activity log just
       // before saving.
       for (const std::string& q : w.repo->activity().queryTexts()) {
         if (Has(q, "SI_ID IN (")) {
           ++deletes;
           // The single delete query names only the MENU's id, so the children go with their
           // parent rather than by separate ids.
           EXPECT_TRUE(Has(q, "SI_ID IN (" + std::to_string(w.products) + ")")) << q;
         }
       }
       // Exactly one delete query is expected, even though two objects disappear.
       EXPECT_EQ(deletes, 1);
     },
     -1},
    {"structure changed since the client read it", "save",
     [](DashboardWorld&, const std::string& base) { return Edit(base, {{"NAME=\"EMEA\"", "NAME=\"Europe\""}}); },
     [](DashboardWorld& w) { w.page("LATAM", w.regions, 3); }, false, "PX3002",
     [](DashboardWorld& w) { EXPECT_EQ(w.title(w.emea), "EMEA"); }, 1},
    {"empty text deletes the dashboard", "save", [](DashboardWorld&, const std::string&) { return std::string(); },
     nullptr, true, "",
     [](DashboardWorld& w) {
       // An empty text removes the whole Sales dashboard and its descendants, while the other
       // dashboard, Finance, is untouched.
       EXPECT_FALSE(w.exists(w.sales));
       EXPECT_FALSE(w.exists(w.emea));
       EXPECT_TRUE(w.exists(w.finance));
     },
     1},
    {"mode Copy with a capital C", "Copy", [](DashboardWorld&, const std::string& base) { return base; }, nullptr,
     false, "", [](DashboardWorld& w) { EXPECT_TRUE(w.exists(w.sales)); }, 0},
    {"empty text with an unknown mode deletes nothing", "remove",
     [](DashboardWorld&, const std::string&) { return std::string(); }, nullptr, false, "",
     [](DashboardWorld& w) { EXPECT_TRUE(w.exists(w.sales)); }, 0},
    {"copy under a name with an ampersand and a quote", "copy",
     [](DashboardWorld&, const std::string&) {
       std::string app = NewPage("___COPY___", "APPLICATION");
       return app + NewPage("Regions", "MENU") + "</MENU>\r\n</APPLICATION>\r\n";
     },
     nullptr, true, "",
     [](DashboardWorld& w) {
       // A new dashboard without DOMAIN goes to the folder whose name sorts
       // first ("Archive").
       EXPECT_EQ(w.childrenOf(w.folder).size(), 2u);
       const auto tops = w.childrenOf(w.otherFolder);
       ASSERT_EQ(tops.size(), 1u);
       const int32_t copy = tops[0];
       // The copy's title is stored exactly as passed, ampersand and quotes included.
       EXPECT_EQ(w.title(copy), "Q&A \"best\"");
       ASSERT_EQ(w.childrenOf(copy).size(), 1u);
       EXPECT_EQ(w.title(w.childrenOf(copy)[0]), "Regions");
       // The source is untouched.
       EXPECT_EQ(w.childrenOf(w.sales), (std::vector<int32_t>{w.regions, w.products}));
       // APAC still existing shows the copy never moved or consumed the source's pages.
       EXPECT_TRUE(w.exists(w.apac));
     },
     -1},
    {"copy under a name already taken", "copy",
     [](DashboardWorld&, const std::string&) { return NewPage("___COPY___", "APPLICATION") + "</APPLICATION>\r\n"; },
     [](DashboardWorld& w) { w.page("Q&A \"best\"", w.folder, 3); }, false, "PX3001", nullptr, 0},
};

TEST(SaveDashboard, ScenarioTable) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    // A fresh world per row keeps rows independent.
    DashboardWorld w;
    // The base is read before `meanwhile` runs, so those changes happen behind the client's back,
    // as a concurrent user's would.
    const std::string base = w.salesXml();
    const std::string edited = s.edit(w, base);
    if (s.meanwhile) s.meanwhile(w);
    // Cleared here so that row checks on query texts see only the save's own queries.
    w.repo->activity().clear();
    const std::int64_t before = w.commits();
    lqtools::test::LogCapture capture;
    // Seeded with a sentinel so the test can tell whether the save wrote the error text at all.
    zq_utf8string err("left over");
    // A case-sensitive match, so the "Copy" row gets no new name and is refused.
    const bool copy = std::string(s.mode) == "copy";
    // Only copy rows pass a new name, "Q&A \"best\"", which replaces the ___COPY___ placeholder in
    // the edited text.
    const bool saved = Save(w, w.bob.get(), s.mode, base, edited, err, "Sales", copy ? "Q&A \"best\"" : "");
    EXPECT_EQ(saved, s.result) << err;
    if (s.result && edited.empty()) {
      EXPECT_EQ(err, "left over");  // a deletion leaves the caller's text alone
    } else if (s.result) {
      EXPECT_EQ(err, "");
    } else if (*s.errPrefix != '\0') {
      // rfind(prefix, 0) == 0 is a starts-with test: "PX3002..." passes for the prefix "PX3002".
      EXPECT_EQ(err.str().rfind(s.errPrefix, 0), 0u) << err;
    }
    // A value of -1 leaves commits unchecked for rows whose commit count is not fixed by the
    // scenario.
    if (s.commits >= 0) {
      EXPECT_EQ(w.commits() - before, s.commits);
    }
    // Every row, whether it succeeds or fails, must leave no lock behind.
    EXPECT_FALSE(w.anyLocked());
    // No log record, caption or text, may contain bob's session token.
    for (const auto& r : capture.records()) EXPECT_FALSE(Has(r.caption + r.text, "token-bob")) << r.caption;
    if (s.check) s.check(w);
  }
}

TEST(SaveDashboard, StructureChangeTextPerLine) {
  DashboardWorld w;
  const std::string base = w.salesXml();
  w.page("LATAM", w.regions, 3);
  zq_utf8string err;
  // The unchanged base still fails, because the LATAM page added after the read makes the stored
  // structure differ from the base.
  EXPECT_FALSE(Save(w, w.bob.get(), "save", base, base, err));
#ifndef TESSARAN_LINE32
  // The code PX3002 is followed directly by the message, with no separator; the wording depends on
  // TESSARAN_LINE32.
  EXPECT_EQ(err, "PX3002The dashboard structure was modified by another user.");
#else
  EXPECT_EQ(err, "PX3002Dashboard structure modified by another user");
#endif
}

// Each step of a save failing: false, the save's error text, the lock given
// back, and nothing deleted.
TEST(SaveDashboard, EveryFailingStepReleasesTheLock) {
  // `operation` and `text` pick the repository call to fail (an empty text appears for calls that
  // have no query), and `err` is the exact error expected. `skip` is handed to FailOn; the unlock
  // test's skip of 1 for "the rename's" commit shows it as the count of matching calls let through
  // first.
  struct Step {
    const char* operation;
    const char* text;
    int skip;
    const char* err;
  };
  // Every failing step yields the same generic text naming the dashboard, with no hint of which
  // step failed.
  const Step steps[] = {
      {"ISInfoStore::Query", "WITH LOCK", 0, "Error saving dashboard : Sales"},
      {"ISInfoStore::Query", "SI_PARENT_CUID = ", 0, "Error saving dashboard : Sales"},
      {"ISInfoStore::Query", "SI_PARENT_CUID IN", 0, "Error saving dashboard : Sales"},
      {"ISUserInfo::get_UserID", "", 0, "Error saving dashboard : Sales"},
      {"ISInfoObjects::Add", "", 0, "Error saving dashboard : Sales"},
      {"ISInfoStore::Query", "SI_CUID IN (", 0, "Error saving dashboard : Sales"},
      {"ISInfoStore::Query", "SI_ID IN (", 0, "Error saving dashboard : Sales"},
      {"ISInfoStore::Commit", "", 0, "Error saving dashboard : Sales"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.operation) + " " + step.text);
    DashboardWorld w;
    const std::string base = w.salesXml();
    // A new MENU (create), EMEA moved to Products (move), APAC dropped (delete).
    std::string edited = Drop(base, "APAC", "SUBMENU");
    const std::string emea = LineOf(edited, "EMEA");
    edited = Drop(edited, "EMEA", "SUBMENU");
    edited.insert(edited.find(LineOf(edited, "Intranet")), emea + (Has(emea, "/>") ? "" : "</SUBMENU>\r\n"));
    edited = Edit(edited, {{"</APPLICATION>", NewPage("Fresh", "MENU") + "</MENU>\r\n</APPLICATION>"}});
    // Fails one matching call.
    session_testing::FailOn(w.repo, step.operation, step.text, step.skip, 1);
    zq_utf8string err;
    EXPECT_FALSE(Save(w, w.bob.get(), "save", base, edited, err));
    EXPECT_EQ(err, step.err);
    EXPECT_FALSE(w.anyLocked());
    // EMEA, which the edit moves, must still exist after the failure.
    EXPECT_TRUE(w.exists(w.emea));
  }
}

// The moment the repository is asked to give a dashboard's lock back, as a
// record among the library's own.
constexpr char kUnlockMark[] = "[repository: unlock]";

// The rule's action runs whenever Unlock is called, adding an information record at that exact
// moment in the log order.
void MarkUnlocks(DashboardWorld& w) {
  sdk::FaultRule rule;
  rule.operation = "ISInfoObject::Unlock";
  rule.hresult = 0;  // the call goes on after the mark
  rule.action = [] { PXLogInformation(16, kUnlockMark, ""); };
  w.repo->faults().add(rule);
}

// The last records of a save relative to the unlock: the comparison and the
// success give the lock back before their last record, a failed step or an
// exception after its record.
TEST(SaveDashboard, RecordsAroundTheUnlock) {
  struct Case {
    const char* name;
    std::function<void(DashboardWorld&)> meanwhile;
    bool result;
    std::vector<std::string> last;  // the records from the save's outcome on
  };
  // Captured records read as a kind letter, a colon and the caption, so the mark appears as "I:"
  // plus kUnlockMark.
  const std::string mark = std::string("I:") + kUnlockMark;
  // Expected tails: success unlocks before its success record. A changed structure has a
  // compare-failure record both before and after the unlock. A failed step or an exception logs
  // its record first and unlocks afterwards.
  const Case cases[] = {
      {"success", nullptr, true, {mark, "I:Success saveDashboadMenu : "}},
      {"structure changed",
       [](DashboardWorld& w) { w.page("LATAM", w.regions, 3); },
       false,
       {"E:compareMenuTree Failed : ", mark, "E:compareMenuTree Failed : "}},
      {"failed step",
       [](DashboardWorld& w) { session_testing::FailOn(w.repo, "ISInfoStore::Query", "SI_PARENT_CUID = ", 0, 1); },
       false,
       {"E:getAllDashboardObjects Failed ", mark}},
      {"exception",
       [](DashboardWorld& w) {
         sdk::FaultRule rule = session_testing::FaultOn("ISInfoStore::Query", "SI_PARENT_CUID = ", 0, 1);
         rule.hresult = 0;
         // With hresult 0, the call itself is not failed; the thrown exception is the only failure
         // the save sees.
         rule.action = [] { throw std::runtime_error("repository gone"); };
         w.repo->faults().add(rule);
       },
       false,
       {"E:Exception in saveDashboadMenu : ", mark}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DashboardWorld w;
    const std::string base = w.salesXml();
    if (c.meanwhile) c.meanwhile(w);
    MarkUnlocks(w);
    lqtools::test::LogCapture capture;
    zq_utf8string err;
    EXPECT_EQ(Save(w, w.bob.get(), "save", base, base, err), c.result) << err;
    const std::vector<std::string> records = session_testing::Records(capture);
    // From the first record of the outcome to the end, leaving out what the
    // unlock writes itself.
    std::vector<std::string> last;
    bool from = false;
    for (const std::string& r : records) {
      // Collection starts at the first record equal to the expected first one and runs to the end
      // of the log.
      from = from || r == c.last.front();
      // The unlock's own records are left out, so only the mark stands for the unlock.
      if (from && !Has(r, "Unlocking Dashboard")) last.push_back(r);
    }
    EXPECT_EQ(last, c.last);
    EXPECT_FALSE(w.anyLocked());
  }
}

// A lock that cannot be given back leaves the dashboard locked for everyone
// else: the save keeps its outcome (its commits stand) and says so in an
// error record naming the dashboard.
TEST(SaveDashboard, AFailedUnlockIsReportedAndTheOutcomeStands) {
  struct Case {
    const char* name;
    const char* operation;
    int skip;
    bool structureChanged;
    bool result;
    const char* errPrefix;
  };
  // The Commit case lets the first commit (the rename's) pass and fails the next one, which
  // belongs to the unlock. The first two cases show the save still succeeding when only the unlock
  // fails.
  const Case cases[] = {
      {"unlock refused after a save", "ISInfoObject::Unlock", 0, false, true, ""},
      {"unlock not committed after a save", "ISInfoStore::Commit", 1 /* the rename's */, false, true, ""},
      {"unlock refused after a changed structure", "ISInfoObject::Unlock", 0, true, false, "PX3002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DashboardWorld w;
    const std::string base = w.salesXml();
    const std::string edited = Edit(base, {{"NAME=\"Regions\"", "NAME=\"Areas\""}});
    if (c.structureChanged) w.page("LATAM", w.regions, 3);
    session_testing::FailOn(w.repo, c.operation, "", c.skip, 1);
    lqtools::test::LogCapture capture;
    zq_utf8string err;
    EXPECT_EQ(Save(w, w.bob.get(), "save", base, edited, err), c.result) << err;
    // An empty prefix always passes this starts-with test, so the success cases rely on the
    // empty-text check below.
    EXPECT_EQ(err.str().rfind(c.errPrefix, 0), 0u) << err;
    if (c.result) {
      EXPECT_TRUE(err.empty()) << err;
    }
    // The rename stands exactly when the save reports success, whatever happened to the unlock.
    EXPECT_EQ(w.title(w.regions), c.result ? "Areas" : "Regions");
    bool reported = false;
    for (const auto& r : capture.records()) {
      // Only an error record with this caption whose text names the dashboard counts as the
      // report.
      reported |= r.kind == lqtools::LogKind::Error && r.caption == "Error: Unlock Dashboard Failed : " &&
                  Has(r.text, "Sales");
    }
    EXPECT_TRUE(reported);
  }
}

// A page copy registered before its source page was deleted: the save fails
// and says why, both for one dashboard and for the user's menu.
TEST(SaveDashboard, ACopyWhoseSourceIsGoneFailsWithTheReason) {
  // The same broken copy is saved once through a single dashboard and once through the user's
  // whole menu.
  for (const bool wholeMenu : {false, true}) {
    SCOPED_TRACE(wholeMenu ? "menu save" : "dashboard save");
    DashboardWorld w;
    w.base.builder.setProperty(w.apac, "SI_DATA", sdk::Value(std::string("<LAYOUT>apac</LAYOUT>")));
    // Reloads so that the cache sees APAC's page content before the copy is registered.
    w.reload();
    const std::string source = w.cuid(w.apac);
    zq_utf8string copyName;
    // copyName receives the new page name, which the edit later uses as the copy's URL.
    ASSERT_TRUE(w.manager->registerPageCopy(source + ".xml", copyName, nullptr));
    // Another user deletes the source page; the cache follows.
    w.repo->erase(w.apac);
    // Reloads again so the cache no longer holds the deleted source either.
    w.reload();
    std::string base;
    if (wholeMenu) {
      zq_utf8string xml;
      long status = 0;
      ASSERT_TRUE(w.manager->configReadMenu(w.bob.get(), xml, status));
      base = xml.str();
    } else {
      base = w.salesXml();
    }
    const std::string emea = LineOf(base, "EMEA");
    // A SUBMENU "Copy" pointing at the registered copy is inserted just before EMEA's line.
    const std::string edited = Edit(base, {{emea, NewPage("Copy", "SUBMENU", copyName.str()) + "</SUBMENU>\r\n" + emea}});
    lqtools::test::LogCapture capture;
    zq_utf8string err;
    bool saved = false;
    if (wholeMenu) {
      zq_utf8string text(edited);
      saved = w.manager->configSaveMenu(w.bob.get(), text, err);
    } else {
      saved = Save(w, w.bob.get(), "save", base, edited, err);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(err.empty());
    // Only the menu save puts the missing source's CUID in the returned text; the dashboard save
    // returns its generic error.
    if (wholeMenu) {
      EXPECT_TRUE(Has(err.str(), "Page copy source not found : " + source)) << err;
    } else {
      EXPECT_EQ(err, "Error saving dashboard : Sales");
    }
    bool named = false;
    // In both modes, some log record names the missing source.
    for (const auto& r : capture.records()) named |= Has(r.caption + r.text, source);
    EXPECT_TRUE(named);
    // APAC is gone and the copy was not added, so EMEA is Regions' only child.
    EXPECT_EQ(w.childrenOf(w.regions), (std::vector<int32_t>{w.emea}));
    EXPECT_FALSE(w.anyLocked());
  }
}

TEST(SaveDashboard, LockHeldByAnotherSessionAndUnknownDashboard) {
  DashboardWorld w;
  const std::string base = w.salesXml();
  zq_utf8string err;
  // Another session holds the dashboard's lock.
  w.repo->query("select dynamic from CI_INFOOBJECTS where SI_ID = " + std::to_string(w.sales) + " WITH LOCK",
                sdk::Caller{sdk::ids::kAdministratorUser, 424242});
  EXPECT_FALSE(Save(w, w.bob.get(), "save", base, base, err));
  EXPECT_EQ(err, "Error saving dashboard : Sales");
  // Gives that session's lock back before the second case runs on the same world.
  w.repo->releaseSession(sdk::Caller{sdk::ids::kAdministratorUser, 424242}, 0);
  // No dashboard of that CUID: the lock finds nothing, the host gets a text.
  err.clear();
  EXPECT_FALSE(Save(w, w.bob.get(), "save", base, base, err, "Gone", "", "00000000-0000-0000-0000-000000000000"));
  EXPECT_EQ(err, "Error saving dashboard : Gone");
}

TEST(SaveDashboard, EmptyTextNeverDeletesAMenuNamedByMistake) {
  DashboardWorld w;
  zq_utf8string err;
  // Empty base and text, with the name and CUID of the Regions MENU instead of a dashboard: the
  // save returns false and deletes nothing.
  EXPECT_FALSE(Save(w, w.bob.get(), "save", "", "", err, "Regions", "", w.cuid(w.regions)));
  EXPECT_TRUE(w.exists(w.regions));
  EXPECT_TRUE(w.exists(w.emea));
}

TEST(SaveDashboard, CopyWithoutPlaceholderIsRefused) {
  DashboardWorld w;
  zq_utf8string err;
  // The APPLICATION has no ___COPY___ placeholder to replace with "Other", so the copy is refused
  // with the copy-specific error text.
  EXPECT_FALSE(Save(w, w.bob.get(), "copy", "", NewPage("Plain", "APPLICATION") + "</APPLICATION>\r\n", err,
                    "Sales", "Other"));
  EXPECT_EQ(err, "Error Copying dashboard : Sales");
  // The folder still holds only its two dashboards.
  EXPECT_EQ(w.childrenOf(w.folder).size(), 2u);
}

TEST(ConfigSaveMenu, AMovedDashboardStaysInItsFolder) {
  DashboardWorld w;
  zq_utf8string xml;
  long status = 0;
  ASSERT_TRUE(w.manager->configReadMenu(w.bob.get(), xml, status));
  // Finance renamed while a dashboard is added: the counts differ, so Finance
  // is matched through the cache as a move of a top-level entry.
  std::string edited = Edit(xml.str(), {{"NAME=\"Finance\"", "NAME=\"Money\""},
                                        {"</MENUBAR>", "<APPLICATION NAME=\"Added\"  LINKTYPE=\"page\" URL=\"" +
                                                           std::string("11111111-2222-3333-4444-555555555555") +
                                                           "\" DOMAIN=\"" + std::to_string(w.folder) +
                                                           "\">\r\n</APPLICATION>\r\n</MENUBAR>"}});
  // The read menu plus the edits is saved back whole for bob.
  zq_utf8string text(edited);
  zq_utf8string err;
  ASSERT_TRUE(w.manager->configSaveMenu(w.bob.get(), text, err)) << err;
  EXPECT_EQ(w.title(w.finance), "Money");
  // The renamed dashboard keeps its folder, and its child Budget stays under it.
  EXPECT_EQ(w.parentOf(w.finance), w.folder);
  EXPECT_EQ(w.parentOf(w.budget), w.finance);
  // The added APPLICATION, whose DOMAIN names w.folder, lands there, giving three children.
  EXPECT_EQ(w.childrenOf(w.folder).size(), 3u);
}

TEST(ConfigSaveMenu, SavesTheUsersMenuAndRefusesOnAFailedRightsPass) {
  DashboardWorld w;
  zq_utf8string xml;
  long status = 0;
  ASSERT_TRUE(w.manager->configReadMenu(w.bob.get(), xml, status));
  // Renaming Budget checks that a menu save reaches pages inside a dashboard.
  std::string edited = Edit(xml.str(), {{"NAME=\"Budget\"", "NAME=\"Costs\""}});
  zq_utf8string text(edited);
  zq_utf8string err;
  ASSERT_TRUE(w.manager->configSaveMenu(w.bob.get(), text, err)) << err;
  EXPECT_EQ(w.title(w.budget), "Costs");
  EXPECT_TRUE(w.exists(w.emea));

  // Without the rights services the user's pages are unknown: nothing is
  // saved, and nothing is taken for deleted.
  session_testing::FailOn(w.repo, "ISEnterpriseSession::get_RightsAdmin");
  // Regions is dropped from the text that was already saved, so the drop is this save's only
  // change.
  zq_utf8string dropped(Drop(edited, "Regions", "MENU"));
  // The save fails once the rights services are unavailable, and the dropped MENU and its children
  // survive.
  EXPECT_FALSE(w.manager->configSaveMenu(w.bob.get(), dropped, err));
  EXPECT_TRUE(w.exists(w.regions));
  EXPECT_TRUE(w.exists(w.emea));
}

}  // namespace
