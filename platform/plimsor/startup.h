// plimsor::StartUp and plimsor::ShutDownHook: the library's start-up and
// shut-down objects.
//
// StartUp is counted: the first live StartUp starts the library, and when the
// last one is destroyed the library shuts down. Shutting down runs every
// registered shut-down action once, the most recently registered first, on
// the thread that destroys the last StartUp. An action that throws is logged
// with its reason and abandoned (there is no caller left to tell); the others
// still run.
//
// ShutDownHook registers an action for its lifetime. Destroying the hook
// before shut-down withdraws the action; destroying it while its action runs
// on another thread waits for the action to finish, so the action may use
// what the hook's owner owns. An action runs at most once, at the first
// shut-down after its registration. Thread-safe.
#ifndef PLIMSOR_STARTUP_H
#define PLIMSOR_STARTUP_H

#include <functional>
#include <memory>

namespace plimsor {

class StartUp {
 public:
  StartUp();
  ~StartUp();
  StartUp(const StartUp&) = delete;
  StartUp& operator=(const StartUp&) = delete;

  static bool running();
};

class ShutDownHook {
 public:
  explicit ShutDownHook(std::function<void()> action);
  ~ShutDownHook();
  ShutDownHook(const ShutDownHook&) = delete;
  ShutDownHook& operator=(const ShutDownHook&) = delete;

  bool hasRun() const;

  struct Entry;  // shared with the shut-down run

 private:
  std::shared_ptr<Entry> entry_;
};

}  // namespace plimsor

#endif  // PLIMSOR_STARTUP_H
