/*
 * Passes storage calls from sessions to the shared dashboard helper manager, and keeps the
 * supervisor's repository handles in the private part. Init must succeed before any repository
 * member is used: it takes the supervisor's store and enterprise session, hands them to the
 * manager, then loads the page cache. The refresh thread starts only when
 * InitializeDashboardRefreshThread is called, not in Init. Menu reads and saves go through the
 * name "menu.xml"; other names are page names.
 */
#include "tessaran/storage_manager.h"

#include <sys/stat.h>

#include "dashboard_support.h"
#include "lqtools/named_lock.h"
#include "lqtools/paths.h"
#include "lqtools/text.h"
#include "storage_internal.h"
#include "dashboards/dashboard_manager.h"
#include "dashboards/dashboard_menu.h"
#include "tessaran/nxsession.h"

namespace {

constexpr char kMenuName[] = "menu.xml";
constexpr char kSystemConfFolder[] = "/conf-syst/";

bool IsMenuName(const unsigned char* name) {
  // The match is exact, so "mymenu.xml" or "/menu.xml" are not the menu.
  return name != nullptr && px_strcmp(reinterpret_cast<const char*>(name), kMenuName) == 0;
}

// Whether a file or folder exists at the configuration path of `name`. A
// name the tool library refuses names no local file.
bool ConfigFileExists(const zq_utf8string& name) {
  zq_utf8string path;
  if (!GetServerConfPath(name, path)) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

bool OVStorageMgr::InternalImpl::init() {
  constexpr char kCaption[] = "OVStorageMgr::Init";
  NXSession* supervisor = NXSession::GetSupervisorSession();
  if (supervisor == nullptr) {
    PXLogError(dashboards::kLog, kCaption, "%s", "there is no supervisor session; storage is not available");
    return false;
  }
  // The supervisor session is kept even when its logon failed; without its
  // store every repository member would fail later with no reason given.
  if (supervisor->GetInfoStore() == nullptr) {
    PXLogError(dashboards::kLog, kCaption, "%s",
               "the supervisor session has no info store (its logon failed); storage is not available");
    return false;
  }
  infoStore = supervisor->GetInfoStore();
  CComPtr<ISEnterpriseSession> enterprise;
  supervisor->GetEnterpriseSession(&enterprise);
  enterpriseSession = enterprise;
  return true;
}

OVStorageMgr::OVStorageMgr()
    : impl(std::make_unique<InternalImpl>()), manager(std::make_unique<CCorporateDashboardHelperMgr>()) {}

OVStorageMgr::~OVStorageMgr() {
  // The private part goes first; the manager then stops its refresh thread.
  impl.reset();
}

bool OVStorageMgr::Init() {
  if (!impl->init()) return false;
  manager->setInfoStore(impl->infoStore);
  manager->setEnterpriseSession(impl->enterpriseSession);
  // This is the same named lock the refresh thread takes when it swaps in a reloaded cache, so a
  // reader never sees a half-loaded cache.
  CISemaphore lock(CCorporateDashboardHelperMgr::kCacheLockId);
  lock.write_lock();
  manager->reloadCache();  // a failed load leaves an empty cache the refresh thread fills later
  return true;
}

bool OVStorageMgr::ConfigReadXML(NXSession* session, const unsigned char* name, zq_utf8string& xml, long& status) {
  // Callers get status 1 on every early return; only configReadMenu can change it.
  status = 1;
  if (name == nullptr) return false;
  // A menu read without a session returns false and never touches the page files.
  if (IsMenuName(name)) return session != nullptr && manager->configReadMenu(session, xml, status);
  const zq_utf8string pageName(name);
  if (ConfigFileExists(pageName)) return false;
  // A relative name is also checked under the system folder: "a.xml" checks "a.xml", then
  // "/conf-syst/a.xml". A local file under either path means the repository is not consulted.
  if (pageName.str()[0] != '/' && ConfigFileExists(zq_utf8string(kSystemConfFolder) + pageName)) return false;
  return manager->getDashboardPageContent(session, pageName, xml);
}

bool OVStorageMgr::ConfigSaveXML(NXSession* session, const unsigned char* name, zq_utf8string& xml,
                                 zq_utf8string& err) {
  // Only the menu can be saved here; any other name, or a missing session, returns false with err
  // untouched.
  if (!IsMenuName(name) || session == nullptr) return false;
  return manager->configSaveMenu(session, xml, err);
}

bool OVStorageMgr::SaveDashXML(NXSession* session, const unsigned char* dashboardName, const unsigned char* newName,
                               const unsigned char* dashboardCUID, const unsigned char* mode, zq_utf8string baseXML,
                               zq_utf8string newXML, zq_utf8string& err) {
  if (session == nullptr) return false;
  return manager->saveDashboardMenu(session, dashboardName, newName, dashboardCUID, mode, baseXML, newXML, err);
}

bool OVStorageMgr::GetDashboardXML(NXSession* session, zq_utf8string dashboardCUID, zq_utf8string& xml) {
  if (session == nullptr) return false;
  return manager->getDashboardXMLFor(session, dashboardCUID, xml);
}

bool OVStorageMgr::SaveLayout(NXSession* session, zq_utf8string& pageName, zq_utf8string& layout) {
  if (session == nullptr) return false;
  // The helper lasts for this call only, attached to the shared manager for this session.
  CCorporateDashboardHelper helper;
  helper.attachSession(manager.get(), session);
  return helper.savePageLayout(pageName, layout);
}

bool OVStorageMgr::GetDashboardPageURL(zq_utf8string& pageName) {
  makeDashboardPageName(pageName);
  return true;
}

bool OVStorageMgr::CheckDashboardPage(zq_utf8string& pageName) { return manager->isPageCached(pageName); }

bool OVStorageMgr::CopyDashboardPage(NXSession* session, zq_utf8string& sourcePageName,
                                     zq_utf8string& newPageName) {
  return manager->registerPageCopy(sourcePageName, newPageName, session);
}

void OVStorageMgr::InitializeResource(std::map<zq_utf8string, zq_utf8string>& texts) {
  manager->setResources(texts);
}

#ifndef TESSARAN_LINE32
// This reloads at once on the caller's thread, and does nothing once the refresh thread has been
// asked to stop.
void OVStorageMgr::CleanDBCache() { manager->reloadNow(); }
#endif

// A second call does nothing once the thread runs. If the thread could not start, nothing was
// marked, so a later call tries again.
void OVStorageMgr::InitializeDashboardRefreshThread() { manager->startRefreshThread(); }

void OVStorageMgr::setFileProgID(const unsigned char* progId) {
  impl->fileProgID = zq_utf8string(progId);
}
