/*
 * Keeps one process-wide registry, guarded by a single mutex, that maps each class identifier to a
 * stack of factories and a creation count. A registration object pushes its factory under a fresh
 * token and removes exactly that token when destroyed, so registrations may end in any order while
 * the newest survivor answers. izq_CoCreateInstance copies the top factory and bumps the count
 * under the lock, then runs the factory unlocked.
 */
#include "mevrin/izq_factory.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Registered {
  // Unique per registration, drawn from nextToken starting at 1, so a destructor removes its own
  // entry even when several registrations share an identifier.
  uint64_t token;
  IzqFactory factory;
};

struct Registry {
  std::mutex mutex;
  uint64_t nextToken = 1;
  std::map<std::string, std::vector<Registered>> factories;  // newest last
  std::map<std::string, uint64_t> creations;
};

// A function-local static is built on first use, so it is ready even for registrations made during
// static initialization elsewhere.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

int32_t izq_CoCreateInstance(const char* clsid, IZqUnknown** object) {
  if (object == nullptr) return IZQ_E_POINTER;
  *object = nullptr;
  if (clsid == nullptr) return IZQ_E_POINTER;

  IzqFactory factory;
  {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.factories.find(clsid);
    if (found == registry.factories.end() || found->second.empty()) return IZQ_E_CLASS_NOT_REGISTERED;
    factory = found->second.back().factory;
    // Counted before the factory runs, so failed creations are counted too.
    ++registry.creations[clsid];
  }
  // Run outside the lock: a factory may create other components.
  IZqUnknown* created = nullptr;
  const int32_t code = factory(&created);
  if (code < 0) {
    // A failing factory that still handed out an object must not leak it.
    if (created != nullptr) created->Release();
    return code;
  }
  *object = created;
  return code;
}

IzqFactoryRegistration::IzqFactoryRegistration(std::string clsid, IzqFactory factory)
    : clsid_(std::move(clsid)) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  token_ = registry.nextToken++;
  registry.factories[clsid_].push_back(Registered{token_, std::move(factory)});
}

IzqFactoryRegistration::~IzqFactoryRegistration() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // Looked up, never inserted: a destructor allocates nothing.
  const auto found = registry.factories.find(clsid_);
  if (found == registry.factories.end()) return;
  auto& stack = found->second;
  for (auto it = stack.begin(); it != stack.end(); ++it) {
    if (it->token == token_) {
      stack.erase(it);
      break;
    }
  }
  if (stack.empty()) registry.factories.erase(found);
}

uint64_t izq_CreationCount(const std::string& clsid) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const auto found = registry.creations.find(clsid);
  return found == registry.creations.end() ? 0 : found->second;
}
