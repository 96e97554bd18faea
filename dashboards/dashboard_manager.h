// CCorporateDashboardHelperMgr: the process's dashboard manager.
//
// It owns the cache of every dashboard page object of the repository (loaded
// through the supervisor session), keyed by CUID, the registry of page copies
// waiting for their save, the resource texts of "$MSG_" names and the refresh
// thread that reloads the cache every period. Host threads read menus and page
// contents from the cache in parallel; saves patch it after each commit.
//
// Named lock 39 guards the cache and the copy registry together: read for
// lookups, write for changes. No other named lock is taken while it is held
// and it is never taken twice by one thread. Repository queries of a reload
// run outside it, except in reloadCache, whose caller holds it.
#ifndef TESSARAN_DASHBOARDS_DASHBOARD_MANAGER_H
#define TESSARAN_DASHBOARDS_DASHBOARD_MANAGER_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "dashboards/dashboard_menu.h"

class CCorporateDashboardHelperMgr {
 public:
  // The named lock of the page cache and the copy registry.
  static constexpr int kCacheLockId = 39;
  // The refresh period when the setting is absent, unreadable or not positive.
  static constexpr int32_t kDefaultRefreshSeconds = 600;
  // Page copies registered and never saved are forgotten oldest first beyond
  // this many.
  static constexpr std::size_t kMaxPendingCopies = 4096;

  CCorporateDashboardHelperMgr();
  virtual ~CCorporateDashboardHelperMgr();
  CCorporateDashboardHelperMgr(const CCorporateDashboardHelperMgr&) = delete;
  CCorporateDashboardHelperMgr& operator=(const CCorporateDashboardHelperMgr&) = delete;

  // The supervisor session's store and enterprise session (set at start-up).
  void setInfoStore(ISInfoStore* store);
  void setEnterpriseSession(ISEnterpriseSession* session);
  ISInfoStore* getInfoStore() const { return infoStore; }

  // --- The page cache ------------------------------------------------------
  // Reloads the whole cache; the caller holds lock 39 for writing.
  bool reloadCache();
  static bool loadAllPages(ISInfoStore* store, DashboardPageMap& out);
  // The caller holds lock 39 for writing.
  void replaceCache(DashboardPageMap& fresh);
  bool cacheInsert(const zq_utf8string& cuid, ISInfoObject* object);
  bool cacheErase(const zq_utf8string& cuid);
  bool refreshCacheEntry(const zq_utf8string& cuid, ISInfoObject* object);
  CComPtr<ISInfoObject> findCachedPage(const zq_utf8string& cuid);
  bool isPageCached(const zq_utf8string& pageName);
  bool getDashboardPageContent(NXSession* session, const zq_utf8string& pageName, zq_utf8string& content);
  std::size_t cachedPageCount();

  // --- Page copies and resources ---------------------------------------------
  bool registerPageCopy(const zq_utf8string& sourcePageName, zq_utf8string& newPageName, NXSession* session);
  bool findPageCopySource(const zq_utf8string& newPageName, zq_utf8string& sourceCuid);
  bool forgetPageCopy(const zq_utf8string& newPageName);
  std::size_t pendingCopyCount();
  void setResources(const std::map<zq_utf8string, zq_utf8string>& texts);
  // The resource text of `key`; false when there is none.
  bool resourceText(const zq_utf8string& key, zq_utf8string& text) const;

  // --- Refresh ---------------------------------------------------------------
  void startRefreshThread();
#ifndef TESSARAN_LINE32
  void reloadNow();
#endif
  // Wakes the refresh thread to look at the clock again (the wait ends when
  // the tool library's clock reaches the deadline or a stop is requested).
  void wakeRefreshThread();
  // How many reloads the refresh thread has finished, successful or not.
  std::size_t refreshPasses() const { return refreshPasses_.load(); }
  // The period the running refresh thread uses, 0 before it read it.
  int32_t refreshPeriod() const { return refreshPeriod_.load(); }
  static bool refreshCachedNodes(CCorporateDashboardHelperMgr* manager, CDashboardMenuNode* node);

  // --- Rights and menu reads -------------------------------------------------
  bool getVisiblePages(NXSession* session, DashboardPageList& pages);
  bool configReadMenu(NXSession* session, zq_utf8string& xml, long& status);
  bool getDashboardXMLFor(NXSession* session, zq_utf8string dashboardCUID, zq_utf8string& xml);
  static HRESULT fetchPageRights(ISEnterpriseSession* session, const DashboardPageMap& cache,
                                 const zq_utf8string& principal, DashboardPageList& pages);
  static HRESULT collectVisiblePages(const DashboardPageMap& cache, const zq_utf8string& principal,
                                     ISRightsAdmin* rights, DashboardPageList& pages);

  // --- Save and copy -------------------------------------------------------
  bool saveDashboardMenu(NXSession* session, const unsigned char* dashboardName, const unsigned char* newName,
                         const unsigned char* dashboardCUID, const unsigned char* mode, zq_utf8string baseXML,
                         zq_utf8string newXML, zq_utf8string& err);
  bool configSaveMenu(NXSession* session, zq_utf8string& xml, zq_utf8string& err);

 private:
  void refreshThreadMain();
  // Loads through the store outside lock 39, then swaps under the write lock.
  bool reloadOutsideLock();

  std::atomic<int32_t> initialised{0};
  DashboardPageMap pageCache;
  CComPtr<ISInfoStore> infoStore;
  CComPtr<ISEnterpriseSession> enterpriseSession;
  std::map<zq_utf8string, zq_utf8string> resources;
  bool resourcesSet = false;
  std::map<zq_utf8string, zq_utf8string> copyRegistry;
  std::deque<zq_utf8string> copyOrder;  // registration order, to bound the registry
  std::thread refreshThread;
  bool refreshStarted = false;
  bool stopRequested = false;
  std::mutex refreshMutex;
  std::condition_variable refreshCond;
  std::atomic<std::size_t> refreshPasses_{0};
  std::atomic<int32_t> refreshPeriod_{0};
};

#endif  // TESSARAN_DASHBOARDS_DASHBOARD_MANAGER_H
