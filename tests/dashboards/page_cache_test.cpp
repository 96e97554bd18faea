// The page cache: page contents and the default layout, patches, the copy
// registry, the renumbering after a save, reloads and the refresh thread
// (driven through the tool library's clock, never waiting for real periods).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "dashboard_fixture.h"
#include "lqtools/log.h"
#include "lqtools/named_lock.h"

namespace {

using dashboard_testing::DashboardWorld;

// The layout returned when a user-bound request cannot read a page's stored content. The Table
// test pins both this text and its 97-character length, so a change to the string must update
// both.
constexpr char kDefaultLayout[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LAYOUT><PAGE><HEADER HEIGHT=\"1\"/><COLUMN/></PAGE></LAYOUT>";

// Waits (briefly, polling) until `done` holds; false after five seconds.
template <class Done>
bool Eventually(Done done) {
  // 5000 polls spaced by 1 ms sleeps give the five-second bound. Sleeps can overrun, so the real
  // wait may be longer.
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One last check after the loop lets a condition that became true during the final sleep still
  // count.
  return done();
}

TEST(PageContent, Table) {
  DashboardWorld w;
  w.base.builder.setProperty(w.emea, "SI_DATA", sdk::Value(std::string("<LAYOUT>emea</LAYOUT>")));
  {
    // The reload runs while the write side of named lock 39 is held. Every reload in this file
    // that goes through reloadCache does the same, and the lock is scoped to this block.
    CISemaphore lock(39);
    lock.write_lock();
    ASSERT_TRUE(w.manager->reloadCache());
  }
  const std::string emea = w.cuid(w.emea);
  zq_utf8string fresh;
  // makeDashboardPageName gives a well-formed GUID that no cached page uses, so the miss it causes
  // is about an unknown key, not bad syntax.
  makeDashboardPageName(fresh);
  struct Case {
    std::string name;
    bool result;
    std::string content;
  };
  // The key is the CUID followed by any four characters. For example, emea+".xml" and emea+"abcd"
  // both find EMEA. Bare emea is four characters short and fails, and apac+".xml" is found but
  // yields "" because it stores no content.
  const Case cases[] = {
      {emea + ".xml", true, "<LAYOUT>emea</LAYOUT>"},
      {emea + "abcd", true, "<LAYOUT>emea</LAYOUT>"},  // the last four characters, whatever they are
      {w.cuid(w.apac) + ".xml", true, ""},               // a page with no content stored
      {fresh.str() + ".xml", false, "unchanged"},        // a GUID nobody cached
      {"not-a-guid.xml", false, "unchanged"},
      {".xml", false, "unchanged"},
      {"", false, "unchanged"},
      {emea, false, "unchanged"},  // the key without its four characters is no GUID
  };
  for (const Case& c : cases) {
    // Seeding "unchanged" shows that a failed lookup leaves the output untouched, while a found
    // page overwrites it, even with "".
    zq_utf8string content("unchanged");
    EXPECT_EQ(w.manager->getDashboardPageContent(nullptr, c.name, content), c.result) << c.name;
    EXPECT_EQ(content, c.content) << c.name;
    // isPageCached follows the same key rule as getDashboardPageContent, so one expected result
    // serves both calls.
    EXPECT_EQ(w.manager->isPageCached(c.name), c.result) << c.name;
  }
  EXPECT_EQ(std::string(kDefaultLayout).size(), 97u);
  // From here every content read fails. The lookup still succeeds for a request bound to alice and
  // hands back kDefaultLayout instead of the stored text.
  session_testing::FailOn(w.repo, "ISDashboardPage::get_Content");
  zq_utf8string content;
  EXPECT_TRUE(w.manager->getDashboardPageContent(w.alice.get(), emea + ".xml", content));
  EXPECT_EQ(content, kDefaultLayout);
}

TEST(PageContent, UserEventOnlyWhenLevelFourIsOn) {
  DashboardWorld w;
  w.base.builder.setProperty(w.emea, "SI_DATA", sdk::Value(std::string("<LAYOUT/>")));
  {
    CISemaphore lock(39);
    lock.write_lock();
    ASSERT_TRUE(w.manager->reloadCache());
  }
  // SetEnabledLevels returns the previous mask, which is put back before the records are examined.
  const int previous = lqtools::test::SetEnabledLevels(16 | 4);
  lqtools::test::LogCapture capture;
  zq_utf8string content;
  ASSERT_TRUE(w.manager->getDashboardPageContent(w.alice.get(), w.cuid(w.emea) + ".xml", content));
  // The same page is read once with a user and once without. The single event counted below shows
  // only the user-bound call logs, naming the page by its title at level 4.
  ASSERT_TRUE(w.manager->getDashboardPageContent(nullptr, w.cuid(w.emea) + ".xml", content));
  lqtools::test::SetEnabledLevels(previous);
  int events = 0;
  for (const auto& r : capture.records()) {
    if (r.caption == "CCorporateDashboardHelperMgr::getDashboardPageContent") {
      ++events;
      EXPECT_EQ(r.text, "Page name='EMEA'");
      EXPECT_EQ(r.level, 4);
    }
  }
  EXPECT_EQ(events, 1);
}

TEST(PageCache, PatchesAndLookups) {
  DashboardWorld w;
  const zq_utf8string emea = w.cuid(w.emea);
  CComPtr<ISInfoObject> original = w.manager->findCachedPage(emea);
  ASSERT_NE(original, nullptr);
  CComPtr<ISInfoObject> other = w.manager->findCachedPage(w.cuid(w.apac));
  const std::size_t count = w.manager->cachedPageCount();
  // cacheInsert reports success even when the key exists, so only the identity check below shows
  // that nothing was replaced.
  EXPECT_TRUE(w.manager->cacheInsert(emea, other));  // an existing key keeps its object
  EXPECT_EQ(w.manager->findCachedPage(emea), original);
  // refreshCacheEntry also reports success for an absent key. The unchanged count is what proves
  // it did not insert.
  EXPECT_TRUE(w.manager->refreshCacheEntry("no-such", other));  // never inserts
  EXPECT_EQ(w.manager->cachedPageCount(), count);
  EXPECT_TRUE(w.manager->refreshCacheEntry(emea, other));
  EXPECT_EQ(w.manager->findCachedPage(emea), other);
  EXPECT_TRUE(w.manager->cacheErase(emea));
  EXPECT_EQ(w.manager->findCachedPage(emea), nullptr);
  EXPECT_EQ(w.manager->cachedPageCount(), count - 1);
}

TEST(PageCopies, RegistryAndItsBound) {
  DashboardWorld w;
  const zq_utf8string source = w.cuid(w.emea) + ".xml";
  zq_utf8string first, second;
  EXPECT_FALSE(w.manager->registerPageCopy(".xml", first, nullptr));  // no key to copy from
  ASSERT_TRUE(w.manager->registerPageCopy(source, first, nullptr));
  ASSERT_TRUE(w.manager->registerPageCopy(source, second, nullptr));
  // Each registration from the same source yields a fresh copy name.
  EXPECT_NE(first, second);
  zq_utf8string from;
  ASSERT_TRUE(w.manager->findPageCopySource(first, from));
  // The source is recorded as the bare CUID, without the four-character suffix that was passed in.
  EXPECT_EQ(from, w.cuid(w.emea));
  EXPECT_TRUE(w.manager->forgetPageCopy(first));
  // A second forget returns false, so each entry can be removed once only.
  EXPECT_FALSE(w.manager->forgetPageCopy(first));
  EXPECT_FALSE(w.manager->findPageCopySource(first, from));
  // Copies never saved do not pile up: the oldest are forgotten.
  for (std::size_t i = 0; i < CCorporateDashboardHelperMgr::kMaxPendingCopies + 5; ++i) {
    zq_utf8string name;
    w.manager->registerPageCopy(source, name, nullptr);
  }
  EXPECT_EQ(w.manager->pendingCopyCount(), CCorporateDashboardHelperMgr::kMaxPendingCopies);
  EXPECT_FALSE(w.manager->findPageCopySource(second, from));
}

TEST(PageCopies, ResourcesAreSetOnce) {
  // A bare manager with no world is enough, since resources need no repository.
  CCorporateDashboardHelperMgr manager;
  manager.setResources({{"MSG_A", "first"}});
  // The second set is ignored: only the first call's table takes effect.
  manager.setResources({{"MSG_A", "second"}});
  zq_utf8string text;
  ASSERT_TRUE(manager.resourceText("MSG_A", text));
  EXPECT_EQ(text, "first");
}

TEST(Renumbering, ChildrenTakeThePlacesChildrenHeld) {
  DashboardWorld w;
  const int32_t parent = w.page("Parent", w.folder, 5);
  const int32_t a = w.page("A", parent, 1);
  const int32_t d = w.page("D", parent, 2);
  const int32_t b = w.page("B", parent, 3);
  const int32_t c = w.page("C", parent, 4);
  {
    CISemaphore lock(39);
    lock.write_lock();
    ASSERT_TRUE(w.manager->reloadCache());
  }
  CDashboardMenuNode node;
  node.objectId = parent;
  // Parent holds A=1, D=2, B=3, C=4, but the node lists only c, a, b. Their slots {1,3,4} are
  // handed out in node order: c gets 1, a gets 3, b gets 4. D is not listed and keeps 2.
  for (int32_t id : {c, a, b}) {
    auto child = std::make_unique<CDashboardMenuNode>();
    child->objectId = id;
    node.addChild(std::move(child));
  }
  // Pointer identity is how a refreshed cache entry is told apart. A successful refresh stores a
  // new object for c.
  CComPtr<ISInfoObject> cachedBefore = w.manager->findCachedPage(w.cuid(c));
  ASSERT_TRUE(CCorporateDashboardHelperMgr::refreshCachedNodes(w.manager.get(), &node));
  EXPECT_EQ(w.ordering(c), 1);
  EXPECT_EQ(w.ordering(d), 2);
  EXPECT_EQ(w.ordering(a), 3);
  EXPECT_EQ(w.ordering(b), 4);
  EXPECT_NE(w.manager->findCachedPage(w.cuid(c)), cachedBefore);

  // A failed commit leaves the cache as it was.
  cachedBefore = w.manager->findCachedPage(w.cuid(c));
  // With the commit made to fail, refreshCachedNodes returns false and c's cached object must be
  // the same pointer as before.
  session_testing::FailOn(w.repo, "ISInfoStore::Commit", "", 0, 1);
  EXPECT_FALSE(CCorporateDashboardHelperMgr::refreshCachedNodes(w.manager.get(), &node));
  EXPECT_EQ(w.manager->findCachedPage(w.cuid(c)), cachedBefore);
}

#ifndef TESSARAN_LINE32
// Compiled only when TESSARAN_LINE32 is not defined.
TEST(Reload, FailedLoadKeepsTheCache) {
  DashboardWorld w;
  const std::size_t count = w.manager->cachedPageCount();
  w.page("Later", w.folder, 9);
  // Only the first reload's ordered query fails. That reload keeps the old entries and misses
  // "Later", while the second reload picks it up, giving count+1.
  session_testing::FailOn(w.repo, "ISInfoStore::Query", "ORDER BY SI_ID", 0, 1);
  w.manager->reloadNow();
  EXPECT_EQ(w.manager->cachedPageCount(), count);
  w.manager->reloadNow();
  EXPECT_EQ(w.manager->cachedPageCount(), count + 1);
}
#endif

struct PeriodCase {
  // The value stored under SI_REFRESH_DASHBOARDOBJECTS_PERIOD on the korvel object.
  const char* setting;  // null: absent
  int32_t period;
};

TEST(RefreshThread, PeriodSetting) {
  // Only a positive number is used as the period. Absent, "0", "-5" and "abc" all fall back to
  // 600, while "30" gives 30.
  const PeriodCase cases[] = {{nullptr, 600}, {"0", 600}, {"-5", 600}, {"30", 30}, {"abc", 600}};
  for (const PeriodCase& c : cases) {
    // A fresh world per case, so each thread starts from its own setting.
    DashboardWorld w;
    if (c.setting != nullptr) {
      w.base.builder.setProperty(w.base.korvel, "SI_REFRESH_DASHBOARDOBJECTS_PERIOD", sdk::Value(std::string(c.setting)));
    }
    // For its scope, the refresh thread measures periods against this clock instead of real time.
    session_testing::ManualClock clock;
    w.manager->startRefreshThread();
    w.manager->startRefreshThread();  // once only
    // refreshPeriod stays 0 until the thread has read the setting, so waiting for a nonzero value
    // syncs with the thread's start.
    EXPECT_TRUE(Eventually([&] { return w.manager->refreshPeriod() != 0; }));
    EXPECT_EQ(w.manager->refreshPeriod(), c.period) << (c.setting ? c.setting : "absent");
    // The case relies on destroying the manager to end the thread promptly while it is waiting out
    // 600 or 30 seconds.
    w.manager.reset();  // returns at once although the period has not passed
  }
}

TEST(RefreshThread, FirstReloadOnePeriodAfterTheStart) {
  DashboardWorld w;
  w.base.builder.setProperty(w.base.korvel, "SI_REFRESH_DASHBOARDOBJECTS_PERIOD", sdk::Value(std::string("30")));
  session_testing::ManualClock clock;
  w.manager->startRefreshThread();
  ASSERT_TRUE(Eventually([&] { return w.manager->refreshPeriod() == 30; }));
  const std::size_t count = w.manager->cachedPageCount();
  w.page("Later", w.folder, 9);
  // At 29 of 30 seconds a woken thread must not reload. The 20 ms sleep gives a wrongful pass a
  // bounded chance to show.
  clock.advance(29);
  // The thread is woken after each clock advance so that it re-checks the manual clock.
  w.manager->wakeRefreshThread();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(w.manager->refreshPasses(), 0u);
  // One more second reaches the period. The first pass runs and picks up the page added after
  // start, giving count+1.
  clock.advance(1);
  w.manager->wakeRefreshThread();
  ASSERT_TRUE(Eventually([&] { return w.manager->refreshPasses() == 1; }));
  EXPECT_EQ(w.manager->cachedPageCount(), count + 1);
  // The second pass comes one full period after the first, at 60 seconds on the manual clock.
  clock.advance(30);
  w.manager->wakeRefreshThread();
  ASSERT_TRUE(Eventually([&] { return w.manager->refreshPasses() == 2; }));
  w.manager.reset();
}

// A reload that throws out of the repository's objects is logged with its
// reason; the host goes on, and so does the refresh thread.
TEST(RefreshThread, AReloadThatThrowsIsLoggedAndTheNextOneRuns) {
  DashboardWorld w;
  w.base.builder.setProperty(w.base.korvel, "SI_REFRESH_DASHBOARDOBJECTS_PERIOD", sdk::Value(std::string("30")));
  session_testing::ManualClock clock;
  lqtools::test::LogCapture capture;
  sdk::FaultRule rule;
  rule.operation = "ISInfoStore::Query";
  rule.textContains = "ORDER BY SI_ID";
  rule.hresult = 0;
  rule.times = 1;
  // Throwing from the repository call, rather than returning an error code, tests that the thread
  // catches the exception. The message is then searched for in the log.
  rule.action = [] { throw std::runtime_error("repository connection lost"); };
  w.repo->faults().add(rule);
  w.manager->startRefreshThread();
  ASSERT_TRUE(Eventually([&] { return w.manager->refreshPeriod() == 30; }));
  const std::size_t count = w.manager->cachedPageCount();
  w.page("Later", w.folder, 9);
  clock.advance(30);
  w.manager->wakeRefreshThread();
  ASSERT_TRUE(Eventually([&] { return w.manager->refreshPasses() == 1; }));
  // A pass that throws still counts in refreshPasses, but the cache keeps its old entries.
  EXPECT_EQ(w.manager->cachedPageCount(), count) << "the failed reload changed nothing";
  bool logged = false;
  for (const lqtools::LogRecord& record : capture.records()) {
    logged = logged || record.text.find("repository connection lost") != std::string::npos;
  }
  EXPECT_TRUE(logged);
  clock.advance(30);
  w.manager->wakeRefreshThread();
  // The fault fired once, so the next period's pass succeeds and adds the new page.
  ASSERT_TRUE(Eventually([&] { return w.manager->refreshPasses() == 2; }));
  EXPECT_EQ(w.manager->cachedPageCount(), count + 1);
  w.manager.reset();
}

TEST(RefreshThread, ReadersGoOnDuringAReloadAndAStopEndsAfterIt) {
  DashboardWorld w;
  w.base.builder.setProperty(w.base.korvel, "SI_REFRESH_DASHBOARDOBJECTS_PERIOD", sdk::Value(std::string("30")));
  session_testing::ManualClock clock;
  std::mutex gate;
  std::condition_variable opened;
  bool blocked = false;
  bool release = false;
  sdk::FaultRule rule;
  rule.operation = "ISInfoStore::Query";
  rule.textContains = "ORDER BY SI_ID";
  rule.hresult = 0;
  // This action parks the refresh thread inside its query. It signals `blocked` so the test knows
  // where the thread is, then waits until `release` is set.
  rule.action = [&] {
    std::unique_lock<std::mutex> hold(gate);
    blocked = true;
    opened.notify_all();
    opened.wait(hold, [&] { return release; });
  };
  w.repo->faults().add(rule);
  w.manager->startRefreshThread();
  ASSERT_TRUE(Eventually([&] { return w.manager->refreshPeriod() == 30; }));
  clock.advance(30);
  w.manager->wakeRefreshThread();
  {
    std::unique_lock<std::mutex> hold(gate);
    // The five-second timeout keeps a thread that never reaches the query from hanging the test.
    ASSERT_TRUE(opened.wait_for(hold, std::chrono::seconds(5), [&] { return blocked; }));
  }
  // The reload's query is pending: the cache still answers readers.
  zq_utf8string content;
  // While the reload's query is parked, a reader still gets its content.
  EXPECT_TRUE(w.manager->getDashboardPageContent(nullptr, w.cuid(w.emea) + ".xml", content));
  // Destruction runs on its own thread because it has to wait for the parked reload. The 10 ms
  // sleep lets it start waiting before the query is released.
  std::thread stopper([&] { w.manager.reset(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  {
    std::lock_guard<std::mutex> hold(gate);
    // `release` is set under the gate mutex so the parked wait's predicate sees it.
    release = true;
  }
  opened.notify_all();
  stopper.join();
  // join returning and the pointer being null show that the stop finished once the reload ended.
  EXPECT_EQ(w.manager, nullptr);
}

}  // namespace
