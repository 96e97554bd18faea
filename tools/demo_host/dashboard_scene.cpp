/*
 * Shows the corporate dashboard menus through a manager bound to the supervisor's info store, and
 * does nothing if there is no supervisor session. It reloads the page cache under a write lock,
 * then reads a second user's menu through a token registered for that user, then the signed-on
 * user's. It then finds the page titled "Sales Overview" and edits its menu XML as text: it
 * renames the EMEA entry and inserts a new submenu before the first closing MENU tag. It saves the
 * edit and reads the menu again. A missing page or a failed load stops the scene before the save.
 */
#include "dashboard_scene.h"

#include <cstdio>
#include <string>

#include "lqtools/named_lock.h"
#include "quastelw/swcharstring.h"
#include "dashboards/dashboard_manager.h"
#include "scene_outcome.h"

namespace demo {

namespace {

// The MENUBAR text as an indented list: one entry per line.
void PrintMenu(const char* heading, const zq_utf8string& xml) {
  // The heading is printed even when the XML cannot be read.
  std::printf("%s\n", heading);
  CCorporateDashboardHelper reader;
  CDashboardMenuNode tree;
  if (!reader.parser().GetMenuTree(xml, tree)) {
    std::printf("  (unreadable menu)\n");
    return;
  }
  // Walks three levels: application, menu, and submenu with its link type.
  for (const auto& app : tree.children) {
    std::printf("  %s\n", app->name.c_str());
    for (const auto& menu : app->children) {
      std::printf("    %s\n", menu->name.c_str());
      for (const auto& sub : menu->children) std::printf("      %s (%s)\n", sub->name.c_str(), sub->linkType.c_str());
    }
  }
}

void ReadMenu(CCorporateDashboardHelperMgr& manager, NXSession& session, const char* heading) {
  zq_utf8string xml;
  long status = 0;
  // `status` is filled by the call but not used.
  if (!manager.configReadMenu(&session, xml, status)) {
    demo::Failed("%s: FAILED\n", heading);
    return;
  }
  PrintMenu(heading, xml);
}

// Replaces only the first match. If `from` is absent, the text is returned unchanged.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

void ShowDashboards(NXSession& user, const sdk::RepositoryPtr& repository) {
  // The process's dashboard manager works through the supervisor session.
  NXSession* supervisor = NXSession::GetSupervisorSession();
  if (supervisor == nullptr) return;
  CCorporateDashboardHelperMgr manager;
  manager.setInfoStore(supervisor->GetInfoStore());
  {
    // The lock id is a named lock shared with other users of the cache. It is held for writing
    // only while the cache reloads, and released at the end of the block.
    CISemaphore lock(CCorporateDashboardHelperMgr::kCacheLockId);
    lock.write_lock();
    manager.reloadCache();
  }

  // carol, signed on with a token of her own, is refused one menu.
  const auto carolId = repository->findUserByName("carol");
  // The second user's menu is read only if that user exists in the repository.
  if (carolId) {
    repository->directory().registerToken("demo-cms@carol-dashboards", *carolId);
    NXSession carol("demo-cms@carol-dashboards", false);
    std::printf("\n");
    ReadMenu(manager, carol, "carol's dashboard menu (meant: she may not see the Products menu):");
  }
  std::printf("\n");
  ReadMenu(manager, user, "alice's dashboard menu:");

  // alice edits the Sales dashboard: EMEA becomes Europe, and a new page
  // joins the Regions menu.
  zq_utf8string cuid;
  {
    DashboardPageList pages;
    if (!manager.getVisiblePages(&user, pages)) return;
    // If several pages have this title, the last one listed wins.
    for (const auto& page : pages) {
      CComBSTR title;
      page->get_Title(&title);
      if (zq_utf8string(QUASTEL_NS::SWCharString(title).toUTF8String()) == "Sales Overview") {
        CComBSTR text;
        page->get_CUID(&text);
        cuid = QUASTEL_NS::SWCharString(text).toUTF8String();
      }
    }
  }
  zq_utf8string base;
  // `base` is both the text that gets edited and the original passed to the save.
  if (cuid.empty() || !manager.getDashboardXMLFor(&user, cuid, base)) {
    std::printf("Sales dashboard: not found\n");
    return;
  }
  zq_utf8string pageName;
  makeDashboardPageName(pageName);
  const std::string added = "<SUBMENU NAME=\"Americas\"  LINKTYPE=\"page\" URL=\"" + pageName.str() +
                            "\" EXPANDED=\"1\" SELECTED=\"false\" OBJID=\"0\" EDITABLE=\"1\">\r\n</SUBMENU>\r\n";
  std::string edited = ReplaceFirst(base.str(), "NAME=\"EMEA\"", "NAME=\"Europe\"");
  // The new submenu goes before the first "</MENU>", so it joins the first menu in the XML.
  edited = ReplaceFirst(edited, "</MENU>", added + "</MENU>");
  zq_utf8string err;
  // The save API takes its texts as unsigned char pointers, so plain literals are cast.
  const bool saved = manager.saveDashboardMenu(&user, reinterpret_cast<const unsigned char*>("Sales Overview"),
                                               reinterpret_cast<const unsigned char*>(""), cuid.utf8(),
                                               reinterpret_cast<const unsigned char*>("save"), base, edited, err);
  std::printf("\nsave of the Sales dashboard: %s\n\n", saved ? "done" : err.c_str());
  ReadMenu(manager, user, "alice's dashboard menu after the save:");
}

}  // namespace demo
