// CCorporateDashboardHelper: reading, locking, testing and deleting one
// dashboard's objects in the repository.
#include <string>
#include <utility>

#include "dashboards/dashboard_support.h"
#include "rendohelper/property_names.h"
#include "dashboards/dashboard_menu.h"

using dashboards::kLog;
using dashboards::kPageFilter;
using dashboards::Quoted;

namespace {

// Logs a failed step on a copy of the caller's text: the caller's own error
// text stays as it was.
bool FailOnCopy(const zq_utf8string& err) {
  // Always returns false, so callers can write "return FailOnCopy(err)".
  zq_utf8string copy = err;
  logSDKError(copy);
  return false;
}

// The dashboard and the objects directly below it, dashboard first.
std::string DashboardQuery(const zq_utf8string& cuid) {
  // Both CUID literals go through Quoted; ordering by dashboard level puts the dashboard ahead of
  // its menus, and the caller relies on that.
  return std::string("select static from CI_INFOOBJECTS where ") + kPageFilter + " AND (SI_CUID = " +
         Quoted(cuid).str() + " OR SI_PARENT_CUID = " + Quoted(cuid).str() + ") ORDER BY " + WP_SI_DASHBOARD_LEVEL;
}

bool Item(ISInfoObjects* objects, LONG index, CComPtr<ISInfoObject>& item) {
  // The release comes first so that a failed get_Item leaves item null instead of keeping the
  // previous element; indexes run from 1 to the count.
  item.Release();
  return SUCCEEDED(objects->get_Item(CComVariant(static_cast<int32_t>(index)), &item)) && item != nullptr;
}

}  // namespace

// Two queries: the first gets the dashboard and its direct children (the menus), the second gets
// every object whose parent is one of those menus. The map is keyed by CUID. On a failed step,
// false is returned and the map holds only what was read up to that point.
bool CCorporateDashboardHelper::getAllDashboardObjects(DashboardPageMap& objects, const char* dashboardCUID,
                                                       zq_utf8string& err) {
  const zq_utf8string cuid(dashboardCUID);
  if (infoStore == nullptr) {
    PXLogError(kLog, "Error: Infostore Empty in getAllDashboardObjects", "Dashboard CUID - %s ", cuid.c_str());
    return false;
  }
  PXLogInformation(kLog, "getAllDashboardObjects : ", "Dashboard CUID - %s ", cuid.c_str());
  // Emptied first, so that on success the map holds only this dashboard's objects.
  objects.clear();
  CComPtr<ISInfoObjects> found;
  if (FAILED(infoStore->Query(CComBSTR(DashboardQuery(cuid).c_str()), &found)) || found == nullptr) {
    return FailOnCopy(err);
  }
  LONG count = 0;
  if (FAILED(found->get_Count(&count))) return FailOnCopy(err);
  // No object matched, so false is returned without any log record.
  if (count == 0) return false;
  std::string menus;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    zq_utf8string itemCuid;
    if (!Item(found, i, item) || FAILED(dashboards::ObjectCuid(item, itemCuid))) return FailOnCopy(err);
    // Items from index 2 on are the menus (index 1 is the dashboard, by the ordering); they form
    // the IN list, so two menus give Quoted(m1),Quoted(m2).
    if (i >= 2) {
      if (!menus.empty()) menus += ',';
      // Repository CUIDs, quoted all the same so that no text can end the
      // literal.
      menus += Quoted(itemCuid).str();
    }
    objects.emplace(std::move(itemCuid), item);
  }
  // The dashboard alone has no menus, and an IN list would be empty, so the second query is
  // skipped.
  if (count == 1) return true;
  PXLogInformation(kLog, "Getting Menu/SubMenus in getAllDashboardObjects : ", "Dashboard CUID - %s ", cuid.c_str());
  // Releases the first collection before `found` is reused as an out pointer.
  found.Release();
  const std::string second =
      std::string("select static from CI_INFOOBJECTS where ") + kPageFilter + " AND SI_PARENT_CUID IN (" + menus + ")";
  if (FAILED(infoStore->Query(CComBSTR(second.c_str()), &found)) || found == nullptr) return FailOnCopy(err);
  if (FAILED(found->get_Count(&count))) return FailOnCopy(err);
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    zq_utf8string itemCuid;
    if (!Item(found, i, item) || FAILED(dashboards::ObjectCuid(item, itemCuid))) return FailOnCopy(err);
    // emplace keeps the existing entry when a CUID is already in the map.
    objects.emplace(std::move(itemCuid), item);
  }
  PXLogInformation(kLog, "getAllDashboardObjects Complete : ", "Dashboard CUID - %s ", cuid.c_str());
  return true;
}

// xml first serves as the error buffer of getAllDashboardObjects; on any failure it becomes the
// failure text, and on success it holds the MENUBAR text from constructXMLMenu.
bool CCorporateDashboardHelper::getDashboardXML(zq_utf8string dashboardCUID, zq_utf8string& xml) {
  xml.clear();
  const zq_utf8string failure = "Error getting dashboard XML : " + dashboardCUID;
  DashboardPageMap objects;
  if (!getAllDashboardObjects(objects, dashboardCUID.c_str(), xml)) {
    xml = failure;
    PXLogError(kLog, "getAllDashboardObjects Failed in getDashboardXML()", "%s", failure.c_str());
    return false;
  }
  DashboardPageList pages;
  // The pages are passed in the map's CUID order, not the repository's order.
  for (const auto& [cuid, object] : objects) pages.push_back(object);
  if (!buildTree(pages, 94)) {
    xml = failure;
    PXLogError(kLog, "buildTree Failed in getDashboardXML ", "%s", failure.c_str());
    return false;
  }
  zq_utf8string text;
  if (!constructXMLMenu(text)) {
    xml = failure;
    PXLogError(kLog, "constructXMLMenu Failed ", "%s", failure.c_str());
    return false;
  }
  xml = text;
  PXLogInformation(kLog, "Dashboard XML Constructed from CMS : ", "%s", xml.c_str());
  return true;
}

bool CCorporateDashboardHelper::lockDashboard(CComPtr<ISInfoObjects>& objects, CComPtr<ISInfoObject>& object,
                                              const char* dashboardCUID, zq_utf8string& err) {
  // Both outputs are released on entry, so every failure path returns with them null.
  objects.Release();
  object.Release();
  if (infoStore == nullptr) return false;
  const zq_utf8string cuid(dashboardCUID);
  PXLogInformation(kLog, "Locking Dashboard : ", " %s", cuid.c_str());
  try {
    const std::string query = std::string("select dynamic from CI_INFOOBJECTS where ") + kPageFilter +
                              " AND SI_CUID = " + Quoted(cuid).str() + " WITH LOCK";
    if (FAILED(infoStore->Query(CComBSTR(query.c_str()), &objects)) || objects == nullptr) {
      objects.Release();
      return FailOnCopy(err);
    }
    LONG count = 0;
    if (FAILED(objects->get_Count(&count))) {
      objects.Release();
      return FailOnCopy(err);
    }
    // No dashboard has this CUID, so false is returned without logging and `objects` is released.
    if (count == 0) {
      objects.Release();
      return false;
    }
    // Only the first locked object is returned; the pair must later be handed to unlockDashboard.
    if (!Item(objects, 1, object)) {
      objects.Release();
      return FailOnCopy(err);
    }
  } catch (...) {
    PXLogError(kLog, "Exception Locking Dashboard : ", " %s", cuid.c_str());
    objects.Release();
    object.Release();
    return false;
  }
  PXLogInformation(kLog, "Successfully Locked Dashboard : ", " %s", cuid.c_str());
  return true;
}

bool CCorporateDashboardHelper::unlockDashboard(CComPtr<ISInfoObjects>& objects, CComPtr<ISInfoObject>& object,
                                                zq_utf8string& err) {
  if (infoStore == nullptr) return false;
  // Nothing was locked (the lock failed or found no dashboard).
  if (objects == nullptr || object == nullptr) {
    objects.Release();
    object.Release();
    return false;
  }
  PXLogInformation(kLog, "Unlocking Dashboard....", "");
  bool unlocked = false;
  try {
    // Commit runs only after Unlock succeeds; either failure is logged and gives false, and both
    // references are released on every path.
    if (FAILED(object->Unlock())) {
      FailOnCopy(err);
    } else if (FAILED(infoStore->Commit(objects))) {
      FailOnCopy(err);
    } else {
      PXLogInformation(kLog, "Unlocking Dashboard Successfull", "");
      unlocked = true;
    }
  } catch (...) {
    PXLogError(kLog, "Error: Unlock Dashboard Failed : ", " %s ", err.c_str());
  }
  objects.Release();
  object.Release();
  return unlocked;
}

// True means the name is taken or the check could not run. Only level-1 pages of type 1 are
// compared, and a non-empty CUID leaves that dashboard itself out, so a dashboard that keeps its
// own name is not a duplicate.
bool CCorporateDashboardHelper::isDashboardExist(const char* name, const char* dashboardCUID, zq_utf8string& err) {
  if (infoStore == nullptr) {
    err = "Error: InfoStore empty in isDashboardExist()";
    return true;
  }
  const zq_utf8string dashboardName(name);
  const zq_utf8string cuid(dashboardCUID);
  PXLogInformation(kLog, "In isDashboardExist(): ", " Dashboard Name, Cuid : %s, %s", dashboardName.c_str(),
                   cuid.c_str());
  try {
    std::string query =
        "select static from CI_INFOOBJECTS where SI_PROGID = 'LumoraEnterprise.LQDashboardPage' AND "
        "SI_DASHBOARD_LEVEL = 1 AND SI_TYPE = 1 AND SI_NAME = " +
        Quoted(dashboardName).str();
    // With an empty CUID, any dashboard with this name counts as a duplicate.
    if (!cuid.empty()) query += " AND SI_CUID != " + Quoted(cuid).str();
    CComPtr<ISInfoObjects> found;
    LONG count = 0;
    if (FAILED(infoStore->Query(CComBSTR(query.c_str()), &found)) || found == nullptr ||
        FAILED(found->get_Count(&count))) {
      // Unknown counts as taken, as a missing store does: a copy must not go
      // on without its duplicate test.
      FailOnCopy(err);
      return true;
    }
    if (count == 0) {
      PXLogInformation(kLog, "Dashboard Not Found : ", "Dashboard Name - %s ", dashboardName.c_str());
      return false;
    }
    PXLogError(kLog, "Duplicate Dashboard Found : ", "DashboardName = %s", dashboardName.c_str());
    return true;
  } catch (...) {
    PXLogError(kLog, "Exception in isDashboardExist :", "Error: %s ", err.c_str());
    return true;
  }
}

// Deletes only when the first result of the query is this CUID at dashboard level 1, and then
// removes item 1 of the collection and commits.
bool CCorporateDashboardHelper::deleteDashboardByCUID(const char* dashboardCUID, zq_utf8string& err) {
  if (infoStore == nullptr) {
    err = "Error: InfoStore empty in deleteDashboardByCUID()";
    PXLogError(kLog, "Infostore Empty in deleteDashboardByCUID", "");
    return false;
  }
  const zq_utf8string cuid(dashboardCUID);
  PXLogInformation(kLog, "deleteDashboardByCUID : ", "Dashboard CUID - %s ", cuid.c_str());
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (FAILED(infoStore->Query(CComBSTR(DashboardQuery(cuid).c_str()), &found)) || found == nullptr ||
      FAILED(found->get_Count(&count))) {
    return FailOnCopy(err);
  }
  if (count == 0) return false;
  // Only a dashboard itself (level 1) is deleted this way, never one of its
  // menus named by mistake.
  {
    CComPtr<ISInfoObject> first;
    zq_utf8string firstCuid;
    CComVariant level;
    if (!Item(found, 1, first) || FAILED(dashboards::ObjectCuid(first, firstCuid)) ||
        FAILED(first->GetPropertyValue(CComBSTR(WP_SI_DASHBOARD_LEVEL), &level)) ||
        FAILED(level.ChangeType(VT_I4))) {
      return FailOnCopy(err);
    }
    if (firstCuid != cuid || level.lVal != 1) {
      PXLogError(kLog, "deleteDashboardByCUID : not a dashboard ", "Dashboard CUID - %s ", cuid.c_str());
      return false;
    }
  }
  if (FAILED(found->Remove(CComVariant(static_cast<int32_t>(1))))) return FailOnCopy(err);
  // Unlike the steps above, this failure appends the SDK error to the caller's own err.
  if (FAILED(infoStore->Commit(found))) {
    logSDKError(err);
    return false;
  }
  PXLogInformation(kLog, "deleteDashboardByCUID Complete : ", "Dashboard CUID - %s ", cuid.c_str());
  return true;
}
