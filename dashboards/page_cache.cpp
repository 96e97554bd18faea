// CCorporateDashboardHelperMgr: the page cache, page contents, the registry of
// page copies and the resource texts.
#include <cstring>
#include <utility>

#include "dashboards/dashboard_support.h"
#include "lqtools/named_lock.h"
#include "sdk/com/schedule_interfaces.h"
#include "dashboards/dashboard_manager.h"
#include "tessaran/nxsession.h"

namespace {

// Returned as a page's content when a cached object yields no readable content through
// ISDashboardPage. This way getDashboardPageContent always hands back a layout for a page it finds
// in the cache.
constexpr char kDefaultLayout[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LAYOUT><PAGE><HEADER HEIGHT=\"1\"/><COLUMN/></PAGE></LAYOUT>";
static_assert(sizeof(kDefaultLayout) - 1 == 97, "the default page layout is 97 bytes");

// Used only by loadAllPages. Because of ORDER BY SI_ID and an emplace that does not overwrite, the
// object with the lowest id is kept when two objects share a CUID.
constexpr char kAllPagesQuery[] =
    "select TOP 1000000 static from CI_INFOOBJECTS where SI_PROGID = 'LumoraEnterprise.LQDashboardPage' AND "
    "SI_TYPE = 1 ORDER BY SI_ID";

// Logs the SDK's last error into a local text that is then dropped. It yields false so a failing
// step can end with return Fail().
bool Fail() {
  zq_utf8string text;
  logSDKError(text);
  return false;
}

}  // namespace

CCorporateDashboardHelperMgr::CCorporateDashboardHelperMgr() = default;

// The stop flag is set under refreshMutex and the thread is then woken, so a wait on refreshCond
// cannot miss it. The thread is joined before the registries, the COM pointers and the cache are
// let go.
CCorporateDashboardHelperMgr::~CCorporateDashboardHelperMgr() {
  if (refreshStarted) {
    {
      std::lock_guard<std::mutex> hold(refreshMutex);
      stopRequested = true;
    }
    refreshCond.notify_all();
    if (refreshThread.joinable()) refreshThread.join();
  }
  copyRegistry.clear();
  copyOrder.clear();
  resources.clear();
  enterpriseSession.Release();
  infoStore.Release();
  pageCache.clear();
}

// Assigning a different pointer to the CComPtr takes a reference to the new store and drops the
// old one. Passing the same pointer changes nothing.
void CCorporateDashboardHelperMgr::setInfoStore(ISInfoStore* store) {
  if (infoStore.p != store) infoStore = store;
}

void CCorporateDashboardHelperMgr::setEnterpriseSession(ISEnterpriseSession* session) {
  if (enterpriseSession.p != session) enterpriseSession = session;
}

// Clears out first, then fills it keyed by CUID, taking items 1-based from 1 to count. Any failing
// item ends the load with false and leaves out partly filled. A null store returns false without
// logging.
bool CCorporateDashboardHelperMgr::loadAllPages(ISInfoStore* store, DashboardPageMap& out) {
  if (store == nullptr) return false;
  out.clear();
  CComPtr<ISInfoObjects> found;
  if (FAILED(store->Query(CComBSTR(kAllPagesQuery), &found)) || found == nullptr) return Fail();
  LONG count = 0;
  if (FAILED(found->get_Count(&count))) return Fail();
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    if (FAILED(found->get_Item(CComVariant(static_cast<int32_t>(i)), &item)) || item == nullptr) return Fail();
    zq_utf8string cuid;
    if (FAILED(dashboards::ObjectCuid(item, cuid))) return Fail();
    out.emplace(std::move(cuid), item);
  }
  return true;
}

// Loads into a separate map first, so a failed load leaves the current cache as it was.
bool CCorporateDashboardHelperMgr::reloadCache() {
  DashboardPageMap fresh;
  if (!loadAllPages(infoStore, fresh)) return false;
  replaceCache(fresh);
  return true;
}

// Copies every entry of fresh into the emptied cache; fresh itself is not changed.
void CCorporateDashboardHelperMgr::replaceCache(DashboardPageMap& fresh) {
  pageCache.clear();
  for (const auto& [cuid, object] : fresh) pageCache.emplace(cuid, object);
}

// emplace does not overwrite, so an existing entry for the CUID keeps its old object.
bool CCorporateDashboardHelperMgr::cacheInsert(const zq_utf8string& cuid, ISInfoObject* object) {
  CISemaphore lock(kCacheLockId);
  lock.write_lock();
  pageCache.emplace(cuid, object);
  return true;
}

bool CCorporateDashboardHelperMgr::cacheErase(const zq_utf8string& cuid) {
  CISemaphore lock(kCacheLockId);
  lock.write_lock();
  pageCache.erase(cuid);
  return true;
}

// Only replaces an existing entry; a CUID not in the cache is not added. The same pointer is not
// reassigned.
bool CCorporateDashboardHelperMgr::refreshCacheEntry(const zq_utf8string& cuid, ISInfoObject* object) {
  CISemaphore lock(kCacheLockId);
  lock.write_lock();
  auto it = pageCache.find(cuid);
  if (it != pageCache.end() && it->second.p != object) it->second = object;
  return true;
}

// A miss gives an empty CComPtr. A hit gives a new reference to the cached object.
CComPtr<ISInfoObject> CCorporateDashboardHelperMgr::findCachedPage(const zq_utf8string& cuid) {
  CISemaphore lock(kCacheLockId);
  lock.read_lock();
  auto it = pageCache.find(cuid);
  return it == pageCache.end() ? CComPtr<ISInfoObject>() : it->second;
}

std::size_t CCorporateDashboardHelperMgr::cachedPageCount() {
  CISemaphore lock(kCacheLockId);
  lock.read_lock();
  return pageCache.size();
}

// The name is reduced to a key by PageKey and must look like a GUID; otherwise the result is false
// and no lock is taken.
bool CCorporateDashboardHelperMgr::isPageCached(const zq_utf8string& pageName) {
  zq_utf8string key;
  if (!dashboards::PageKey(pageName, key) || !dashboards::IsGuidText(key)) return false;
  CISemaphore lock(kCacheLockId);
  lock.read_lock();
  return pageCache.count(key) != 0;
}

// Returns false only when the name gives no GUID key or the page is not cached. A cached object
// that is not an ISDashboardPage, or whose content cannot be read, still returns true with
// kDefaultLayout. The read lock is held through the COM calls.
bool CCorporateDashboardHelperMgr::getDashboardPageContent(NXSession* session, const zq_utf8string& pageName,
                                                           zq_utf8string& content) {
  zq_utf8string key;
  if (!dashboards::PageKey(pageName, key) || !dashboards::IsGuidText(key)) return false;
  CISemaphore lock(kCacheLockId);
  lock.read_lock();
  auto it = pageCache.find(key);
  if (it == pageCache.end()) return false;
  CComPtr<ISDashboardPage> page;
  CComBSTR text;
  if (SUCCEEDED(it->second->QueryInterface(ISDashboardPage::iid, reinterpret_cast<void**>(&page))) &&
      page != nullptr && SUCCEEDED(page->get_Content(&text))) {
    content = dashboards::Utf8(text);
    CComBSTR title;
    // The title is fetched only for the log, and only when a session is given and level 4 logging
    // is on.
    if (session != nullptr && PXLogIsEnable(4) && SUCCEEDED(page->get_Title(&title))) {
      session->logUserEvent("CCorporateDashboardHelperMgr::getDashboardPageContent", "Page name='%s'",
                            dashboards::Utf8(title).c_str());
    }
    return true;
  }
  content = kDefaultLayout;
  return true;
}

// newPageName is overwritten with a name from makeDashboardPageName and recorded against the
// source key. A name already registered keeps its first source and is not queued a second time.
bool CCorporateDashboardHelperMgr::registerPageCopy(const zq_utf8string& sourcePageName, zq_utf8string& newPageName,
                                                    NXSession* /*session*/) {
  zq_utf8string source;
  if (!dashboards::PageKey(sourcePageName, source)) return false;
  makeDashboardPageName(newPageName);
  CISemaphore lock(kCacheLockId);
  lock.write_lock();
  if (copyRegistry.emplace(newPageName, source).second) copyOrder.push_back(newPageName);
  // A copy that is never saved is never forgotten otherwise: keep the newest.
  while (copyOrder.size() > kMaxPendingCopies) {
    // Oldest first: with a limit of 2 and copies a, b, c registered in turn, a is dropped when c
    // arrives.
    copyRegistry.erase(copyOrder.front());
    copyOrder.pop_front();
  }
  return true;
}

bool CCorporateDashboardHelperMgr::findPageCopySource(const zq_utf8string& newPageName, zq_utf8string& sourceCuid) {
  CISemaphore lock(kCacheLockId);
  lock.read_lock();
  auto it = copyRegistry.find(newPageName);
  if (it == copyRegistry.end()) return false;
  sourceCuid = it->second;
  return true;
}

// Removes the name from both the map and the order list, so the order list counts only live copies
// against kMaxPendingCopies. Returns false when the name was not registered.
bool CCorporateDashboardHelperMgr::forgetPageCopy(const zq_utf8string& newPageName) {
  CISemaphore lock(kCacheLockId);
  lock.write_lock();
  if (copyRegistry.erase(newPageName) == 0) return false;
  for (auto it = copyOrder.begin(); it != copyOrder.end(); ++it) {
    if (*it == newPageName) {
      copyOrder.erase(it);
      break;
    }
  }
  return true;
}

std::size_t CCorporateDashboardHelperMgr::pendingCopyCount() {
  CISemaphore lock(kCacheLockId);
  lock.read_lock();
  return copyRegistry.size();
}

// Only the first call takes effect; later calls are ignored even when they bring different texts.
void CCorporateDashboardHelperMgr::setResources(const std::map<zq_utf8string, zq_utf8string>& texts) {
  if (resourcesSet) return;
  resources = texts;
  resourcesSet = true;
}

// Reads resources without the cache lock. An unknown key gives false and leaves text untouched.
bool CCorporateDashboardHelperMgr::resourceText(const zq_utf8string& key, zq_utf8string& text) const {
  auto it = resources.find(key);
  if (it == resources.end()) return false;
  text = it->second;
  return true;
}
