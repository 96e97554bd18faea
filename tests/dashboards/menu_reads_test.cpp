// Menu reads over the repository: one dashboard's MENUBAR, the user's menu
// filtered by the view rights, the tree built from page objects, and the
// rights pass.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "dashboard_fixture.h"
#include "lqtools/named_lock.h"
#include "norvex/except/system_exceptions.h"
#include "rendohelper/framework_exception.h"

namespace {

using dashboard_testing::DashboardWorld;

// Substring test used on the built XML, on the recorded query texts and on log records below.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The APPLICATION line is matched with its exact spacing (two blanks after NAME), and for a page
// link its URL is the page's CUID.
TEST(DashboardXml, OneDashboardFromTheRepository) {
  DashboardWorld w;
  const std::string xml = w.salesXml();
  EXPECT_TRUE(Has(xml, "<APPLICATION NAME=\"Sales\"  LINKTYPE=\"page\" URL=\"" + w.cuid(w.sales) + "\""));
  // Children in ordering order; the link entry keeps its address as URL.
  const std::size_t regions = xml.find("NAME=\"Regions\"");
  const std::size_t products = xml.find("NAME=\"Products\"");
  EXPECT_LT(regions, products);
  EXPECT_LT(xml.find("NAME=\"EMEA\""), xml.find("NAME=\"APAC\""));
  // The ampersand must be escaped, while the apostrophes may come out either as &apos; or
  // unchanged; both forms are accepted.
  EXPECT_TRUE(Has(xml, "URL=\"http://intranet.example/?a=1&amp;b=&apos;2&apos;\"") ||
              Has(xml, "URL=\"http://intranet.example/?a=1&amp;b='2'\""));
  // "Finance" must appear nowhere in the text, neither as a name nor inside an attribute.
  EXPECT_FALSE(Has(xml, "Finance"));
  EXPECT_TRUE(Has(xml, "OBJID=\"" + std::to_string(w.emea) + "\""));
}

// For an unknown CUID the call returns false and replaces the output with the error caption
// followed by the CUID as given, quote included.
TEST(DashboardXml, UnknownCuidAndQuotesInTheCuid) {
  DashboardWorld w;
  zq_utf8string xml;
  EXPECT_FALSE(w.manager->getDashboardXMLFor(w.bob.get(), "no-such'cuid", xml));
  EXPECT_EQ(xml, "Error getting dashboard XML : no-such'cuid");
  bool doubled = false;
  // Every query text recorded by the repository is searched; a single query holding the CUID with
  // its quote doubled is enough to pass.
  for (const std::string& q : w.repo->activity().queryTexts()) doubled |= Has(q, "SI_CUID = 'no-such''cuid'");
  EXPECT_TRUE(doubled);
}

TEST(DashboardXml, DashboardWithoutMenusAndMissingLinkType) {
  DashboardWorld w;
  // A page built with no children of its own must still produce a dashboard under its own name.
  const int32_t lone = w.page("Lone", w.folder, 3);
  zq_utf8string xml;
  EXPECT_TRUE(w.manager->getDashboardXMLFor(w.bob.get(), w.cuid(lone), xml));
  EXPECT_TRUE(Has(xml.str(), "NAME=\"Lone\""));
  // A page without its link type cannot be shown: the whole build fails.
  w.repo->update(w.apac, [](sdk::ObjectRecord& r) { r.properties.remove("SI_DASHBOARD_LINKTYPE"); });
  EXPECT_FALSE(w.manager->getDashboardXMLFor(w.bob.get(), w.cuid(w.sales), xml));
  EXPECT_EQ(xml, "Error getting dashboard XML : " + w.cuid(w.sales));
}

TEST(DashboardXml, AliasNameAndLocalizedNames) {
  DashboardWorld w;
  // An alias given on the page is written as the MENU's NAME in place of the page's own name.
  w.base.builder.setProperty(w.regions, "SI_ALIASNAME", sdk::Value(std::string("$MSG_REGIONS$")));
  sdk::Value names = sdk::Value::NewBag();
  names.bag()->set("fr", sdk::Value(std::string("R\xc3\xa9gions")));
  names.bag()->set("de", sdk::Value(std::string("Regionen")));
  // The localized names are added in the order fr, de, yet the expected text lists de before fr.
  // In builds with TESSARAN_LINE32 defined, no LOC element is written at all.
  w.base.builder.setProperty(w.regions, "SI_ML_NAME", names, 0x08000000);
  const std::string xml = w.salesXml();
  EXPECT_TRUE(Has(xml, "<MENU NAME=\"$MSG_REGIONS$\""));
#ifndef TESSARAN_LINE32
  EXPECT_TRUE(Has(xml, "<LOC PVL=\"de\"  NAME=\"Regionen\"/>\r\n<LOC PVL=\"fr\"  NAME=\"R\xc3\xa9gions\"/>\r\n"));
#else
  EXPECT_FALSE(Has(xml, "<LOC"));
#endif
}

// Expected result of one user's menu read: whether the Sales and Products entries appear, and
// whether EMEA carries EDITABLE="1".
struct ReadCase {
  const char* user;
  bool salesVisible;
  bool productsVisible;
  bool emeaEditable;
};

// The status comes back as 2 for all three users. For each user, the visibility of Intranet is
// expected to be the same as that of Products.
TEST(ConfigReadMenu, EachUserSeesWhatTheRightsAllow) {
  DashboardWorld w;
  const ReadCase cases[] = {
      {"alice", true, true, true},
      {"bob", true, true, true},
      {"carol", true, false, false},
  };
  for (const ReadCase& c : cases) {
    // The session is chosen from the row's user name; any name other than alice or bob falls
    // through to carol.
    NXSession* s = std::string(c.user) == "alice" ? w.alice.get() : std::string(c.user) == "bob" ? w.bob.get()
                                                                                                  : w.carol.get();
    zq_utf8string xml;
    long status = -1;
    ASSERT_TRUE(w.manager->configReadMenu(s, xml, status)) << c.user;
    EXPECT_EQ(status, 2) << c.user;
    EXPECT_EQ(Has(xml.str(), "NAME=\"Products\""), c.productsVisible) << c.user;
    EXPECT_EQ(Has(xml.str(), "NAME=\"Intranet\""), c.productsVisible) << c.user;
    // EDITABLE is looked for only on EMEA's own line, that is, from its NAME to the next newline,
    // so an EDITABLE attribute on a neighbouring entry cannot satisfy the check.
    const std::size_t emea = xml.str().find("NAME=\"EMEA\"");
    ASSERT_NE(emea, std::string::npos);
    const std::size_t end = xml.str().find('\n', emea);
    EXPECT_EQ(Has(xml.str().substr(emea, end - emea), "EDITABLE=\"1\""), c.emeaEditable) << c.user;
  }
}

TEST(ConfigReadMenu, OwnerFormGrantsTheViewAndNothingVisibleGivesStatusZero) {
  DashboardWorld w;
  // carol owns "Products": refused the view, granted it as owner.
  w.repo->update(w.products, [&](sdk::ObjectRecord& r) { r.ownerId = w.base.carol.user; });
  w.base.builder.grant(sdk::ids::kEveryoneGroup, w.products, sdk::rights::kView | sdk::rights::kOwnerForm, 1);
  {
    // The cache reload runs while write lock 39 is held. The lock is released when the block ends,
    // before carol's read, so the read sees the reloaded cache.
    CISemaphore lock(39);
    lock.write_lock();
    ASSERT_TRUE(w.manager->reloadCache());
  }
  zq_utf8string xml;
  long status = -1;
  ASSERT_TRUE(w.manager->configReadMenu(w.carol.get(), xml, status));
  EXPECT_TRUE(Has(xml.str(), "NAME=\"Products\""));

  // A fresh world is used here. With the last argument set to 2 (the same value that makes EMEA
  // not editable in CanEditPage), alice sees nothing: the read succeeds, with status 0 and no
  // APPLICATION element.
  DashboardWorld hidden;
  hidden.base.builder.grant(hidden.base.alice.user, hidden.folder, sdk::rights::kView, 2);
  ASSERT_TRUE(hidden.manager->configReadMenu(hidden.alice.get(), xml, status));
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(Has(xml.str(), "<APPLICATION"));
}

TEST(RightsPass, BatchOrderAndVisibilityPerPage) {
  DashboardWorld w;
  DashboardPageList pages;
  // There are eight pages in total; for carol, Products and Intranet are left out, which leaves
  // six.
  ASSERT_TRUE(w.manager->getVisiblePages(w.carol.get(), pages));
  EXPECT_EQ(pages.size(), 6u);  // 8 pages, Products and Intranet hidden
  const auto events = w.repo->activity().batchEvents();
  // Expected event layout: "begin" at index 0, "prepare" at index 1, then five "register" events
  // per page for eight pages (indexes 2 to 41), and "commit" at index 2 + 5 × 8 = 42.
  ASSERT_GE(events.size(), 3u + 5 * 8);
  EXPECT_EQ(events[0].rfind("begin ", 0), 0u);
  EXPECT_EQ(events[1], "prepare");
  const std::string carol = "#" + std::to_string(w.base.carol.user);
  // These are the right values registered for carol's id, in this order, for the first page.
  const char* rights[] = {"63", "64", "3", "536870915", "6"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(events[2 + i].rfind(std::string("register ") + rights[i] + " " + carol + " #", 0), 0u) << events[2 + i];
  }
  EXPECT_EQ(events[2 + 5 * 8].rfind("commit ", 0), 0u);
}

// Each row makes one repository operation fail after `skip` successful calls. In every case the
// pass must fail, the page list must stay empty, and the menu read must fail too.
TEST(RightsPass, FailuresAreFailuresAndNeverAPartialList) {
  struct Case {
    const char* operation;
    int skip;
    bool rollback;  // the batch was begun and not committed
  };
  const Case cases[] = {
      {"ISEnterpriseSession::get_RightsAdmin", 0, false},
      {"ISEnterpriseSession::get_CacheControllerAdmin", 0, false},
      {"ISCacheControllerAdmin::CacheRight", 7, true},
      {"ISBatch::Commit", 0, false},
      {"ISRightsAdmin::QueryRight", 3, false},
  };
  for (const Case& c : cases) {
    DashboardWorld w;
    DashboardPageList warmup;
    // A warm-up read loads the page cache first, and the activity log is then cleared. This way
    // the injected fault hits the rights pass, and only that pass's batch events are counted.
    ASSERT_TRUE(w.manager->getVisiblePages(w.alice.get(), warmup));
    w.repo->activity().clear();
    session_testing::FailOn(w.repo, c.operation, "", c.skip);
    DashboardPageList pages;
    EXPECT_FALSE(w.manager->getVisiblePages(w.alice.get(), pages)) << c.operation;
    EXPECT_TRUE(pages.empty()) << c.operation;
    bool rolledBack = false;
    // Only the row where CacheRight fails, after seven successful calls inside an open batch,
    // expects a rollback event. A failed Commit leaves none.
    for (const std::string& e : w.repo->activity().batchEvents()) rolledBack |= e.rfind("rollback", 0) == 0;
    EXPECT_EQ(rolledBack, c.rollback) << c.operation;
    zq_utf8string xml;
    long status = 7;
    EXPECT_FALSE(w.manager->configReadMenu(w.alice.get(), xml, status)) << c.operation;
    // A failed menu read must leave the caller's status value as it was (7).
    EXPECT_EQ(status, 7);
  }
}

TEST(RightsPass, OneFailedPassReloadsAndTriesAgain) {
  DashboardWorld w;
  DashboardPageList pages;
  ASSERT_TRUE(w.manager->getVisiblePages(w.alice.get(), pages));
  w.repo->activity().clear();
  // Commit fails once only. The manager must reload its page cache, which shows up as exactly one
  // "ORDER BY SI_ID" query, and the retry must then return all eight pages.
  session_testing::FailOn(w.repo, "ISBatch::Commit", "", 0, 1);
  ASSERT_TRUE(w.manager->getVisiblePages(w.alice.get(), pages));
  EXPECT_EQ(pages.size(), 8u);
  int reloads = 0;
  for (const std::string& q : w.repo->activity().queryTexts()) reloads += Has(q, "ORDER BY SI_ID");
  EXPECT_EQ(reloads, 1);
}

// Each exception rolls the batch back first, then writes its record.
TEST(RightsPass, ExceptionsMapToFailureCodesAfterARollback) {
  // The thrower runs once, in place of CacheRight. A thrown long comes back as the HRESULT itself
  // and writes no record of its own. Every other exception yields E_FAIL and writes its caption.
  struct Case {
    std::function<void()> thrower;
    HRESULT expected;
    const char* caption;
  };
  const Case cases[] = {
      {[] { throw RENDO_NS::RendoFrameworkException(RENDO_NS::RendoFrameworkException::NO_LIVE_SERVER, "down", 0); },
       E_FAIL, "RendoFrameworkException while invoking "},
      {[] { throw CORBA_COMM_FAILURE("lost", 0, CORBA_COMPLETED_MAYBE); }, E_FAIL,
       "CORBA_SystemException while invoking "},
      {[] { throw static_cast<long>(0x80041234); }, static_cast<HRESULT>(0x80041234), ""},
      {[] { throw std::bad_alloc(); }, E_FAIL, "General Exception while invoking %s"},
  };
  const std::string rollbackMark = "[batch: rollback]";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    DashboardWorld w;
    sdk::FaultRule rule;
    rule.operation = "ISCacheControllerAdmin::CacheRight";
    rule.hresult = 0;
    rule.times = 1;
    rule.action = c.thrower;
    w.repo->faults().add(rule);
    // The moment the batch is rolled back, as a record among the library's.
    sdk::FaultRule mark;
    mark.operation = "ISBatch::Rollback";
    mark.hresult = 0;
    // This rule logs a marker when ISBatch::Rollback is invoked. The order of the captured records
    // therefore shows whether the rollback happened before the exception's record.
    mark.action = [&] { PXLogInformation(16, rollbackMark.c_str(), ""); };
    w.repo->faults().add(mark);
    NXSession* supervisor = NXSession::GetSupervisorSession();
    CComPtr<ISEnterpriseSession> enterprise;
    ASSERT_TRUE(w.alice->GetEnterpriseSession(&enterprise));
    DashboardPageMap cache;
    // The full page cache is loaded through the supervisor's info store, and fetchPageRights is
    // then called directly for the subject "#1".
    ASSERT_TRUE(CCorporateDashboardHelperMgr::loadAllPages(supervisor->GetInfoStore(), cache));
    lqtools::test::LogCapture capture;
    DashboardPageList pages;
    EXPECT_EQ(CCorporateDashboardHelperMgr::fetchPageRights(enterprise, cache, "#1", pages), c.expected);
    EXPECT_TRUE(pages.empty());
    const auto events = w.repo->activity().batchEvents();
    ASSERT_FALSE(events.empty());
    // The batch must end in a rollback, with no commit after it.
    EXPECT_EQ(events.back().rfind("rollback ", 0), 0u);
    std::vector<std::string> records;
    for (const auto& r : capture.records()) records.push_back(r.caption);
    std::vector<std::string> expected{rollbackMark};
    // An empty caption, as in the long case, means the marker is expected to be the only record.
    if (*c.caption != '\0') expected.push_back(c.caption);
    EXPECT_EQ(records, expected);
  }
}

TEST(RightsPass, ConcurrentFirstReadsLoadTheCacheOnce) {
  DashboardWorld w;
  // A new manager that has never loaded its cache is set up on the same repository. Four threads,
  // each with its own session for alice, race to perform the first read.
  auto manager = std::make_unique<CCorporateDashboardHelperMgr>();
  manager->setInfoStore(NXSession::GetSupervisorSession()->GetInfoStore());
  w.repo->activity().clear();
  std::vector<std::thread> readers;
  std::atomic<int> ok{0};
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      DashboardPageList pages;
      NXSession session("token-alice", false);
      if (manager->getVisiblePages(&session, pages) && pages.size() == 8) ++ok;
    });
  }
  for (auto& t : readers) t.join();
  EXPECT_EQ(ok.load(), 4);
  int loads = 0;
  // All four reads must succeed with eight pages each, while the cache query runs only once.
  for (const std::string& q : w.repo->activity().queryTexts()) loads += Has(q, "ORDER BY SI_ID");
  EXPECT_EQ(loads, 1);
}

TEST(CanEditPage, AnswerTable) {
  struct Case {
    std::function<void(DashboardWorld&)> arrange;
    bool editable;
    bool failed;
  };
  // Each row grants right 6 on EMEA to alice with a different last argument, or makes one
  // repository operation fail. The table records the editable flag and whether the call failed.
  // When QueryRight fails, the result is still editable but the HRESULT is a failure; when
  // get_RightsAdmin fails, the result is editable and the HRESULT is a success.
  const Case cases[] = {
      {[](DashboardWorld& w) { w.base.builder.grant(w.base.alice.user, w.emea, 6, 2); }, false, false},
      {[](DashboardWorld& w) { w.base.builder.grant(w.base.alice.user, w.emea, 6, -1); }, false, false},
      {[](DashboardWorld& w) { w.base.builder.grant(w.base.alice.user, w.emea, 6, 0); }, true, false},
      {[](DashboardWorld& w) { w.base.builder.grant(w.base.alice.user, w.emea, 6, 1); }, true, false},
      {[](DashboardWorld& w) { session_testing::FailOn(w.repo, "ISRightsAdmin::QueryRight"); }, true, true},
      {[](DashboardWorld& w) { session_testing::FailOn(w.repo, "ISEnterpriseSession::get_RightsAdmin"); }, true,
       false},
  };
  for (const Case& c : cases) {
    DashboardWorld w;
    c.arrange(w);
    CCorporateDashboardHelper worker;
    worker.attachSession(w.manager.get(), w.alice.get());
    CComPtr<ISInfoObject> page = w.manager->findCachedPage(w.cuid(w.emea));
    ASSERT_NE(page, nullptr);
    bool editable = false;
    const HRESULT hr = worker.canEditPage(w.base.alice.user, page, editable);
    EXPECT_EQ(editable, c.editable);
    EXPECT_EQ(FAILED(hr), c.failed);
  }
}

TEST(BuildTree, FailedBuildLeavesTheTreeAndLogsNoToken) {
  DashboardWorld w;
  lqtools::test::LogCapture capture;
  CCorporateDashboardHelper worker;
  worker.attachSession(w.manager.get(), w.alice.get());
  DashboardPageMap objects;
  zq_utf8string err;
  ASSERT_TRUE(worker.getAllDashboardObjects(objects, w.cuid(w.sales).c_str(), err));
  DashboardPageList pages;
  for (auto& [k, v] : objects) pages.push_back(v);
  // The first build must succeed, giving a root with object id 0 and a single child.
  ASSERT_TRUE(worker.buildTree(pages, 94));
  ASSERT_EQ(worker.tree().childCount(), 1u);
  EXPECT_EQ(worker.tree().objectId, 0);
  // get_Value fails once, after ten successful calls. The failed build must leave the previously
  // built tree, with Sales as its only child, in place.
  session_testing::FailOn(w.repo, "ISProperty::get_Value", "", 10, 1);
  EXPECT_FALSE(worker.buildTree(pages, 94));
  EXPECT_EQ(worker.tree().childCount(), 1u);
  EXPECT_EQ(worker.tree().children[0]->name, "Sales");
  session_testing::FailOn(w.repo, "ISEnterpriseSession::get_UserInfo", "", 0, 1);
  EXPECT_FALSE(worker.buildTree(pages, 94));
  bool userInfoRecord = false;
  for (const auto& r : capture.records()) {
    userInfoRecord |= r.caption.rfind("Failed to get UserInfo from Enterprise Session. Info SDK Error:", 0) == 0;
    // No log record's caption or text may contain the session token "token-alice".
    EXPECT_FALSE(Has(r.caption + r.text, "token-alice"));
  }
  EXPECT_TRUE(userInfoRecord);
}

}  // namespace
