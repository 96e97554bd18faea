/*
 * Checks that the name-server setter keeps its own copy of the caller's text and that null clears
 * the value to empty. It also checks that readers racing one writer only ever get one whole value
 * that was written.
 */
#include "lqtools/corba_name.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(LQToolsCorbaName, StoresACopyOfWhatTheHostPassed) {
  // The host passes a heap buffer and frees it at once.
  auto buffer = std::make_unique<char[]>(32);
  std::strcpy(buffer.get(), "cms.example:6400");
  SetCorbaNameServer(buffer.get());
  // Overwriting the buffer and then freeing it shows that the stored value does not depend on the
  // caller's memory.
  std::memset(buffer.get(), 'x', 31);
  buffer.reset();
  EXPECT_EQ(GetCorbaNameServer(), "cms.example:6400");
  SetCorbaNameServer(nullptr);
  EXPECT_EQ(GetCorbaNameServer(), "");
}

TEST(LQToolsCorbaName, ReadersNeverSeeATornName) {
  const std::string names[] = {std::string(200, 'a'), std::string(3, 'b')};
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) SetCorbaNameServer(names[i % 2].c_str());
    stop = true;
  });
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      while (!stop) {
        const zq_utf8string name = GetCorbaNameServer();
        // An empty name is accepted because a reader may run before the writer's first set; any
        // other value must equal one of the two names exactly.
        if (!name.empty() && name != names[0].c_str() && name != names[1].c_str()) ++torn;
      }
    });
  }
  writer.join();
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
