// The demo's dashboard scene: one user's corporate menu read from the page
// cache and filtered by rights, a save that renames a page and adds one, and
// the menu again.
#ifndef TOOLS_DEMO_HOST_DASHBOARD_SCENE_H
#define TOOLS_DEMO_HOST_DASHBOARD_SCENE_H

#include "sdk/sdk.h"
#include "tessaran/nxsession.h"

namespace demo {

void ShowDashboards(NXSession& user, const sdk::RepositoryPtr& repository);

}  // namespace demo

#endif  // TOOLS_DEMO_HOST_DASHBOARD_SCENE_H
