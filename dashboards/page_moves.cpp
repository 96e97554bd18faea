// CCorporateDashboardHelper: moving page objects to their new places in the
// menu and deleting the entries a save dropped.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "dashboards/dashboard_support.h"
#include "rendohelper/property_names.h"
#include "dashboards/dashboard_manager.h"
#include "dashboards/dashboard_menu.h"

namespace {

// Logs the SDK's last error into a dropped local text and yields false, so callers can write
// return FailOwn().
bool FailOwn() {
  zq_utf8string text;
  logSDKError(text);
  return false;
}

// Rebuilds the folder path bag of an object from scratch.
bool RebuildPath(CCorporateDashboardHelper& worker, CDashboardMenuNode* node, ISProperties* bag) {
  // The old SI_PATH is removed before a new bag of that name is added.
  if (FAILED(bag->Remove(CComVariant(WP_SI_PATH)))) return false;
  CComPtr<ISProperty> pathProperty;
  CComPtr<ISProperties> path;
  if (FAILED(bag->Add(CComBSTR(WP_SI_PATH), CComVariant(""), dashboards::kBagFlag, &pathProperty)) ||
      pathProperty == nullptr || FAILED(pathProperty->get_Properties(&path)) || path == nullptr) {
    return false;
  }
  // A re-added bag may still hold the old entries: clear them, last first.
  LONG count = 0;
  if (FAILED(path->get_Count(&count))) return false;
  // Removing from the highest index down keeps every lower index valid while the loop runs.
  for (LONG i = count; i >= 1; --i) {
    if (FAILED(path->Remove(CComVariant(static_cast<int32_t>(i))))) return false;
  }
  // The folder count starts at 0, so a node with no folders between it and the root ends with an
  // empty path. writeFolderPath raises the count level by level.
  if (FAILED(dashboards::SetProperty(path, WP_SI_NUM_FOLDERS_W, CComVariant(int32_t{0})))) return false;
  return SUCCEEDED(worker.writeFolderPath(node, path, 1));
}

}  // namespace

// An empty list succeeds without a query; a missing store fails. Nodes are matched to objects by
// URL compared with the object's CUID. All edits go into one collection committed once, so a
// failure before Commit stores nothing, though node fields may already be changed.
bool CCorporateDashboardHelper::moveDashboardPage(const std::vector<CDashboardMenuNode*>& movedList) {
  if (movedList.empty()) return true;
  if (infoStore == nullptr) return false;
  std::map<zq_utf8string, CDashboardMenuNode*> movedNodeMap;
  std::string urls;
  for (CDashboardMenuNode* node : movedList) {
    // Each URL is quoted by Quoted and separated by commas to form the IN list of the query.
    if (!urls.empty()) urls += ',';
    urls += dashboards::Quoted(node->url).str();
    if (node->parent != nullptr) node->parent->childrenChanged = true;
    // For duplicate URLs emplace keeps the first node, so later duplicates are never moved.
    movedNodeMap.emplace(node->url, node);
  }
  const std::string query = "select TOP 1000000 static from CI_INFOOBJECTS where SI_CUID IN (" + urls +
                            ") AND SI_PROGID = 'LumoraEnterprise.LQDashboardPage'";
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (FAILED(infoStore->Query(CComBSTR(query.c_str()), &found)) || found == nullptr ||
      FAILED(found->get_Count(&count))) {
    return FailOwn();
  }
  std::vector<std::pair<zq_utf8string, CComPtr<ISInfoObject>>> moved;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    zq_utf8string cuid;
    if (FAILED(found->get_Item(CComVariant(static_cast<int32_t>(i)), &item)) || item == nullptr ||
        FAILED(dashboards::ObjectCuid(item, cuid))) {
      return FailOwn();
    }
    auto it = movedNodeMap.find(cuid);
    // Objects that match no moved node are skipped, not treated as failures.
    if (it == movedNodeMap.end()) continue;
    CDashboardMenuNode* node = it->second;
    CComBSTR title;
    LONG parentId = 0;
    int32_t id = 0;
    CComPtr<ISProperties> bag;
    if (FAILED(item->get_Title(&title)) || FAILED(item->get_ParentID(&parentId)) ||
        FAILED(dashboards::ObjectId(item, id)) || FAILED(item->get_Properties(&bag)) || bag == nullptr) {
      return FailOwn();
    }
    const CComBSTR newTitle = dashboards::Wide(node->name);
    // The title is written only when it differs under a user-locale comparison.
    if (VarBstrCmp(title, newTitle, LOCALE_USER_DEFAULT, 0) != VARCMP_EQ && FAILED(item->put_Title(newTitle))) {
      return FailOwn();
    }
    // A top-level entry carries no parent of its own in the menu: it stays in
    // the folder that holds it.
    if (node->parentId != 0 && node->parentId != parentId && FAILED(item->put_ParentID(node->parentId))) {
      return FailOwn();
    }
    // A node with parent id 0 takes the parent the object already has, so the node and the path
    // written below agree.
    if (node->parentId == 0) node->parentId = parentId;
    node->objectId = id;
    node->cuid = cuid;
    // The path is rebuilt from scratch because the folder chain above the node changes with the
    // move.
    if (!RebuildPath(*this, node, bag)) return FailOwn();
    moved.emplace_back(cuid, item);
  }
  if (FAILED(infoStore->Commit(found))) return FailOwn();
  if (manager != nullptr) {
    // Only entries the cache already holds are refreshed with the committed objects.
    for (const auto& [cuid, object] : moved) manager->refreshCacheEntry(cuid, object);
  }
  return true;
}

bool CCorporateDashboardHelper::deleteTreeNodes(const std::vector<CDashboardMenuNode*>& deleteList) {
  if (deleteList.empty()) return true;
  if (infoStore == nullptr) return false;
  std::set<int32_t> listed;
  // Ids of all listed nodes, used to spot entries that sit below another listed entry. An ancestor
  // with id 0 never counts.
  for (const CDashboardMenuNode* node : deleteList) listed.insert(node->objectId);
  // Deleting an object deletes what lies below it: only the topmost listed
  // entries are sent.
  std::string ids;
  // Example: a folder with id 10 and a page with id 11 under it are both listed. 11 is skipped and
  // only "10" is sent, since deleting 10 takes 11 with it.
  for (const CDashboardMenuNode* node : deleteList) {
    bool underListed = false;
    for (const CDashboardMenuNode* up = node->parent; up != nullptr; up = up->parent) {
      if (listed.count(up->objectId) != 0 && up->objectId != 0) {
        underListed = true;
        break;
      }
    }
    if (underListed) continue;
    if (!ids.empty()) ids += ',';
    ids += std::to_string(node->objectId);
  }
  const std::string query = "select TOP 1000000 SI_ID, SI_CUID from CI_INFOOBJECTS where SI_ID IN (" + ids +
                            ") AND SI_PROGID = 'LumoraEnterprise.LQDashboardPage'";
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (FAILED(infoStore->Query(CComBSTR(query.c_str()), &found)) || found == nullptr ||
      FAILED(found->get_Count(&count))) {
    return FailOwn();
  }
  // Item 1 is always taken because each Remove shifts the rest down, so count removals empty the
  // collection. Commit then applies the deletions.
  for (LONG i = 0; i < count; ++i) {
    CComPtr<ISInfoObject> first;
    if (FAILED(found->get_Item(CComVariant(static_cast<int32_t>(1)), &first)) || first == nullptr ||
        FAILED(found->Remove(CComVariant(static_cast<IDispatch*>(first.p))))) {
      return FailOwn();
    }
  }
  if (FAILED(infoStore->Commit(found))) return FailOwn();
  if (manager != nullptr) {
    // Every listed node's CUID is erased, including nodes below a sent entry. Erasing a key that
    // is not cached does nothing.
    for (const CDashboardMenuNode* node : deleteList) manager->cacheErase(node->cuid);
  }
  return true;
}
