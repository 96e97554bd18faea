// CCorporateDashboardHelper: binding to a session, the tree of page objects,
// the edit right of a page, the cached menu text and the structure comparison.
#include <set>
#include <utility>

#include "dashboards/dashboard_support.h"
#include "rendohelper/property_names.h"
#include "dashboards/dashboard_manager.h"
#include "dashboards/dashboard_menu.h"
#include "tessaran/nxsession.h"

using dashboards::kLog;
using dashboards::Read;

// root starts as an empty node, so tree() and constructXMLMenu have a node to read before
// buildTree has run.
CCorporateDashboardHelper::CCorporateDashboardHelper() : root(std::make_unique<CDashboardMenuNode>()) {}

CCorporateDashboardHelper::~CCorporateDashboardHelper() = default;

// The previous bindings are dropped first, so a null session leaves none of them.
// enterpriseSession is set only when GetEnterpriseSession succeeds; the info store and token are
// taken either way.
void CCorporateDashboardHelper::attachSession(CCorporateDashboardHelperMgr* mgr, NXSession* bound) {
  manager = mgr;
  session = bound;
  enterpriseSession.Release();
  infoStore.Release();
  logonToken.clear();
  if (bound == nullptr) return;
  CComPtr<ISEnterpriseSession> enterprise;
  if (bound->GetEnterpriseSession(&enterprise)) enterpriseSession = enterprise;
  infoStore = bound->GetInfoStore();
  logonToken = bound->GetToken();
}

// A page counts as editable unless the edit right is answered 2 or -1. With no rights service the
// page stays editable and S_OK is returned; a failed id read or query returns its code and leaves
// editable true.
HRESULT CCorporateDashboardHelper::canEditPage(int32_t userId, ISInfoObject* object, bool& editable) {
  editable = true;
  CComPtr<ISRightsAdmin> rights;
  if (enterpriseSession == nullptr || FAILED(enterpriseSession->get_RightsAdmin(&rights)) || rights == nullptr) {
    return S_OK;
  }
  int32_t id = 0;
  HRESULT hr = dashboards::ObjectId(object, id);
  if (FAILED(hr)) return hr;
  LONG answer = dashboards::kNoRightAnswer;
  hr = rights->QueryRight(dashboards::kEditRight, dashboards::Wide(dashboards::RightsId(userId)),
                          dashboards::Wide(dashboards::RightsId(id)), CComBSTR(dashboards::kPageKind),
                          dashboards::kRightMode, &answer);
  if (FAILED(hr)) return hr;
  if (answer == 2 || answer == -1) editable = false;
  return hr;
}

namespace {

#ifndef TESSARAN_LINE32
// Reads the multilingual names of a page: entry name -> text, the first text
// of a name kept, entries that cannot be read skipped.
bool ReadLocalizedNames(ISProperties* bag, std::map<zq_utf8string, zq_utf8string>& names) {
  CComPtr<ISProperty> property;
  // A page with no multilingual property has nothing to read and passes; one whose property has no
  // readable entry list or count fails the page.
  if (FAILED(bag->get_Item(CComVariant(WP_SI_ML_NAME_W), &property)) || property == nullptr) return true;
  CComPtr<ISProperties> entries;
  if (FAILED(property->get_Properties(&entries)) || entries == nullptr) return false;
  LONG count = 0;
  if (FAILED(entries->get_Count(&count))) return false;
  // Entries are indexed from 1 to count.
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISProperty> entry;
    if (FAILED(entries->get_Item(CComVariant(static_cast<int32_t>(i)), &entry)) || entry == nullptr) continue;
    CComBSTR name;
    CComVariant value;
    if (FAILED(entry->get_Name(&name)) || FAILED(entry->get_Value(&value)) || FAILED(value.ChangeType(VT_BSTR))) {
      continue;
    }
    names.emplace(dashboards::Utf8(name), dashboards::Utf8(value.bstrVal));
  }
  return true;
}
#endif

// Read::Absent counts as readable: only a failed read fails the page.
bool Readable(Read r) { return r != Read::Failed; }

}  // namespace

// level is ignored. Every page must give its id, CUID, parent id, title, property bag and a
// present link type; the other properties may be absent. Any failure ends the build with false and
// leaves the previous root in place.
bool CCorporateDashboardHelper::buildTree(const DashboardPageList& pages, int32_t /*level*/) {
  CComPtr<ISUserInfo> userInfo;
  if (enterpriseSession == nullptr || FAILED(enterpriseSession->get_UserInfo(&userInfo)) || userInfo == nullptr) {
    zq_utf8string text("Failed to get UserInfo from Enterprise Session");
    logSDKError(text);
    return false;
  }
  LONG userId = 0;
  if (FAILED(userInfo->get_UserID(&userId))) {
    zq_utf8string text("Failed to get User ID from UserInfo in CCorporateDashboardHelper::buildTree");
    logSDKError(text);
    return false;
  }

  std::vector<std::unique_ptr<CDashboardMenuNode>> made;
  made.reserve(pages.size());
  for (const CComPtr<ISInfoObject>& object : pages) {
    auto node = std::make_unique<CDashboardMenuNode>();
    LONG id = 0;
    LONG parentId = 0;
    CComBSTR cuid;
    CComBSTR title;
    CComPtr<ISProperties> bag;
    bool ok = object != nullptr && SUCCEEDED(object->get_ID(&id)) && SUCCEEDED(object->get_CUID(&cuid)) &&
              SUCCEEDED(object->get_ParentID(&parentId)) && SUCCEEDED(object->get_Title(&title)) &&
              SUCCEEDED(object->get_Properties(&bag)) && bag != nullptr;
    if (ok) {
      node->objectId = id;
      node->cuid = dashboards::Utf8(cuid);
      node->parentId = parentId;
      node->name = dashboards::Utf8(title);
      node->mergeMark = -1;
      ok = dashboards::ReadText(bag, WP_SI_DASHBOARD_LINKTYPE_W, node->linkType) == Read::Present;
    }
    if (ok) {
      const Read url = dashboards::ReadText(bag, WP_SI_DASHBOARD_URL_W, node->url);
      // A page with no URL property uses its CUID as its URL.
      if (url == Read::Absent) node->url = node->cuid;
      ok = Readable(url) && Readable(dashboards::ReadText(bag, u"SI_ALIASNAME", node->name)) &&
           Readable(dashboards::ReadText(bag, WP_SI_DASHBOARD_STYLE_W, node->style)) &&
           Readable(dashboards::ReadInt(bag, WP_SI_DASHBOARD_ORDERING_W, node->ordering)) &&
           Readable(dashboards::ReadText(bag, WP_SI_DASHBOARD_DEFAULTPAGE_W, node->defaultPage)) &&
           Readable(dashboards::ReadText(bag, WP_SI_DASHBOARD_HELPID_W, node->helpId)) &&
           Readable(dashboards::ReadBool(bag, u"SI_DASHBOARD_SELECTED", node->selected)) &&
           Readable(dashboards::ReadInt(bag, u"SI_DASHBOARD_EXPANDED", node->expanded));
    }
#ifndef TESSARAN_LINE32
    if (ok) ok = ReadLocalizedNames(bag, node->localizedNames);
#endif
    // The edit right is asked with the user id read above, not the session's.
    if (ok) ok = SUCCEEDED(canEditPage(userId, object, node->editable));
    if (!ok) {
      zq_utf8string text;
      logSDKError(text);
      return false;  // the nodes made so far go with `made`
    }
    made.push_back(std::move(node));
  }

  // Who adopts whom, in the order the pairs are visited; a node is adopted
  // once. Nodes reached from no top-level entry (a loop of parents) are dropped.
  const std::size_t n = made.size();
  // Each pair i<j is tested once: j as child of i first, else i as child of j. Example: A (id 1,
  // parent 0) then B (id 2, parent 1); at i=0, j=1 B's parent is 1, so adopted[0] gets B's index
  // 1.
  std::vector<std::vector<std::size_t>> adopted(n);
  std::vector<bool> taken(n, false);
  std::set<int32_t> ids;
  for (const auto& node : made) ids.insert(node->objectId);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (made[j]->parentId == made[i]->objectId) {
        // With duplicate object ids, a node goes to the first candidate parent found in pair
        // order.
        if (!taken[j]) {
          taken[j] = true;
          adopted[i].push_back(j);
        }
      } else if (made[j]->objectId == made[i]->parentId) {
        if (!taken[i]) {
          taken[i] = true;
          adopted[j].push_back(i);
        }
      }
    }
  }
  auto fresh = std::make_unique<CDashboardMenuNode>();
  std::vector<std::pair<CDashboardMenuNode*, std::size_t>> pending;
  for (std::size_t i = 0; i < n; ++i) {
    // A page is top level when its parent id matches none of the fetched pages, whether that is 0
    // or a page the user may not see.
    if (ids.count(made[i]->parentId) == 0) pending.emplace_back(fresh.get(), i);
  }
  // pending grows while it is walked, so it is indexed rather than iterated. The raw pointer is
  // taken before the move empties made[index], and taken guarantees each node is queued at most
  // once.
  for (std::size_t k = 0; k < pending.size(); ++k) {
    auto [parentNode, index] = pending[k];
    CDashboardMenuNode* child = made[index].get();
    parentNode->addChild(std::move(made[index]));
    for (std::size_t c : adopted[index]) pending.emplace_back(child, c);
  }
  // Children were attached per parent in adoption order: breadth first keeps
  // each parent's list in the order its adoptions were found.

  for (auto& application : fresh->children) {
    for (auto& menu : application->children) menu->sortChildren();
    application->sortChildren();
  }
  fresh->sortChildren();
  fresh->objectId = 0;
  // The previous tree is destroyed only here, after a complete build.
  root = std::move(fresh);
  return true;
}

// Once built, later calls return the cached text and ignore pages. A failed build leaves menuBuilt
// false, so the next call builds again; 94 goes to buildTree's ignored level.
bool CCorporateDashboardHelper::getMenuXML(const DashboardPageList& pages, zq_utf8string& out) {
  if (menuBuilt) {
    out = cachedMenuXML;
    return true;
  }
  if (!buildTree(pages, 94) || !constructXMLMenu(out)) return false;
  cachedMenuXML = out;
  menuBuilt = true;
  return true;
}

namespace {

// Null slots are skipped so positions match across both trees by real entries only.
std::vector<const CDashboardMenuNode*> Entries(const CDashboardMenuNode& node) {
  std::vector<const CDashboardMenuNode*> out;
  for (const auto& child : node.children) {
    if (child) out.push_back(child.get());
  }
  return out;
}

// Both values are always logged as information; on a mismatch both are logged again as errors.
bool SameEntry(const CDashboardMenuNode& a, const CDashboardMenuNode& b, const char* nameCaption,
               const char* urlCaption, const char* nameMismatch, const char* urlMismatch) {
  PXLogInformation(kLog, nameCaption, " %s, %s", a.name.c_str(), b.name.c_str());
  PXLogInformation(kLog, urlCaption, " %s, %s", a.url.c_str(), b.url.c_str());
  if (a.name == b.name && a.url == b.url) return true;
  PXLogError(kLog, nameMismatch, " %s, %s", a.name.c_str(), b.name.c_str());
  PXLogError(kLog, urlMismatch, " %s, %s", a.url.c_str(), b.url.c_str());
  return false;
}

}  // namespace

// Only the first application is compared down to its submenus; any other applications are matched
// only by count. Only names and URLs are compared, not ordering, style or flags.
bool CCorporateDashboardHelper::compareMenuTree(const CDashboardMenuNode& a, const CDashboardMenuNode& b) {
  const auto appsA = Entries(a);
  const auto appsB = Entries(b);
  if (appsA.size() != appsB.size()) {
    PXLogError(kLog, "Total Number of Nodes Not matching", " %d, %d ", static_cast<int>(appsA.size()),
               static_cast<int>(appsB.size()));
    return false;
  }
  if (!appsA.empty()) {
    // The counts are equal here, so appsB[0] exists whenever appsA[0] does.
    if (!SameEntry(*appsA[0], *appsB[0], "App Name : ", "App URL : ", "App Name Not matching",
                   "App URL Not matching")) {
      return false;
    }
    const auto menusA = Entries(*appsA[0]);
    const auto menusB = Entries(*appsB[0]);
    if (menusA.size() != menusB.size()) {
      PXLogError(kLog, "Number of Menus Not matching", " %d, %d ", static_cast<int>(menusA.size()),
                 static_cast<int>(menusB.size()));
      return false;
    }
    for (std::size_t m = 0; m < menusA.size(); ++m) {
      if (!SameEntry(*menusA[m], *menusB[m], "Menu Name : ", "Menu URL : ", "Menu Name Not matching",
                     "Menu URL Not matching")) {
        return false;
      }
      const auto subA = Entries(*menusA[m]);
      const auto subB = Entries(*menusB[m]);
      if (subA.size() != subB.size()) {
        PXLogError(kLog, "Number of Sub Menus Not matching", " %d, %d", static_cast<int>(subA.size()),
                   static_cast<int>(subB.size()));
        return false;
      }
      for (std::size_t s = 0; s < subA.size(); ++s) {
        if (!SameEntry(*subA[s], *subB[s], "Sub Menu Name : ", "Sub Menu URL : ", "Sub Menu Name Not matching",
                       "Sub Menu URL Not matching")) {
          return false;
        }
      }
    }
  }
  PXLogInformation(kLog, "Dashboard menu strcuture matched", "");
  return true;
}
