// CCorporateDashboardHelper: the page objects behind menu entries: creation,
// new titles, property updates and layouts, and the folder a new dashboard
// goes to.
#include <memory>
#include <mutex>
#include <string>

#include "dashboards/dashboard_support.h"
#include "rendohelper/property_names.h"
#include "sdk/com/schedule_interfaces.h"
#include "dashboards/dashboard_manager.h"
#include "dashboards/dashboard_menu.h"
#include "tessaran/nxsession.h"

using dashboards::kLog;
using dashboards::SetProperty;

namespace {

bool FailOwn() {
  zq_utf8string text;
  logSDKError(text);
  return false;
}

// Hands the caller's err to logSDKError and yields false, so failures reach the caller through
// err.
bool Fail(zq_utf8string& err) {
  logSDKError(err);
  return false;
}

// Has no TOP clause; callers read only the first result through QueryFirst.
std::string ByIdQuery(int32_t id) {
  return "select static from CI_INFOOBJECTS where SI_ID = " + std::to_string(id) +
         " AND SI_PROGID = 'LumoraEnterprise.LQDashboardPage'";
}

// item := the first object of the query; Found, NotFound or Failed.
enum class First { Found, NotFound, Failed };
// A null store counts as Failed. Only item 1 is fetched; further matches are ignored.
First QueryFirst(ISInfoStore* store, const std::string& query, CComPtr<ISInfoObjects>& found,
                 CComPtr<ISInfoObject>& item) {
  LONG count = 0;
  if (store == nullptr || FAILED(store->Query(CComBSTR(query.c_str()), &found)) || found == nullptr ||
      FAILED(found->get_Count(&count))) {
    return First::Failed;
  }
  if (count == 0) return First::NotFound;
  if (FAILED(found->get_Item(CComVariant(static_cast<int32_t>(1)), &item)) || item == nullptr) return First::Failed;
  return First::Found;
}

// This function-local static is shared by every helper in the process. The mutex guards the folder
// map and is held for all of getDashboardFolderId, including its repository query.
std::mutex& FolderMonitor() {
  static std::mutex monitor;
  return monitor;
}

std::map<zq_utf8string, int32_t>& FolderMap() {
  static std::map<zq_utf8string, int32_t> folders;
  return folders;
}

}  // namespace

// Finds the first "$MSG_" and the next '$' after it; the text between the two dollars is the
// resource key. For example, "x$MSG_HOME$y" gives start 1, end 10 and key "MSG_HOME". Returns
// false with text untouched when there is no manager, no marker, no closing dollar or no such
// resource.
bool resolveMessageName(CCorporateDashboardHelperMgr* manager, const zq_utf8string& name, zq_utf8string& text) {
  if (manager == nullptr) return false;
  const std::size_t start = name.find("$MSG_");
  if (start == zq_utf8string::npos) return false;
  const std::size_t end = name.find('$', start + 4);
  if (end == zq_utf8string::npos) return false;
  return manager->resourceText(name.substr(start + 1, end - start - 1), text);
}

// Walks up from node, writing each ancestor except the root as one folder level, nearest first.
// For a page under P under Q under the root, level 1 is P and level 2 is Q. Q's parent has no
// parent, so the walk stops there. A node whose parent is the root, or that has no parent, writes
// nothing.
HRESULT CCorporateDashboardHelper::writeFolderPath(CDashboardMenuNode* node, ISProperties* bag, int32_t level) {
  CDashboardMenuNode* above = node->parent;
  if (above == nullptr || above->parent == nullptr) return S_OK;
  const std::string suffix = std::to_string(level);
  // The count is set to the current level before that level's entries are written, so it ends
  // equal to the deepest level reached.
  HRESULT hr = SetProperty(bag, WP_SI_NUM_FOLDERS_W, CComVariant(level));
  if (FAILED(hr)) return hr;
  zq_utf8string folderName = above->name;
  zq_utf8string resolved;
  // Folder names given as $MSG_ keys are stored as their resource text.
  if (resolveMessageName(manager, above->name, resolved)) folderName = resolved;
  if (FAILED(SetProperty(bag, CComBSTR(("SI_FOLDER_NAME" + suffix).c_str()), CComVariant(folderName.c_str()))) ||
      FAILED(SetProperty(bag, CComBSTR(("SI_FOLDER_ID" + suffix).c_str()), CComVariant(above->objectId))) ||
      FAILED(SetProperty(bag, CComBSTR(("SI_FOLDER_OBTYPE" + suffix).c_str()), CComVariant(int32_t{1})))) {
    // The path is informative: the object is created without the rest of it.
    FailOwn();
    return S_OK;
  }
  return writeFolderPath(above, bag, level + 1);
}

// A nonzero number in node->domain is used as the folder id directly. Otherwise the domain is a
// folder title looked up in the shared map, and an empty domain takes the first folder in map
// order, the smallest title. On a miss the map is reloaded from the repository once and the
// look-up retried; false if it still misses.
bool CCorporateDashboardHelper::getDashboardFolderId(CDashboardMenuNode* node, int32_t* folderId) {
  std::lock_guard<std::mutex> hold(FolderMonitor());
  const zq_utf8string& key = node->domain;
  if (!key.empty()) {
    // atol gives 0 for text that is not a number, so a title and "0" both go to the look-up by
    // name.
    const long number = std::atol(key.c_str());
    if (number != 0) {
      *folderId = static_cast<int32_t>(number);
      return true;
    }
  }
  auto& folders = FolderMap();
  auto lookup = [&]() {
    if (key.empty()) {
      if (folders.empty()) return false;
      *folderId = folders.begin()->second;
      return true;
    }
    auto it = folders.find(key);
    if (it == folders.end()) return false;
    *folderId = it->second;
    return true;
  };
  if (lookup()) return true;
  // The map is cleared before the query, so a failed reload leaves it empty and the next call
  // queries again.
  folders.clear();
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (infoStore == nullptr ||
      FAILED(infoStore->Query(CComBSTR("select TOP 1000000 SI_ID, SI_NAME from CI_INFOOBJECTS where SI_PROGID = "
                                       "'LumoraEnterprise.Folder' AND SI_PARENTID = 23"),
                              &found)) ||
      found == nullptr || FAILED(found->get_Count(&count))) {
    return FailOwn();
  }
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    int32_t id = 0;
    CComBSTR title;
    if (FAILED(found->get_Item(CComVariant(static_cast<int32_t>(i)), &item)) || item == nullptr ||
        FAILED(dashboards::ObjectId(item, id)) || FAILED(item->get_Title(&title))) {
      return FailOwn();
    }
    // Duplicate titles keep the first id read.
    folders.emplace(dashboards::Utf8(title), id);
  }
  return lookup();
}

// Builds one new page object in a fresh collection, sets its title, properties, parent, path,
// identity and content, and commits it once. Any failure before Commit stores nothing. On success,
// objectId and cuid are read back from the committed object, the object is added to the cache and
// the parent is marked changed.
bool CCorporateDashboardHelper::createNodeObject(CDashboardMenuNode* node, int32_t* objectId, zq_utf8string* cuid,
                                                 zq_utf8string& err) {
  if (infoStore == nullptr) return false;
  CComPtr<ISInfoObjects> collection;
  CComPtr<ISPluginMgr> plugins;
  CComPtr<ISPluginInfo> plugin;
  CComPtr<ISInfoObject> object;
  CComPtr<ISProperties> bag;
  if (FAILED(infoStore->NewInfoObjectCollection(&collection)) || collection == nullptr ||
      FAILED(infoStore->get_PluginMgr(&plugins)) || plugins == nullptr ||
      FAILED(plugins->get_PluginInfo(CComVariant(dashboards::kPageKind), &plugin)) || plugin == nullptr ||
      FAILED(collection->Add(plugin, &object)) || object == nullptr || FAILED(object->get_Properties(&bag)) ||
      bag == nullptr) {
    return Fail(err);
  }
  zq_utf8string title = node->name;
  zq_utf8string resolved;
  // For a $MSG_ name, the resolved text becomes the title and the raw name is kept in
  // SI_ALIASNAME.
  const bool isMessage = resolveMessageName(manager, node->name, resolved);
  if (isMessage) title = resolved;
  if (FAILED(object->put_Title(dashboards::Wide(title)))) return Fail(err);
  if (isMessage && FAILED(SetProperty(bag, u"SI_ALIASNAME", CComVariant(node->name.c_str())))) return Fail(err);

  if (FAILED(SetProperty(bag, WP_SI_DASHBOARD_LINKTYPE_W, CComVariant(node->linkType.c_str())))) return Fail(err);
  // Optional properties are written only when they are non-empty.
  if (!node->style.empty() && FAILED(SetProperty(bag, WP_SI_DASHBOARD_STYLE_W, CComVariant(node->style.c_str())))) {
    return Fail(err);
  }
  if (!node->defaultPage.empty() &&
      FAILED(SetProperty(bag, WP_SI_DASHBOARD_DEFAULTPAGE_W, CComVariant(node->defaultPage.c_str())))) {
    return Fail(err);
  }
  if (!node->helpId.empty() && FAILED(SetProperty(bag, WP_SI_DASHBOARD_HELPID_W, CComVariant(node->helpId.c_str())))) {
    return Fail(err);
  }
  if (FAILED(SetProperty(bag, u"SI_DASHBOARD_SELECTED", CComVariant(node->selected))) ||
      FAILED(SetProperty(bag, u"SI_DASHBOARD_EXPANDED", CComVariant(node->expanded)))) {
    return Fail(err);
  }

  // With no parent id, the folder comes from getDashboardFolderId and the id is written back to
  // the node. A failed folder look-up returns false without adding to err.
  if (node->parentId != 0) {
    if (FAILED(object->put_ParentID(node->parentId))) return Fail(err);
  } else {
    int32_t folder = 0;
    if (!getDashboardFolderId(node, &folder)) return false;
    if (FAILED(object->put_ParentID(folder))) return Fail(err);
    node->parentId = folder;
  }
  if (FAILED(object->put_Description(dashboards::Wide(node->description)))) return Fail(err);

  CComPtr<ISProperty> pathProperty;
  CComPtr<ISProperties> path;
  // The path starts with 0 folders; writeFolderPath raises the count level by level.
  if (FAILED(bag->Add(CComBSTR(WP_SI_PATH), CComVariant(""), dashboards::kBagFlag, &pathProperty)) ||
      pathProperty == nullptr || FAILED(pathProperty->get_Properties(&path)) || path == nullptr ||
      FAILED(SetProperty(path, WP_SI_NUM_FOLDERS_W, CComVariant(int32_t{0})))) {
    return Fail(err);
  }
  if (FAILED(writeFolderPath(node, path, 1))) return Fail(err);

  // A GUID-shaped URL is set as the object's CUID, GUID and RUID, so the page takes that identity.
  // Any other URL is stored in the dashboard URL property.
  if (dashboards::IsGuidText(node->url)) {
    for (const char16_t* identity : {u"SI_CUID", u"SI_GUID", u"SI_RUID"}) {
      CComPtr<ISProperty> property;
      if (FAILED(bag->get_Item(CComVariant(identity), &property)) || property == nullptr ||
          FAILED(property->put_Value(CComVariant(node->url.c_str())))) {
        return Fail(err);
      }
    }
  } else if (FAILED(SetProperty(bag, WP_SI_DASHBOARD_URL_W, CComVariant(node->url.c_str())))) {
    return Fail(err);
  }

  CComPtr<ISDashboardPage> page;
  if (FAILED(object->QueryInterface(ISDashboardPage::iid, reinterpret_cast<void**>(&page))) || page == nullptr ||
      FAILED(page->put_PageFlag(1))) {
    return Fail(err);
  }
  bool copied = false;
  zq_utf8string source;
  // A URL registered by registerPageCopy gets the source page's content. The source key is passed
  // with ".xml" appended as a page name. A cached source without readable content gives the
  // default layout.
  if (manager != nullptr && manager->findPageCopySource(node->url, source)) {
    zq_utf8string content;
    if (!manager->getDashboardPageContent(nullptr, source + ".xml", content)) {
      // The page the copy was made from is gone: the copy would be an empty
      // page in its place, so the entry is not created.
      err += ". Page copy source not found : " + source;
      PXLogError(kLog, "Page copy source not found : ", " %s, %s ", source.c_str(), node->url.c_str());
      return false;
    }
    if (FAILED(page->put_Content(dashboards::Wide(content)))) return Fail(err);
    copied = true;
  }
  if (FAILED(SetProperty(bag, WP_SI_DASHBOARD_ORDERING_W, CComVariant(node->ordering)))) return Fail(err);
  // From here on the object exists in the repository; later failures return false but do not
  // remove it.
  if (FAILED(infoStore->Commit(collection))) return Fail(err);

  if (!node->categories.empty()) {
    // Categories are set through a new session opened with logonToken. A failed category look-up
    // is skipped. A failed assignment returns false before the copy registration and cache are
    // touched.
    auto categorySession = std::make_unique<NXSession>(logonToken.c_str(), true);
    CComPtr<ISInfoObjects> categoryList;
    zq_utf8string categoryErr;
    if (categorySession->_getCategoryByIDList(node->categories, &categoryList, categoryErr) &&
        !categorySession->_addDocumentToCategories(RepoTypeCorporate, categoryList, object, categoryErr)) {
      return false;
    }
  }
  // The copy is forgotten only after the commit, so a copy whose save failed earlier stays
  // registered.
  if (copied) manager->forgetPageCopy(node->url);

  if (FAILED(dashboards::ObjectId(object, *objectId)) || FAILED(dashboards::ObjectCuid(object, *cuid))) {
    return Fail(err);
  }
  if (manager != nullptr) manager->cacheInsert(*cuid, object);
  if (node->parent != nullptr) node->parent->childrenChanged = true;
  return true;
}

// Sets the title to node->name as given, without $MSG_ resolution, and commits. NotFound returns
// false without logging.
bool CCorporateDashboardHelper::renameNodeObject(CDashboardMenuNode* node, zq_utf8string& err) {
  CComPtr<ISInfoObjects> found;
  CComPtr<ISInfoObject> object;
  const First first = QueryFirst(infoStore, ByIdQuery(node->objectId), found, object);
  if (first == First::Failed) return Fail(err);
  if (first == First::NotFound) return false;
  zq_utf8string cuid;
  if (FAILED(object->put_Title(dashboards::Wide(node->name))) || FAILED(infoStore->Commit(found)) ||
      FAILED(dashboards::ObjectCuid(object, cuid))) {
    return Fail(err);
  }
  // The cache is keyed by the object's own CUID, which a link entry's URL is not.
  if (manager != nullptr) manager->refreshCacheEntry(cuid, object);
  // node->cuid follows the object's CUID as read after the commit.
  node->cuid = cuid;
  return true;
}

// An empty default page or help id removes the property, while style is written even when empty.
// One commit covers all of them, then the cached entry is refreshed.
bool CCorporateDashboardHelper::updateNodeProperties(CDashboardMenuNode* node) {
  CComPtr<ISInfoObjects> found;
  CComPtr<ISInfoObject> object;
  const First first = QueryFirst(infoStore, ByIdQuery(node->objectId), found, object);
  if (first == First::Failed) return FailOwn();
  if (first == First::NotFound) return false;
  CComPtr<ISProperties> bag;
  if (FAILED(object->get_Properties(&bag)) || bag == nullptr) return FailOwn();
  auto setOrRemove = [&](const OLECHAR* name, const zq_utf8string& value) {
    return value.empty() ? dashboards::RemoveProperty(bag, name) : SetProperty(bag, name, CComVariant(value.c_str()));
  };
  zq_utf8string cuid;
  if (FAILED(setOrRemove(WP_SI_DASHBOARD_DEFAULTPAGE_W, node->defaultPage)) ||
      FAILED(setOrRemove(WP_SI_DASHBOARD_HELPID_W, node->helpId)) ||
      FAILED(SetProperty(bag, u"SI_DASHBOARD_EXPANDED", CComVariant(node->expanded))) ||
      FAILED(SetProperty(bag, u"SI_DASHBOARD_SELECTED", CComVariant(node->selected))) ||
      FAILED(SetProperty(bag, CComBSTR(WP_SI_DASHBOARD_STYLE), CComVariant(node->style.c_str()))) ||
      FAILED(infoStore->Commit(found)) || FAILED(dashboards::ObjectCuid(object, cuid))) {
    return FailOwn();
  }
  if (manager != nullptr) manager->refreshCacheEntry(cuid, object);
  node->cuid = cuid;
  return true;
}

// Only pages already in the cache are written. The layout goes into SI_DATA and the dashboard URL
// property is removed in the same commit. The cache entry is then replaced with the committed
// object.
bool CCorporateDashboardHelper::savePageLayout(const zq_utf8string& pageName, const zq_utf8string& layout) {
  zq_utf8string cuid;
  if (!dashboards::PageKey(pageName, cuid)) return false;
  if (manager == nullptr || !manager->isPageCached(pageName)) return false;
  CComPtr<ISInfoObjects> found;
  CComPtr<ISInfoObject> object;
  const std::string query = "select static from CI_INFOOBJECTS where SI_CUID = " + dashboards::Quoted(cuid).str() +
                            " AND SI_PROGID = 'LumoraEnterprise.LQDashboardPage'";
  const First first = QueryFirst(infoStore, query, found, object);
  if (first == First::Failed) return FailOwn();
  if (first == First::NotFound) return false;
  CComPtr<ISProperties> bag;
  if (FAILED(object->get_Properties(&bag)) || bag == nullptr ||
      FAILED(SetProperty(bag, u"SI_DATA", CComVariant(layout.c_str()))) ||
      FAILED(dashboards::RemoveProperty(bag, WP_SI_DASHBOARD_URL_W)) || FAILED(infoStore->Commit(found))) {
    return FailOwn();
  }
  manager->refreshCacheEntry(cuid, object);
  return true;
}
