// The demo host's scheduling scene: a recurring job for a sample user,
// scheduled, run by the platform, listed and removed.
#ifndef TOOLS_DEMO_HOST_SCHEDULING_SCENE_H
#define TOOLS_DEMO_HOST_SCHEDULING_SCENE_H

#include <string>

#include "sdk/sdk.h"

namespace demo {

// Needs the supervisor session. `user` names the sample user the job runs
// its analytic refresh on behalf of.
void ScheduleListAndRemove(const sdk::RepositoryPtr& repository, const std::string& user);

}  // namespace demo

#endif  // TOOLS_DEMO_HOST_SCHEDULING_SCENE_H
