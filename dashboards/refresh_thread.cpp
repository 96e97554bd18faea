// CCorporateDashboardHelperMgr: the refresh thread, the reload on demand and
// the renumbering of siblings after a save.
#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "dashboards/dashboard_support.h"
#include "lqtools/clock.h"
#include "lqtools/library_thread.h"
#include "lqtools/log.h"
#include "lqtools/named_lock.h"
#include "lqtools/number_text.h"
#include "rendohelper/property_names.h"
#include "dashboards/dashboard_manager.h"
#include "tessaran/nxsession.h"

namespace {

constexpr char kRefreshCaption[] = "CCorporateDashboardHelperMgr::refreshThread";

bool Fail() {
  zq_utf8string text;
  logSDKError(text);
  return false;
}

int32_t RefreshPeriodSetting() {
  CComBSTR name("SI_REFRESH_DASHBOARDOBJECTS_PERIOD");
  zq_utf8string value;
  zq_utf8string err;
  if (!NXSession::GetApplicationLevelProperty(name, value, err)) {
    return CCorporateDashboardHelperMgr::kDefaultRefreshSeconds;
  }
  const int32_t seconds = px_atoi(value);
  // A period of zero or less would reload every page object in a tight loop.
  return seconds > 0 ? seconds : CCorporateDashboardHelperMgr::kDefaultRefreshSeconds;
}

}  // namespace

bool CCorporateDashboardHelperMgr::reloadOutsideLock() {
  DashboardPageMap fresh;
  if (!loadAllPages(infoStore, fresh)) return false;
  CISemaphore lock(kCacheLockId);
  lock.write_lock();
  replaceCache(fresh);
  return true;
}

void CCorporateDashboardHelperMgr::startRefreshThread() {
  if (refreshStarted) return;
  try {
    refreshThread = lqtools::StartLibraryThread(kRefreshCaption, [this] { refreshThreadMain(); });
  } catch (const std::system_error& e) {
    // Without the thread the cache is reloaded only on demand.
    PXLogError(lqtools::kLogLevelStandard, kRefreshCaption, "cannot start the refresh thread: %s", e.what());
    return;
  }
  refreshStarted = true;
}

void CCorporateDashboardHelperMgr::wakeRefreshThread() {
  std::lock_guard<std::mutex> hold(refreshMutex);
  refreshCond.notify_all();
}

void CCorporateDashboardHelperMgr::refreshThreadMain() {
  const int32_t period = RefreshPeriodSetting();
  std::unique_lock<std::mutex> hold(refreshMutex);
  // Each deadline is fixed before the thread says where it stands (the
  // period, then each pass), so whoever watches the clock and those counts
  // never moves the clock before the deadline it means to reach.
  int64_t deadline = lqtools::now() + period;
  refreshPeriod_.store(period);
  for (;;) {
    // A wake-up before the deadline (spurious, or a clock check) waits again.
    for (int64_t now = lqtools::now(); !stopRequested && now < deadline; now = lqtools::now()) {
      refreshCond.wait_for(hold, std::chrono::seconds(deadline - now));
    }
    if (stopRequested) return;
    hold.unlock();
    // A reload that throws (the repository's objects are another library's)
    // is logged; the next period tries again.
    lqtools::RunLogged(kRefreshCaption, [this] { reloadOutsideLock(); });
    hold.lock();
    deadline = lqtools::now() + period;
    refreshPasses_.fetch_add(1);
  }
}

#ifndef TESSARAN_LINE32
void CCorporateDashboardHelperMgr::reloadNow() {
  {
    std::lock_guard<std::mutex> hold(refreshMutex);
    if (stopRequested) return;
  }
  reloadOutsideLock();
}
#endif

bool CCorporateDashboardHelperMgr::refreshCachedNodes(CCorporateDashboardHelperMgr* manager,
                                                      CDashboardMenuNode* node) {
  if (manager == nullptr || manager->infoStore == nullptr || node == nullptr) return false;
  const std::string ordering = dashboards::Utf8(WP_SI_DASHBOARD_ORDERING_W).str();
  std::string query;
  if (node->objectId == 0) {
    query = std::string("select TOP 1000000 static from CI_INFOOBJECTS where ") + dashboards::kPageFilter +
            " AND SI_DASHBOARD_LEVEL = 1 ORDER BY " + ordering;
  } else {
    query = "select static from CI_INFOOBJECTS where SI_PARENTID = " + std::to_string(node->objectId) +
            " AND " + dashboards::kPageFilter + " ORDER BY " + ordering;
  }
  CComPtr<ISInfoObjects> found;
  if (FAILED(manager->infoStore->Query(CComBSTR(query.c_str()), &found)) || found == nullptr) return Fail();
  LONG count = 0;
  if (FAILED(found->get_Count(&count))) return Fail();

  std::vector<int32_t> childIds;
  for (const auto& child : node->children) {
    if (child) childIds.push_back(child->objectId);
  }
  std::vector<int32_t> order;
  std::map<int32_t, CComPtr<ISInfoObject>> byId;
  std::size_t nextChild = 0;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    if (FAILED(found->get_Item(CComVariant(static_cast<int32_t>(i)), &item)) || item == nullptr) return Fail();
    int32_t id = 0;
    if (FAILED(dashboards::ObjectId(item, id))) return Fail();
    // The node's children take, in the node's order, the places children
    // held; other siblings keep theirs.
    const bool isChild = std::find(childIds.begin(), childIds.end(), id) != childIds.end();
    order.push_back(isChild && nextChild < childIds.size() ? childIds[nextChild++] : id);
    byId.emplace(id, item);
  }

  std::vector<std::pair<zq_utf8string, CComPtr<ISInfoObject>>> changed;
  for (std::size_t i = 0; i < order.size(); ++i) {
    auto it = byId.find(order[i]);
    if (it == byId.end()) continue;
    zq_utf8string cuid;
    CComPtr<ISProperties> bag;
    if (FAILED(dashboards::ObjectCuid(it->second, cuid)) || FAILED(it->second->get_Properties(&bag)) ||
        bag == nullptr ||
        FAILED(dashboards::SetProperty(bag, WP_SI_DASHBOARD_ORDERING_W, CComVariant(static_cast<int32_t>(i + 1))))) {
      return Fail();
    }
    changed.emplace_back(std::move(cuid), it->second);
  }
  if (FAILED(manager->infoStore->Commit(found))) return Fail();
  // The cache shows the new order only once the repository holds it.
  for (const auto& [cuid, object] : changed) manager->refreshCacheEntry(cuid, object);
  return true;
}
