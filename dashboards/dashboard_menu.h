// The corporate-dashboard menu: the in-memory menu tree, and the per-request
// worker that reads it from the repository, writes and reads it as MENUBAR
// XML, and writes it back as dashboard page objects.
//
// A dashboard menu has three levels below an invisible root: APPLICATION
// entries (the dashboards), their MENU entries and the MENUs' SUBMENU entries.
// Every entry is one repository object of the kind
// "LumoraEnterprise.LQDashboardPage".
#ifndef TESSARAN_DASHBOARDS_DASHBOARD_MENU_H
#define TESSARAN_DASHBOARDS_DASHBOARD_MENU_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "com/com.h"
#include "lqxmlparser/xml_basis.h"
#include "sdk/com/session_interfaces.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"

class NXSession;
class CCorporateDashboardHelperMgr;

// Dashboard page objects by CUID (UTF-8), one reference per entry.
using DashboardPageMap = std::map<zq_utf8string, CComPtr<ISInfoObject>>;
// Page objects in a chosen order, one reference per entry.
using DashboardPageList = std::vector<CComPtr<ISInfoObject>>;

// One menu entry. A node owns its children; a child slot may be empty after a
// merge moved the child into another tree, and every walk skips such slots.
class CDashboardMenuNode {
 public:
  std::vector<std::unique_ptr<CDashboardMenuNode>> children;
  zq_utf8string name;
  zq_utf8string url;  // a page entry: its object's CUID; a link entry: the address
  zq_utf8string linkType;
  zq_utf8string style;
  zq_utf8string domain;      // read from XML only (APPLICATION): the folder for a new dashboard
  zq_utf8string categories;  // read from XML only (APPLICATION): "|"-separated category ids
  zq_utf8string defaultPage;
  zq_utf8string helpId;
  zq_utf8string description;
  int32_t objectId = 0;
  zq_utf8string cuid;
  int32_t parentId = 0;
  CDashboardMenuNode* parent = nullptr;  // not owned
  bool editable = true;
  int32_t ordering = 0;
  bool childrenChanged = false;
  bool selected = false;
  int32_t expanded = 1;
  // +1 for a node read from XML, -1 for one built from the repository; a merge
  // adds the two when they match.
  int32_t mergeMark = 0;
  bool matched = false;  // matched as a rename (same URL, new name)
  std::map<zq_utf8string, zq_utf8string> localizedNames;

  CDashboardMenuNode() = default;
  ~CDashboardMenuNode() = default;
  CDashboardMenuNode(const CDashboardMenuNode&) = delete;
  CDashboardMenuNode& operator=(const CDashboardMenuNode&) = delete;

  void addChild(std::unique_ptr<CDashboardMenuNode> node);
  std::size_t childCount() const { return children.size(); }
  // objectId, cuid and parentId zeroed, children dropped, localized names
  // cleared; the other fields keep their values.
  void reset();
  // Takes every field of `other`; its children move here (their parent
  // becomes this node) and `other` is left without children.
  void copyFrom(CDashboardMenuNode& other);
  // Orders the children by `ordering`: an insertion sort with gap 3, then 1,
  // moving an element down only past strictly greater neighbours.
  void sortChildren();
};

// The per-request worker: made on the caller's stack, bound to the caller's
// session with attachSession, used by one thread for one call.
class CCorporateDashboardHelper {
 public:
  // The MENUBAR reader.
  class CXMLMenuParser : public XMLBasis {
   public:
    CXMLMenuParser() = default;
    ~CXMLMenuParser() override = default;

    // Parses a MENUBAR text into `out` (an empty node). The nodes read before
    // an error still go to `out`; siblings are renumbered 1, 2, 3... True when
    // the text parsed without error.
    bool GetMenuTree(const zq_utf8string& xml, CDashboardMenuNode& out);

    CDashboardMenuNode parsedRoot;

   protected:
    void createParser() override;
    void startElement(const char* name, const char** attributes) override;
    void endElement(const char* name) override;
    void characterData(const char* text, int len) override;
  };

  CCorporateDashboardHelper();
  virtual ~CCorporateDashboardHelper();
  CCorporateDashboardHelper(const CCorporateDashboardHelper&) = delete;
  CCorporateDashboardHelper& operator=(const CCorporateDashboardHelper&) = delete;

  void attachSession(CCorporateDashboardHelperMgr* manager, NXSession* session);

  // --- Menu tree and MENUBAR XML ------------------------------------------
  // The edit right of one page for the user: a COM result code.
  HRESULT canEditPage(int32_t userId, ISInfoObject* object, bool& editable);
  // The tree of `pages` under the worker's root; the root is left unchanged
  // on failure. `level` is not read.
  bool buildTree(const DashboardPageList& pages, int32_t level);
  bool constructXMLMenu(zq_utf8string& out);
  bool getMenuXML(const DashboardPageList& pages, zq_utf8string& out);
  // Names, URLs and counts of the first APPLICATION of the repository tree `a`
  // against the client's tree `b`.
  bool compareMenuTree(const CDashboardMenuNode& a, const CDashboardMenuNode& b);

  // --- Repository operations on one dashboard -------------------------------
  bool getAllDashboardObjects(DashboardPageMap& objects, const char* dashboardCUID, zq_utf8string& err);
  bool getDashboardXML(zq_utf8string dashboardCUID, zq_utf8string& xml);
  bool lockDashboard(CComPtr<ISInfoObjects>& objects, CComPtr<ISInfoObject>& object, const char* dashboardCUID,
                     zq_utf8string& err);
  // Gives back the lock lockDashboard took; does nothing (false) when no lock
  // is held. Both references are released afterwards.
  bool unlockDashboard(CComPtr<ISInfoObjects>& objects, CComPtr<ISInfoObject>& object, zq_utf8string& err);
  bool isDashboardExist(const char* name, const char* dashboardCUID, zq_utf8string& err);
  bool deleteDashboardByCUID(const char* dashboardCUID, zq_utf8string& err);

  // --- Page object writes --------------------------------------------------
  bool createNodeObject(CDashboardMenuNode* node, int32_t* objectId, zq_utf8string* cuid, zq_utf8string& err);
  bool renameNodeObject(CDashboardMenuNode* node, zq_utf8string& err);
  bool updateNodeProperties(CDashboardMenuNode* node);
  bool moveDashboardPage(const std::vector<CDashboardMenuNode*>& movedList);
  bool deleteTreeNodes(const std::vector<CDashboardMenuNode*>& deleteList);
  bool savePageLayout(const zq_utf8string& pageName, const zq_utf8string& layout);
  bool getDashboardFolderId(CDashboardMenuNode* node, int32_t* folderId);
  HRESULT writeFolderPath(CDashboardMenuNode* node, ISProperties* bag, int32_t level);

  // --- Save and copy ---------------------------------------------------------
  bool saveDashboard(const char* dashboardName, const char* newName, const char* dashboardCUID, const char* mode,
                     zq_utf8string baseXML, zq_utf8string newXML, zq_utf8string& err);
  bool copyDashboard(const char* dashboardName, const char* newName, const char* dashboardCUID, const char* mode,
                     zq_utf8string baseXML, zq_utf8string newXML, zq_utf8string& err);
  bool saveMenuXML(const DashboardPageList& pages, zq_utf8string& xml, zq_utf8string& err);
  void MergeTree(CDashboardMenuNode* repositoryParent, CDashboardMenuNode* newParent);
  CDashboardMenuNode* findRenamedChild(std::size_t count, const CDashboardMenuNode* repositoryNode,
                                       CDashboardMenuNode* newParent);
  bool saveNodesFindDeleteNodes(CDashboardMenuNode* node, std::vector<CDashboardMenuNode*>& deleteList,
                                std::vector<CDashboardMenuNode*>& movedList, zq_utf8string& err);
  void pruneDeleted(CDashboardMenuNode* node);

  const CDashboardMenuNode& tree() const { return *root; }
  CDashboardMenuNode& tree() { return *root; }
  CXMLMenuParser& parser() { return menuParser; }

 private:
  // The pass shared by save, copy and menu save after the merge: object
  // writes, moves, deletions (unless `deleteDropped` is false), pruning and
  // the cache's renumbering. `failure` names the step that failed.
  bool applyMergedTree(CDashboardMenuNode* merged, zq_utf8string& err, const char** failure, bool deleteDropped);
  void refreshChangedOrderings(CDashboardMenuNode* merged);

  CComPtr<ISInfoStore> infoStore;
  CComPtr<ISEnterpriseSession> enterpriseSession;
  std::unique_ptr<CDashboardMenuNode> root;
  CXMLMenuParser menuParser;
  zq_utf8string cachedMenuXML;
  bool menuBuilt = false;
  CCorporateDashboardHelperMgr* manager = nullptr;
  zq_utf8string logonToken;
  NXSession* session = nullptr;
};

// Appends ". Info SDK Error:" and the calling thread's COM error description
// to `text` and writes it as an error record.
void logSDKError(zq_utf8string& text);
// The name of a new dashboard page: a new GUID's text with "." replaced by "A".
bool makeDashboardPageName(zq_utf8string& name);
// The text of a "$MSG_key$" name from the manager's resources.
bool resolveMessageName(CCorporateDashboardHelperMgr* manager, const zq_utf8string& name, zq_utf8string& text);

#endif  // TESSARAN_DASHBOARDS_DASHBOARD_MENU_H
