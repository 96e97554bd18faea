// The universe query scene of the demo host (32-bit line): a universe's
// objects, a query with a prompt, its SQL, and its rows from the sample
// SQLite database. On the 64-bit line it says that the scene needs the
// 32-bit line.
#ifndef TOOLS_DEMO_HOST_UNIVERSE_SCENE_H
#define TOOLS_DEMO_HOST_UNIVERSE_SCENE_H

#include <string>

namespace demo {
void RunUniverseScene(const std::string& logonToken);
}  // namespace demo

#endif  // TOOLS_DEMO_HOST_UNIVERSE_SCENE_H
