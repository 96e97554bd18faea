/*
 * Keeps one process-wide count of live StartUp objects and a list of pending shut-down entries,
 * both under the library mutex. Each ShutDownHook shares its Entry with that list, so a shut-down
 * can still run an entry while its hook is being destroyed. The entry's own mutex and state move
 * it from Pending to Running to Done, or to Withdrawn, so its action runs at most once and a
 * destroying hook can wait for a running action.
 */
#include "plimsor/startup.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "lqtools/library_thread.h"

namespace plimsor {

struct ShutDownHook::Entry {
  enum class State { Pending, Running, Done, Withdrawn };
  explicit Entry(std::function<void()> a) : action(std::move(a)) {}

  std::function<void()> action;
  std::mutex mutex;
  std::condition_variable finished;
  State state = State::Pending;
  std::thread::id runner;
};

namespace {

struct Library {
  std::mutex mutex;
  unsigned startUps = 0;
  std::vector<std::shared_ptr<ShutDownHook::Entry>> hooks;  // oldest first
};

Library& TheLibrary() {
  static Library library;
  return library;
}

void Run(ShutDownHook::Entry& entry) {
  {
    std::lock_guard<std::mutex> guard(entry.mutex);
    // Skips an entry that its hook has withdrawn or that has already run.
    if (entry.state != ShutDownHook::Entry::State::Pending) return;
    entry.state = ShutDownHook::Entry::State::Running;
    entry.runner = std::this_thread::get_id();
  }
  // Shut-down has no caller to report to: a failure goes to the log, and the
  // remaining actions still run.
  lqtools::RunLogged("plimsor::StartUp", entry.action);
  std::lock_guard<std::mutex> guard(entry.mutex);
  entry.state = ShutDownHook::Entry::State::Done;
  entry.finished.notify_all();
}

}  // namespace

StartUp::StartUp() {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> guard(library.mutex);
  ++library.startUps;
}

StartUp::~StartUp() {
  Library& library = TheLibrary();
  std::vector<std::shared_ptr<ShutDownHook::Entry>> due;
  {
    std::lock_guard<std::mutex> guard(library.mutex);
    if (--library.startUps != 0) return;
    // Swapping empties the list, so a hook registered during this run waits for the next
    // shut-down.
    due.swap(library.hooks);
  }
  // Outside the library lock: an action may register or destroy hooks.
  for (auto it = due.rbegin(); it != due.rend(); ++it) Run(**it);
}

bool StartUp::running() {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> guard(library.mutex);
  return library.startUps != 0;
}

ShutDownHook::ShutDownHook(std::function<void()> action)
    : entry_(std::make_shared<Entry>(std::move(action))) {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> guard(library.mutex);
  library.hooks.push_back(entry_);
}

ShutDownHook::~ShutDownHook() {
  {
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> guard(library.mutex);
    auto& hooks = library.hooks;
    // Once removed, the entry is never taken by a later shut-down; an entry already taken by a
    // running shut-down is settled by its state below.
    hooks.erase(std::remove(hooks.begin(), hooks.end(), entry_), hooks.end());
  }
  std::unique_lock<std::mutex> guard(entry_->mutex);
  if (entry_->state == Entry::State::Pending) {
    entry_->state = Entry::State::Withdrawn;
  } else if (entry_->state == Entry::State::Running && entry_->runner != std::this_thread::get_id()) {
    entry_->finished.wait(guard, [this] { return entry_->state == Entry::State::Done; });
  }
}

bool ShutDownHook::hasRun() const {
  std::lock_guard<std::mutex> guard(entry_->mutex);
  return entry_->state == Entry::State::Done;
}

}  // namespace plimsor
