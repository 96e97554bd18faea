// One repository with a corporate dashboard, the process around it (CMS name,
// supervisor) and a dashboard manager bound to the supervisor, for the tests
// of the dashboard code that reach the repository.
//
// The dashboard "Sales" (folder "Dashboards" below 23):
//   APPLICATION Sales
//     MENU Regions      SUBMENU EMEA, SUBMENU APAC
//     MENU Products     SUBMENU Intranet (a link entry: its URL is an address)
// Everyone may view the folder; carol is refused the view of "Products".
// A second dashboard "Finance" has one MENU "Budget".
#ifndef TESTS_DASHBOARDS_DASHBOARD_FIXTURE_H
#define TESTS_DASHBOARDS_DASHBOARD_FIXTURE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../session/session_test_support.h"
#include "dashboards/dashboard_manager.h"
#include "dashboards/dashboard_menu.h"
#include "tessaran/nxsession.h"

namespace dashboard_testing {

struct DashboardWorld {
  DashboardWorld();
  ~DashboardWorld();

  // A dashboard page below `parent` with the menu properties.
  int32_t page(const std::string& title, int32_t parent, int32_t ordering, const std::string& url = "",
               const std::string& linkType = "page");
  std::string cuid(int32_t id) const { return repo->cuidOf(id); }
  std::string title(int32_t id) const;
  int32_t parentOf(int32_t id) const;
  bool exists(int32_t id) const { return repo->find(id) != nullptr; }
  // The ids of the dashboard pages below `parent`, by ordering then id.
  std::vector<int32_t> childrenOf(int32_t parent) const;
  int32_t ordering(int32_t id) const;
  std::int64_t commits() const { return repo->activity().calls("ISInfoStore::Commit"); }
  // Whether any object is still locked by a repository lock.
  bool anyLocked();
  // Reloads the manager's cache as start-up does (under lock 39).
  void reload();
  // The MENUBAR text of the Sales dashboard as stored now.
  std::string salesXml();

  session_testing::TestRepository base;
  sdk::RepositoryPtr& repo;
  session_testing::ProcessScope process{false};
  int32_t folder = 0;
  int32_t otherFolder = 0;
  int32_t sales = 0, regions = 0, emea = 0, apac = 0, products = 0, intranet = 0;
  int32_t finance = 0, budget = 0;
  std::unique_ptr<CCorporateDashboardHelperMgr> manager;
  std::unique_ptr<NXSession> alice, bob, carol;
};

// Runs the save dispatch for `session`.
bool Save(DashboardWorld& w, NXSession* session, const std::string& mode, const std::string& base,
          const std::string& edited, zq_utf8string& err, const std::string& name = "Sales",
          const std::string& newName = "", const std::string& cuid = "");

// Text replacements in order, each replacing the first occurrence.
std::string Edit(std::string text, const std::vector<std::pair<std::string, std::string>>& changes);

}  // namespace dashboard_testing

#endif  // TESTS_DASHBOARDS_DASHBOARD_FIXTURE_H
