// Saving an edited dashboard menu: the merge of the repository tree with the
// client's tree, and the object writes, moves and deletions that follow, for
// one dashboard (save, copy) or the user's whole menu.
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "dashboards/dashboard_support.h"
#include "lqtools/catalogue.h"
#include "lqtools/text.h"
#include "lqtools/xml_text.h"
#include "dashboards/dashboard_manager.h"
#include "dashboards/dashboard_menu.h"
#include "tessaran/nxsession.h"

using dashboards::kLog;

namespace {

// Message numbers of the "toolsmsg" catalogue, looked up through CatalogueText; the duplicate text
// is appended to the "PX3001" code.
constexpr int kMessageDuplicate = 141;
#ifndef TESSARAN_LINE32
// Used only when TESSARAN_LINE32 is undefined; that build writes its PX3002 text directly instead.
constexpr int kMessageStructureChanged = 148;
#endif
// Marker in the copy text that copyDashboard replaces with the escaped copy name; only its first
// occurrence is replaced.
constexpr char kCopyPlaceholder[] = "___COPY___";

// Looks up one catalogue message in the session's locale; with no session the lookup gets an empty
// locale.
zq_utf8string CatalogueText(NXSession* session, int number) {
  zq_utf8string text;
  get_msg_locale("toolsmsg", session != nullptr ? session->GetLocale() : "", number, text);
  return text;
}

// The repository lock of one dashboard being saved, given back by release()
// or, on any other way out, when the save's scope ends. A lock that cannot be
// given back keeps the dashboard locked for every other user, so it is never
// passed over in silence.
class HeldDashboardLock {
 public:
  // Holds references, not copies, to the caller's pointers and name, so these must outlive the
  // lock; saveDashboard declares them first, so they are destroyed after it.
  HeldDashboardLock(CCorporateDashboardHelper& worker, CComPtr<ISInfoObjects>& objects,
                    CComPtr<ISInfoObject>& object, const zq_utf8string& dashboardName)
      : worker_(worker), objects_(objects), object_(object), dashboardName_(dashboardName) {}
  HeldDashboardLock(const HeldDashboardLock&) = delete;
  HeldDashboardLock& operator=(const HeldDashboardLock&) = delete;
  // Covers every early return and exception of the save, so no path leaves the dashboard locked
  // unreported.
  ~HeldDashboardLock() { release(); }

  // Gives the lock back now; later calls do nothing.
  void release() noexcept {
    if (!held_) return;
    // Cleared before the unlock call, so an unlock that fails or throws is not tried a second time
    // by the destructor.
    held_ = false;
    try {
      zq_utf8string unlockErr;
      if (!worker_.unlockDashboard(objects_, object_, unlockErr)) {
        PXLogError(kLog, "Error: Unlock Dashboard Failed : ", " %s ", dashboardName_.c_str());
      }
    } catch (const std::exception& e) {
      PXLogError(kLog, "Error: Unlock Dashboard Failed : ", " %s : %s ", dashboardName_.c_str(), e.what());
    } catch (...) {
      PXLogError(kLog, "Error: Unlock Dashboard Failed : ", " %s ", dashboardName_.c_str());
    }
  }

 private:
  CCorporateDashboardHelper& worker_;
  CComPtr<ISInfoObjects>& objects_;
  CComPtr<ISInfoObject>& object_;
  const zq_utf8string& dashboardName_;
  // Starts true: constructing the object means the lock is already held.
  bool held_ = true;
};

// Compares the five display properties only; name and url are the keys MergeTree matches on, so
// they are equal for a matched pair.
bool PropertiesDiffer(const CDashboardMenuNode& a, const CDashboardMenuNode& b) {
  return a.defaultPage != b.defaultPage || a.helpId != b.helpId || a.selected != b.selected ||
         a.expanded != b.expanded || a.style != b.style;
}

}  // namespace

// ---- Merge ----------------------------------------------------------------------

CDashboardMenuNode* CCorporateDashboardHelper::findRenamedChild(std::size_t count,
                                                                const CDashboardMenuNode* repositoryNode,
                                                                CDashboardMenuNode* newParent) {
  // A rename is looked for only while the new parent has exactly `count` children. Its current
  // size grows by each repository-only child moved in earlier in MergeTree's loop. Among those
  // children, the one with the same url and a different name is taken as the renamed entry.
  if (newParent->childCount() != count) return nullptr;
  for (auto& child : newParent->children) {
    if (child && px_strcmp(child->url, repositoryNode->url) == 0 && child->name != repositoryNode->name) {
      return child.get();
    }
  }
  return nullptr;
}

// Walks the repository tree against the client's tree level by level. A child found in both gets
// the repository object's identity, and its subtree is merged. A child found only under a new name
// is marked matched so that it is renamed. A child found only in the repository is moved into the
// new tree, so that saveNodesFindDeleteNodes sees it and can delete it.
void CCorporateDashboardHelper::MergeTree(CDashboardMenuNode* repositoryParent, CDashboardMenuNode* newParent) {
  const std::size_t n = repositoryParent->childCount();
  for (std::size_t i = 0; i < n; ++i) {
    CDashboardMenuNode* r = repositoryParent->children[i].get();
    // Slots can be null, for example where a child was already moved out by the branch at the end
    // of this loop.
    if (r == nullptr) continue;
    CDashboardMenuNode* p = nullptr;
    for (auto& child : newParent->children) {
      // An exact pair of name and url counts as the same entry; the first such child wins.
      if (child && child->name == r->name && child->url == r->url) {
        p = child.get();
        break;
      }
    }
    if (p != nullptr) {
      // The marks are added, so saveNodesFindDeleteNodes sees the combined mark of both trees for
      // this entry.
      p->mergeMark += r->mergeMark;
      p->objectId = r->objectId;
      p->parentId = r->parentId;
      p->cuid = r->cuid;
      // Changed ordering flags the parent, so refreshChangedOrderings refreshes its cached nodes
      // later.
      if (r->ordering != p->ordering) newParent->childrenChanged = true;
      if (PropertiesDiffer(*p, *r)) updateNodeProperties(p);
      MergeTree(r, p);
      continue;
    }
    if (CDashboardMenuNode* q = findRenamedChild(n, r, newParent)) {
      q->matched = true;
      q->objectId = r->objectId;
      q->parentId = r->parentId;
      q->cuid = r->cuid;
      if (PropertiesDiffer(*q, *r)) updateNodeProperties(q);
      MergeTree(r, q);
      continue;
    }
    // Only in the repository: it moves into the new tree, to be deleted there.
    newParent->addChild(std::move(repositoryParent->children[i]));
    newParent->childrenChanged = true;
  }
}

// A mark of 1 means write the object. A matched node is renamed. Otherwise, a page the manager has
// cached under the same url is moved, and anything else is created. A mark of -1 or less queues
// deletion. Every node then loses one more. Trace: a node with mark 1 ends at -1, while a node
// with mark -1 ends at -2, which pruneDeleted later removes.
bool CCorporateDashboardHelper::saveNodesFindDeleteNodes(CDashboardMenuNode* node,
                                                         std::vector<CDashboardMenuNode*>& deleteList,
                                                         std::vector<CDashboardMenuNode*>& movedList,
                                                         zq_utf8string& err) {
  if (node->mergeMark == 1 && node->matched) {
    if (!renameNodeObject(node, err)) return false;
    --node->mergeMark;
  } else if (node->mergeMark == 1) {
    // With no manager there is no cache to consult, so the page is always created.
    CComPtr<ISInfoObject> cached = manager != nullptr ? manager->findCachedPage(node->url) : CComPtr<ISInfoObject>();
    if (cached != nullptr) {
      int32_t id = 0;
      // On a failed id read, logSDKError appends the SDK description to err and logs it.
      if (FAILED(dashboards::ObjectId(cached, id))) {
        logSDKError(err);
        return false;
      }
      node->objectId = id;
      // Moved pages keep their existing object; moveDashboardPage later relinks them.
      movedList.push_back(node);
    } else if (!createNodeObject(node, &node->objectId, &node->cuid, err)) {
      return false;
    }
    --node->mergeMark;
  } else if (node->mergeMark <= -1) {
    // Deletion is only collected here; applyMergedTree performs it after creations and moves.
    deleteList.push_back(node);
  }
  --node->mergeMark;
  for (auto& child : node->children) {
    if (!child) continue;
    // Set after the node's own create or move, so children of a newly created entry point at its
    // new object id.
    child->parentId = node->objectId;
    if (!saveNodesFindDeleteNodes(child.get(), deleteList, movedList, err)) return false;
  }
  return true;
}

// Drops null slots and every child whose mark ended below -1, together with its whole subtree;
// surviving children are pruned recursively.
void CCorporateDashboardHelper::pruneDeleted(CDashboardMenuNode* node) {
  auto& kids = node->children;
  for (std::size_t i = 0; i < kids.size();) {
    if (!kids[i]) {
      kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (kids[i]->mergeMark < -1) {
      kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      pruneDeleted(kids[i].get());
      ++i;
    }
  }
}

// Only three levels are looked at: the root, its children and their children. A childrenChanged
// flag deeper down is not acted on here.
void CCorporateDashboardHelper::refreshChangedOrderings(CDashboardMenuNode* merged) {
  for (auto& application : merged->children) {
    if (!application) continue;
    for (auto& menu : application->children) {
      if (menu && menu->childrenChanged) CCorporateDashboardHelperMgr::refreshCachedNodes(manager, menu.get());
    }
    if (application->childrenChanged) CCorporateDashboardHelperMgr::refreshCachedNodes(manager, application.get());
  }
  if (merged->childrenChanged) CCorporateDashboardHelperMgr::refreshCachedNodes(manager, merged);
}

// On failure, `failure` receives the caption of the step that failed, for the caller to log; err
// carries whatever detail that step wrote.
bool CCorporateDashboardHelper::applyMergedTree(CDashboardMenuNode* merged, zq_utf8string& err,
                                                const char** failure, bool deleteDropped) {
  std::vector<CDashboardMenuNode*> deleteList;
  std::vector<CDashboardMenuNode*> movedList;
  // Creations first, moves next, deletions last: a failure half-way never
  // loses a page that is still wanted.
  if (!saveNodesFindDeleteNodes(merged, deleteList, movedList, err)) {
    *failure = "saveNodesFindDeleteNodes Failed : ";
    return false;
  }
  if (!moveDashboardPage(movedList)) {
    *failure = "moveDashboardPage Failed : ";
    return false;
  }
  // A page found again under its url is both moved and queued for deletion as the old repository
  // entry. Removing the first id match from the deletions keeps the move from being undone.
  for (CDashboardMenuNode* node : movedList) {
    for (auto it = deleteList.begin(); it != deleteList.end(); ++it) {
      if ((*it)->objectId == node->objectId) {
        deleteList.erase(it);
        break;
      }
    }
  }
  // With deleteDropped false the objects stay, but pruneDeleted still removes their nodes from the
  // tree.
  if (!deleteDropped) deleteList.clear();
  if (!deleteTreeNodes(deleteList)) {
    *failure = "deleteTreeNodes Failed : ";
    return false;
  }
  pruneDeleted(merged);
  refreshChangedOrderings(merged);
  return true;
}

// ---- Save ---------------------------------------------------------------------------

bool CCorporateDashboardHelper::saveDashboard(const char* dashboardName, const char* /*newName*/,
                                              const char* dashboardCUID, const char* /*mode*/, zq_utf8string baseXML,
                                              zq_utf8string newXML, zq_utf8string& err) {
  // Order of work: check for a duplicate (one build only), lock, rebuild the stored menu, compare
  // it with the client's base text, merge the new text, and write. Any mismatch stops the save
  // before anything is written.
  err.clear();
  const zq_utf8string name(dashboardName);
  const zq_utf8string failure = "Error saving dashboard : " + name;
#ifdef TESSARAN_LINE32
  {
    zq_utf8string existErr;
    if (isDashboardExist(dashboardName, dashboardCUID, existErr)) {
      err = "PX3001" + CatalogueText(session, kMessageDuplicate);
      PXLogError(kLog, "Error Duplicate Dashboard Found : ", " %s ", err.c_str());
      return false;
    }
  }
#endif
  CComPtr<ISInfoObjects> lockedObjects;
  CComPtr<ISInfoObject> lockedObject;
  if (!lockDashboard(lockedObjects, lockedObject, dashboardCUID, err)) {
    // Nothing to save against: the dashboard is gone or locked by another user.
    if (err.empty()) err = failure;
    PXLogError(kLog, "lockDashboard Failed ", "%s", err.c_str());
    zq_utf8string unlockErr;
    // Unlock is still asked for with whatever lockDashboard left in the two pointers; its result
    // is ignored.
    unlockDashboard(lockedObjects, lockedObject, unlockErr);
    return false;
  }
  // A failed step gives the lock back after its record; the comparison and the
  // success give it back themselves, before their last record.
  HeldDashboardLock lock(*this, lockedObjects, lockedObject, name);
  // Replaces any detail a step wrote into err with the generic failure text, and logs it under the
  // step's caption.
  auto fail = [&](const char* caption) {
    err = failure;
    PXLogError(kLog, caption, "%s", failure.c_str());
    return false;
  };
  try {
    DashboardPageMap objects;
    if (!getAllDashboardObjects(objects, dashboardCUID, err)) return fail("getAllDashboardObjects Failed ");
    DashboardPageList pages;
    for (const auto& [cuid, object] : objects) pages.push_back(object);
    if (!buildTree(pages, 94)) return fail("buildTree Failed ");
    zq_utf8string stored;
    // The menu text rebuilt from the repository objects is what the client's base text must equal.
    if (!constructXMLMenu(stored)) return fail("constructXMLMenu Failed ");
    PXLogInformation(kLog, "Original XML Constructed from CMS : ", "%s", stored.c_str());
    PXLogInformation(kLog, "Original XML Sent By Client : ", "%s", baseXML.c_str());
    {
      auto fromRepository = std::make_unique<CDashboardMenuNode>();
      if (!menuParser.GetMenuTree(stored, *fromRepository)) return fail("GetMenuTree Failed for CMS XML : ");
      PXLogInformation(kLog, "GetMenuTree Complete For CMS XML in saveDashboard ", "");
      auto fromClient = std::make_unique<CDashboardMenuNode>();
      if (!menuParser.GetMenuTree(baseXML, *fromClient)) return fail("GetMenuTree Failed Original XML : ");
      PXLogInformation(kLog, "GetMenuTree Complete For OrigXML in saveDashboard ", "");
      // A difference means the repository changed since the client loaded its base text, so the
      // save stops before any write.
      if (!compareMenuTree(*fromRepository, *fromClient)) {
        // fail logs the generic text first; err is then overwritten with the PX3002 code and
        // message, after the lock is given back.
        fail("compareMenuTree Failed : ");
        lock.release();
#ifdef TESSARAN_LINE32
        err = "PX3002Dashboard structure modified by another user";
#else
        err = "PX3002" + CatalogueText(session, kMessageStructureChanged);
#endif
        PXLogError(kLog, "compareMenuTree Failed : ", "%s", err.c_str());
        return false;
      }
    }
    auto merged = std::make_unique<CDashboardMenuNode>();
    if (!menuParser.GetMenuTree(newXML, *merged)) return fail("GetMenuTree Failed for New XML : ");
    PXLogInformation(kLog, "GetMenuTree Complete For NewXML in saveDashboard ", "");
    // The repository tree is merged into the tree parsed from the client's new text, which then
    // drives every write.
    MergeTree(root.get(), merged.get());
    PXLogInformation(kLog, "MergeTree Complete in saveDashboard ", "");
    const char* step = nullptr;
    if (!applyMergedTree(merged.get(), err, &step, true)) return fail(step);
  } catch (...) {
    err = failure;
    PXLogError(kLog, "Exception in saveDashboadMenu : ", "%s", name.c_str());
    return false;
  }
  // Clears any text earlier steps left in err, so success always returns an empty err.
  err.clear();
  lock.release();
  PXLogInformation(kLog, "Success saveDashboadMenu : ", "%s", name.c_str());
  return true;
}

// Takes no lock and does no base-text comparison; only the copy name is checked for a duplicate
// before merging.
bool CCorporateDashboardHelper::copyDashboard(const char* dashboardName, const char* newName,
                                              const char* dashboardCUID, const char* /*mode*/,
                                              zq_utf8string /*baseXML*/, zq_utf8string newXML, zq_utf8string& err) {
  err.clear();
  const zq_utf8string name(dashboardName);
  const zq_utf8string copyName(newName);
  const zq_utf8string failure = "Error Copying dashboard : " + name;
  auto fail = [&](const char* caption) {
    err = failure;
    PXLogError(kLog, caption, "%s", failure.c_str());
    return false;
  };
  PXLogInformation(kLog, "Calling isDashboardExist with empty str ", "Dashboard Copy - %s ", copyName.c_str());
  // The detail from isDashboardExist is logged first, then replaced by the PX3001 duplicate
  // message.
  if (isDashboardExist(newName, "", err)) {
    PXLogError(kLog, "Error in isDashboardExist/Duplicate Dashboard : ", "%s", err.c_str());
    err = "PX3001" + CatalogueText(session, kMessageDuplicate);
    PXLogError(kLog, "Error Duplicate Dashboard Found : ", " %s ", err.c_str());
    return false;
  }
  PXLogInformation(kLog, "Replacing the copyName in copyDashboard ", "Dashboard Copy - %s ", copyName.c_str());
  const std::size_t at = newXML.find(kCopyPlaceholder);
  // Without the placeholder the text would merge as it stands against the
  // source dashboard and change it instead of copying it.
  if (at == zq_utf8string::npos) return fail("copyDashboard : no copy name in XML ");
  // sizeof minus one is the marker's length without its terminating NUL, so exactly the marker's
  // characters are skipped. The result is wrapped in a MENUBAR element before it is parsed.
  const zq_utf8string wrapped = "<MENUBAR>" + newXML.substr(0, at) + XMLEscaped(copyName) +
                                newXML.substr(at + sizeof(kCopyPlaceholder) - 1) + "</MENUBAR>";
  PXLogInformation(kLog, "copyDashboardMenu : XML with copy name - ", "%s", wrapped.c_str());
  try {
    DashboardPageMap objects;
    if (!getAllDashboardObjects(objects, dashboardCUID, err)) return fail("getAllDashboardObjects Failed ");
    DashboardPageList pages;
    for (const auto& [cuid, object] : objects) pages.push_back(object);
    if (!buildTree(pages, 94)) return fail("buildTree Failed ");
    PXLogInformation(kLog, "InfoObjTree built in copyDashboard ", "");
    auto merged = std::make_unique<CDashboardMenuNode>();
    if (!menuParser.GetMenuTree(wrapped, *merged)) {
      // fail sets err and logs the caption; the full wrapped text is logged as well, to show what
      // failed to parse.
      fail("GetMenuTree Failed  : ");
      PXLogError(kLog, "GetMenuTree Failed for New XML : ", "%s", wrapped.c_str());
      return false;
    }
    PXLogInformation(kLog, "GetMenuTree Complete For NewXML in copyDashboard ", "");
    // Entries that match the source dashboard take over its object ids, so they are written as
    // updates. Entries carrying the copy name have no match and are created.
    MergeTree(root.get(), merged.get());
    PXLogInformation(kLog, "mergeTree Complete in copyDashboard ", "Dashboard CUID - %s ", dashboardCUID);
    // A copy only adds: entries of the source dashboard that the text leaves
    // out are kept, whatever the client sent along.
    const char* step = nullptr;
    if (!applyMergedTree(merged.get(), err, &step, false)) return fail(step);
  } catch (...) {
    return fail("Exception in copyDashboadMenu : ");
  }
  err.clear();
  PXLogInformation(kLog, "Success copyDashboadMenu : ", "%s", name.c_str());
  return true;
}

// Builds the repository tree on demand when menuBuilt is false; the menu text produced by that
// build is discarded. After a successful write, the merged tree becomes root and the text is
// cached, so the next save merges against it.
bool CCorporateDashboardHelper::saveMenuXML(const DashboardPageList& pages, zq_utf8string& xml, zq_utf8string& err) {
  if (!menuBuilt) {
    root->reset();
    zq_utf8string built;
    if (!getMenuXML(pages, built)) return false;
  }
  auto merged = std::make_unique<CDashboardMenuNode>();
  // The caller's xml is left unchanged; on any failure neither root nor cachedMenuXML changes.
  if (!menuParser.GetMenuTree(xml, *merged)) return false;
  MergeTree(root.get(), merged.get());
  const char* step = nullptr;
  if (!applyMergedTree(merged.get(), err, &step, true)) return false;
  cachedMenuXML = xml;
  root = std::move(merged);
  return true;
}

// ---- Manager entry points ---------------------------------------------------------------

bool CCorporateDashboardHelperMgr::saveDashboardMenu(NXSession* session, const unsigned char* dashboardName,
                                                     const unsigned char* newName, const unsigned char* dashboardCUID,
                                                     const unsigned char* mode, zq_utf8string baseXML,
                                                     zq_utf8string newXML, zq_utf8string& err) {
  // A fresh worker is made for each call and bound to this manager and the session.
  CCorporateDashboardHelper worker;
  worker.attachSession(this, session);
  PXLogInformation(kLog, "Entering CCorporateDashboardHelperMgr::saveDashboardMenu()...", "");
  const zq_utf8string name(dashboardName);
  const zq_utf8string copyName(newName);
  const zq_utf8string cuid(dashboardCUID);
  const zq_utf8string how(mode);
  // An empty text deletes the dashboard, but only within a known mode.
  const bool copy = px_strcmp(how, "copy") == 0;
  const bool save = px_strcmp(how, "save") == 0;
  if (!copy && !save) return false;
  // Checked after the mode check, so an empty text deletes the dashboard in either mode.
  if (newXML.empty()) {
    PXLogInformation(kLog, "Calling deleteDashboardByCUID : ", " Cuid : %s", cuid.c_str());
    return worker.deleteDashboardByCUID(cuid.c_str(), err);
  }
  if (copy) {
    PXLogInformation(kLog, "Calling copyDashboard : ", " Dashboard/Copy : %s, %s", name.c_str(), copyName.c_str());
    return worker.copyDashboard(name.c_str(), copyName.c_str(), cuid.c_str(), how.c_str(), std::move(baseXML),
                                std::move(newXML), err);
  }
  PXLogInformation(kLog, "Calling saveDashboard : ", " Dashboard/Cuid : %s, %s", name.c_str(), cuid.c_str());
  return worker.saveDashboard(name.c_str(), copyName.c_str(), cuid.c_str(), how.c_str(), std::move(baseXML),
                              std::move(newXML), err);
}

// Saves the user's whole menu against the pages getVisiblePages returns for the session.
bool CCorporateDashboardHelperMgr::configSaveMenu(NXSession* session, zq_utf8string& xml, zq_utf8string& err) {
  CCorporateDashboardHelper worker;
  worker.attachSession(this, session);
  DashboardPageList pages;
  if (!getVisiblePages(session, pages)) return false;
  return worker.saveMenuXML(pages, xml, err);
}
