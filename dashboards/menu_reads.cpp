// CCorporateDashboardHelperMgr: the rights pass over the page cache and the
// menu reads built on it.
#include <new>
#include <utility>

#include "dashboards/dashboard_support.h"
#include "lqtools/named_lock.h"
#include "rendohelper/framework_exception.h"
#include "session/text_conversion.h"
#include "dashboards/dashboard_manager.h"
#include "tessaran/nxsession.h"

using dashboards::kLog;

namespace {

// Library name written into the error logs of the rights pass.
constexpr char kLibrary[] = "tessaran";
// The rights or security-cache service cannot be had: no page can be shown,
// and reloading the cache would not change that.
constexpr HRESULT kNoRightsService = E_NOINTERFACE;
// Each of these rights is loaded into the security cache for every cached page before the view and
// owner-view queries are asked.
constexpr LONG kCachedRights[] = {63, 64, dashboards::kViewRight, dashboards::kOwnerViewRight,
                                  dashboards::kEditRight};

// Turns a failed HRESULT into a thrown long; the catch (long) in fetchPageRights turns it back
// into the pass's result.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw static_cast<long>(hr);
}

}  // namespace

// Asks the view right for each cached page and, only when that answer is not 1, the owner-view
// right; a page is kept when the last answer is 1. A failed query ends the pass with its code and
// leaves the pages pushed so far. Otherwise the result is the success code of the last query, or
// S_OK when the cache is empty.
HRESULT CCorporateDashboardHelperMgr::collectVisiblePages(const DashboardPageMap& cache,
                                                          const zq_utf8string& principal, ISRightsAdmin* rights,
                                                          DashboardPageList& pages) {
  HRESULT result = S_OK;
  const CComBSTR who = dashboards::Wide(principal);
  const CComBSTR kind(dashboards::kPageKind);
  for (const auto& [cuid, object] : cache) {
    int32_t id = 0;
    HRESULT hr = dashboards::ObjectId(object, id);
    if (FAILED(hr)) return hr;
    const CComBSTR what = dashboards::Wide(dashboards::RightsId(id));
    LONG answer = dashboards::kNoRightAnswer;
    hr = rights->QueryRight(dashboards::kViewRight, who, what, kind, dashboards::kRightMode, &answer);
    if (FAILED(hr)) return hr;
    result = hr;
    if (answer != 1) {
      // Reset so that a query that leaves answer untouched cannot carry the first answer through.
      answer = dashboards::kNoRightAnswer;
      hr = rights->QueryRight(dashboards::kOwnerViewRight, who, what, kind, dashboards::kRightMode, &answer);
      if (FAILED(hr)) return hr;
      result = hr;
    }
    if (answer == 1) pages.push_back(object);
  }
  return result;
}

// Loads the five rights of every page into the security cache in one batch, commits it, then runs
// collectVisiblePages. pages is cleared first, so every failure path starts from an empty list.
HRESULT CCorporateDashboardHelperMgr::fetchPageRights(ISEnterpriseSession* session, const DashboardPageMap& cache,
                                                      const zq_utf8string& principal, DashboardPageList& pages) {
  pages.clear();
  CComPtr<ISRightsAdmin> rights;
  CComPtr<ISCacheControllerAdmin> securityCache;
  if (session == nullptr || FAILED(session->get_RightsAdmin(&rights)) || rights == nullptr ||
      FAILED(session->get_CacheControllerAdmin(&securityCache)) || securityCache == nullptr) {
    return kNoRightsService;
  }
  CComPtr<ISBatch> batch;
  HRESULT hr = securityCache->get_Batch(&batch);
  // A successful call that gives no batch is reported as E_POINTER.
  if (FAILED(hr) || batch == nullptr) return FAILED(hr) ? hr : E_POINTER;
  LONG cookie = 0;
  hr = batch->Begin(&cookie);
  if (FAILED(hr)) return hr;
  // Until the commit is tried, a failure rolls the batch back before the pass
  // reports it.
  bool rollBack = true;
  auto rollBackBatch = [&] {
    if (rollBack) batch->Rollback(cookie);
    rollBack = false;
  };
  try {
    CComPtr<ISRightsBatch> prepare;
    Check(securityCache->QueryInterface(ISRightsBatch::iid, reinterpret_cast<void**>(&prepare)));
    Check(prepare->Prepare());
    const CComBSTR who = dashboards::Wide(principal);
    const CComBSTR kind(dashboards::kPageKind);
    for (const auto& [cuid, object] : cache) {
      int32_t id = 0;
      Check(dashboards::ObjectId(object, id));
      const CComBSTR what = dashboards::Wide(dashboards::RightsId(id));
      for (LONG right : kCachedRights) Check(securityCache->CacheRight(right, who, what, kind));
    }
    // Cleared before the commit, so neither a failed commit nor a throw from collectVisiblePages
    // rolls back a batch whose commit was already tried.
    rollBack = false;
    hr = batch->Commit(cookie);
    if (FAILED(hr)) return hr;
    hr = collectVisiblePages(cache, principal, rights, pages);
  } catch (const RENDO_NS::RendoFrameworkException& e) {
    rollBackBatch();
    hr = E_FAIL;
    PXLogError(kLog, "RendoFrameworkException while invoking ", "%s : err code: %d.  Reason: %s.  Cannot reach server",
               kLibrary, static_cast<int>(e.getErrorCode()), e.toString().toUTF8String().c_str());
  } catch (const CORBA_SystemException& e) {
    rollBackBatch();
    hr = E_FAIL;
    PXLogError(kLog, "CORBA_SystemException while invoking ", "%s : %s", kLibrary, e._rep_id());
  } catch (long code) {
    rollBackBatch();
    hr = static_cast<HRESULT>(code);
  } catch (...) {
    rollBackBatch();
    hr = E_FAIL;
    PXLogError(kLog, "General Exception while invoking %s", "%s", kLibrary);
  }
  return hr;
}

// Loads the page cache once, checking initialised again under the write lock so that only one
// caller reloads. The rights pass runs under the read lock; a failure other than kNoRightsService
// reloads the cache under the write lock and tries the pass once more.
bool CCorporateDashboardHelperMgr::getVisiblePages(NXSession* session, DashboardPageList& pages) {
  pages.clear();
  if (initialised.load() == 0) {
    CISemaphore lock(kCacheLockId);
    lock.write_lock();
    if (initialised.load() == 0) {
      // initialised stays 0, so the next call tries the load again.
      if (!reloadCache()) return false;
      initialised.exchange(1);
    }
  }
  if (session == nullptr || session->GetInfoStore() == nullptr) return false;
  CComPtr<ISEnterpriseSession> enterprise;
  if (!session->GetEnterpriseSession(&enterprise)) return false;
  const zq_utf8string principal = dashboards::RightsId(session->GetUserId());

  CISemaphore lock(kCacheLockId);
  lock.read_lock();
  HRESULT hr = fetchPageRights(enterprise, pageCache, principal, pages);
  if (hr == kNoRightsService) {
    pages.clear();
    return false;
  }
  if (FAILED(hr)) {
    // The read lock is given up before the write lock is taken, so another caller may hold the
    // write lock in between.
    lock.unlock();
    lock.write_lock();
    if (!reloadCache()) {
      pages.clear();
      return false;
    }
    hr = fetchPageRights(enterprise, pageCache, principal, pages);
  }
  // A partial list would show the user part of the menu as if it were all of
  // it, and a save built on it would take the rest for deleted.
  if (FAILED(hr)) {
    pages.clear();
    return false;
  }
  return true;
}

// status is set to the number of non-null top-level entries of the built tree, even when building
// the XML failed. The worker is new, so getMenuXML always builds the tree here.
bool CCorporateDashboardHelperMgr::configReadMenu(NXSession* session, zq_utf8string& xml, long& status) {
  DashboardPageList pages;
  if (!getVisiblePages(session, pages)) return false;
  CCorporateDashboardHelper worker;
  worker.attachSession(this, session);
  const bool built = worker.getMenuXML(pages, xml);
  long applications = 0;
  for (const auto& child : worker.tree().children) {
    if (child) ++applications;
  }
  status = applications;
  return built;
}

// No rights pass is made here; the work is left to getDashboardXML on a new worker.
bool CCorporateDashboardHelperMgr::getDashboardXMLFor(NXSession* session, zq_utf8string dashboardCUID,
                                                      zq_utf8string& xml) {
  CCorporateDashboardHelper worker;
  worker.attachSession(this, session);
  return worker.getDashboardXML(std::move(dashboardCUID), xml);
}
