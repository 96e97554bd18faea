// The demo's storage scene: one user's personal file written, listed and
// read back; a text document of the user's served line by line through the
// stream adapter; and an export list written to the server's disk.
#ifndef TOOLS_DEMO_HOST_STORAGE_SCENE_H
#define TOOLS_DEMO_HOST_STORAGE_SCENE_H

#include "sdk/sdk.h"
#include "tessaran/nxsession.h"

namespace demo {

void ShowStorage(NXSession& user, const sdk::RepositoryPtr& repository);

}  // namespace demo

#endif  // TOOLS_DEMO_HOST_STORAGE_SCENE_H
