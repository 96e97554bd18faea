/*
 * Builds the dashboard test world: a repository holding two dashboard trees of menu pages, the
 * view rights on them, a dashboard manager bound to the supervisor session with its cache loaded,
 * and three user sessions. The constructor creates every page through the shared builder before
 * the manager reloads its cache, so the cache sees them all. The activity log is cleared last, so
 * tests count only their own commits. The helpers read titles, parents, orderings and children
 * back from the repository, probe for leftover locks, reload the cache under the cache semaphore,
 * and drive the manager's save and XML calls.
 */
#include "dashboard_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "lqtools/named_lock.h"

namespace dashboard_testing {

DashboardWorld::DashboardWorld() : repo(base.repo) {
  session_testing::ForgetThreadError();
  NXSession::ResetApplicationLevelProperty();
  auto& b = base.builder;
  folder = b.folder("Dashboards");
  otherFolder = b.folder("Archive");
  b.grant(sdk::ids::kEveryoneGroup, folder, sdk::rights::kView, 1);
  b.grant(sdk::ids::kEveryoneGroup, folder, 6, 1);
  // Orderings fix sibling order in the menu: Sales (1) before Finance (2), Regions (1) before
  // Products (2), EMEA (1) before APAC (2).
  sales = page("Sales", folder, 1);
  regions = page("Regions", sales, 1);
  emea = page("EMEA", regions, 1);
  apac = page("APAC", regions, 2);
  products = page("Products", sales, 2);
  // Intranet is the only page given a URL and the "link" type.
  intranet = page("Intranet", products, 1, "http://intranet.example/?a=1&b='2'", "link");
  finance = page("Finance", folder, 2);
  budget = page("Budget", finance, 1);
  b.grant(base.carol.user, products, sdk::rights::kView, 2);
  b.grant(base.carol.user, emea, 6, 2);
  manager = std::make_unique<CCorporateDashboardHelperMgr>();
  NXSession* supervisor = NXSession::GetSupervisorSession();
  // EXPECT is used because ASSERT cannot be used in a constructor. Without a supervisor the
  // manager is left unbound and its cache is not loaded.
  EXPECT_NE(supervisor, nullptr);
  if (supervisor != nullptr) {
    manager->setInfoStore(supervisor->GetInfoStore());
    CComPtr<ISEnterpriseSession> enterprise;
    supervisor->GetEnterpriseSession(&enterprise);
    manager->setEnterpriseSession(enterprise);
    // The cache is reloaded while the cache semaphore is write-locked; the lock is held until the
    // end of this block.
    CISemaphore lock(CCorporateDashboardHelperMgr::kCacheLockId);
    lock.write_lock();
    EXPECT_TRUE(manager->reloadCache());
  }
  alice = std::make_unique<NXSession>("token-alice", false);
  bob = std::make_unique<NXSession>("token-bob", false);
  carol = std::make_unique<NXSession>("token-carol", false);
  // Cleared after setup, so commits() counts only what a test itself commits.
  repo->activity().clear();
}

DashboardWorld::~DashboardWorld() {
  // Sessions are closed before the manager, and both before the process scope and repository
  // members are destroyed.
  alice.reset();
  bob.reset();
  carol.reset();
  manager.reset();
}

int32_t DashboardWorld::page(const std::string& title, int32_t parent, int32_t ordering, const std::string& url,
                             const std::string& linkType) {
  auto& b = base.builder;
  const int32_t id = b.dashboardPage(title, parent);
  // Every page gets the link type, ordering, expanded and selected properties. SI_DASHBOARD_URL is
  // set only when a URL is given, so other pages lack it entirely.
  b.setProperty(id, "SI_DASHBOARD_LINKTYPE", sdk::Value(linkType));
  b.setProperty(id, "SI_DASHBOARD_ORDERING", sdk::Value(ordering));
  b.setProperty(id, "SI_DASHBOARD_EXPANDED", sdk::Value(int32_t{1}));
  b.setProperty(id, "SI_DASHBOARD_SELECTED", sdk::Value(false));
  if (!url.empty()) b.setProperty(id, "SI_DASHBOARD_URL", sdk::Value(url));
  return id;
}

std::string DashboardWorld::title(int32_t id) const {
  auto r = repo->find(id);
  // An id not in the repository gives an empty title.
  return r ? r->title : std::string();
}

int32_t DashboardWorld::parentOf(int32_t id) const {
  auto r = repo->find(id);
  // -1 marks an id not in the repository.
  return r ? r->parentId : -1;
}

int32_t DashboardWorld::ordering(int32_t id) const {
  auto r = repo->find(id);
  if (!r) return -1;
  // -1 is returned both for a missing object and for one without the ordering property.
  return r->integer("SI_DASHBOARD_ORDERING", -1);
}

std::vector<int32_t> DashboardWorld::childrenOf(int32_t parent) const {
  std::vector<int32_t> out;
  // Queries as the administrator, so rights never hide a child. Only objects with the dashboard
  // page prog id are counted.
  auto found = repo->query("select static from CI_INFOOBJECTS where SI_PARENTID = " + std::to_string(parent) +
                               " AND SI_PROGID = 'LumoraEnterprise.LQDashboardPage'",
                           sdk::Caller{sdk::ids::kAdministratorUser, 0});
  for (const auto& o : found->items) out.push_back(o->id());
  // Sorted by (ordering, id). For example, below sales, regions (1) comes before products (2);
  // pages without an ordering get -1 and come first; equal orderings fall back to the id.
  std::sort(out.begin(), out.end(), [this](int32_t a, int32_t b) {
    return std::make_pair(ordering(a), a) < std::make_pair(ordering(b), b);
  });
  return out;
}

bool DashboardWorld::anyLocked() {
  // A lock taken by a session makes another session's WITH LOCK query fail.
  for (int32_t id : {sales, finance}) {
    try {
      // The probe uses a session number no fixture session uses. If another session holds a lock
      // on the object, this query throws.
      repo->query("select dynamic from CI_INFOOBJECTS where SI_ID = " + std::to_string(id) + " WITH LOCK",
                  sdk::Caller{sdk::ids::kAdministratorUser, 987654321});
    } catch (const std::exception&) {
      return true;
    }
    sdk::Caller probe{sdk::ids::kAdministratorUser, 987654321};
    // On success the probe's own lock is dropped, so the probe leaves nothing locked.
    repo->releaseSession(probe, 0);
  }
  return false;
}

void DashboardWorld::reload() {
  CISemaphore lock(CCorporateDashboardHelperMgr::kCacheLockId);
  lock.write_lock();
  EXPECT_TRUE(manager->reloadCache());
}

std::string DashboardWorld::salesXml() {
  zq_utf8string xml;
  // Read as bob. On failure, the text in xml is appended to the failure message.
  EXPECT_TRUE(manager->getDashboardXMLFor(bob.get(), cuid(sales), xml)) << xml;
  return xml.str();
}

bool Save(DashboardWorld& w, NXSession* session, const std::string& mode, const std::string& base,
          const std::string& edited, zq_utf8string& err, const std::string& name, const std::string& newName,
          const std::string& cuid) {
  // An empty cuid falls back to the Sales dashboard's CUID.
  const std::string target = cuid.empty() ? w.cuid(w.sales) : cuid;
  // The c_str buffers of the parameters are passed as unsigned bytes; they stay valid only for the
  // duration of this call.
  return w.manager->saveDashboardMenu(session, reinterpret_cast<const unsigned char*>(name.c_str()),
                                      reinterpret_cast<const unsigned char*>(newName.c_str()),
                                      reinterpret_cast<const unsigned char*>(target.c_str()),
                                      reinterpret_cast<const unsigned char*>(mode.c_str()), base, edited, err);
}

std::string Edit(std::string text, const std::vector<std::pair<std::string, std::string>>& changes) {
  for (const auto& [from, to] : changes) {
    const std::size_t at = text.find(from);
    // A missing pattern fails the test and its change is skipped, while later changes still apply.
    // For example, Edit("a b a", {{"a","c"}}) gives "c b a".
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace dashboard_testing
