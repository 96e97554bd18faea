// The components "rjLIB" and "rjUnivCacheManager" and the universe registry.
#include <memory>
#include <mutex>
#include <stdexcept>

#include "mevrin/izq_factory.h"
#include "rjlib/rj_interfaces.h"
#include "rjlib/sql_generator.h"
#include "rjlib/universes.h"

namespace rjlib {
namespace {

// Process-wide state: universes keyed by bare CUID, each held as an immutable shared copy, so a
// caller that looked one up keeps it alive even if it is removed or replaced meanwhile; the cache
// manager call record sits beside them, and the mutex guards both.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const UniverseDefinition>> byCuid;
  testing::CacheManagerCalls cacheCalls;
};

// Allocated on first call and not deleted, so the registry stays usable from code that runs during
// static destruction; initialising a function-local static is thread-safe.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// Takes the full identification text, extracts its CUID (for example, "UnivCUID=abc;UnivName=x"
// gives "abc") and returns the shared copy, or null when unknown; the lock covers only the map
// lookup, and the caller then uses the definition unlocked.
std::shared_ptr<const UniverseDefinition> Lookup(const zq_utf8string& identification) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto found = r.byCuid.find(CuidOf(identification.str()));
  return found == r.byCuid.end() ? nullptr : found->second;
}

// A failure the universe asks for at `operation`: its code (0 when none).
// The operation's hook runs first, outside the registry's lock.
int32_t Injected(const UniverseDefinition& u, const std::string& operation) {
  const auto hook = u.calling.find(operation);
  if (hook != u.calling.end() && hook->second) hook->second();
  // Throwing takes precedence over a configured failure code, so an operation listed in both
  // throws.
  if (u.throwing.count(operation)) throw std::runtime_error("injected failure of " + operation);
  const auto found = u.failures.find(operation);
  return found == u.failures.end() ? 0 : found->second;
}

// Holds its own copy of the universe object, so the flattened tree does not point into the
// registry's definition; children_ starts at 0 and Flatten raises it once per kept child.
class TreeNode : public RJ_Node {
 public:
  TreeNode(const UniverseObject& o, int32_t children) : o_(o), children_(children) {}
  int32_t childCount() const override { return children_; }
  uint32_t id() const override { return o_.id; }
  ucs2string name() const override { return ucs2string::fromUtf8(o_.name); }
  ucs2string description() const override { return ucs2string::fromUtf8(o_.description); }
  RJ_ItemType itemType() const override { return o_.kind; }
  RJ_ObjectType dataType() const override { return o_.type; }
  RJ_AggregationObjectType aggType() const override { return o_.aggregation; }
  bool isHidden() const override { return o_.hidden; }
  bool format(ucs2string& descriptor) const override {
    if (o_.format.empty()) return false;
    descriptor = ucs2string::fromUtf8(o_.format);
    return true;
  }
  void addChild() { ++children_; }

 private:
  UniverseObject o_;
  int32_t children_;
};

// Kind RJ_CLASS keeps everything; any other kind keeps every class, so the path to matching
// objects survives, plus the objects of that kind, and a class with no match still appears with
// childCount 0.
bool Wanted(const UniverseObject& o, int32_t kind) { return kind == RJ_CLASS || o.kind == RJ_CLASS || o.kind == kind; }

// Emits the node before each kept child's subtree and raises the parent's count for each such
// child, so childCount matches the subtrees that follow; the released pointer is owned by the
// vector until FreeNodes.
void Flatten(const UniverseObject& o, int32_t kind, std::vector<RJ_Node*>& nodes) {
  auto node = std::make_unique<TreeNode>(o, 0);
  TreeNode* self = node.get();
  nodes.push_back(node.release());
  for (const auto& child : o.children) {
    if (!Wanted(child, kind)) continue;
    self->addChild();
    Flatten(child, kind, nodes);
  }
}

// Deletes each node held and empties the vector; an empty vector stays empty.
void FreeNodes(std::vector<RJ_Node*>& nodes) {
  for (RJ_Node*& n : nodes) {
    delete n;
    n = nullptr;
  }
  nodes.clear();
}

class RjServer : public ZqObject<IRJSERVER> {
 public:
  RjServer() : ZqObject<IRJSERVER>("IRJSERVER") {}

  // Failures are checked in this order: unknown universe, then the injected hook, throw or code,
  // all before the caller's vector is touched; only after that are its old nodes freed and each
  // kept root's pre-order subtree appended.
  int32_t getUniverseTree(const zq_utf8string& id, std::vector<RJ_Node*>& nodes, int32_t kind) override {
    const auto u = Lookup(id);
    if (!u) return RJ_E_UNKNOWN_UNIVERSE;
    if (const int32_t code = Injected(*u, "tree")) return code;
    FreeNodes(nodes);
    for (const auto& root : u->roots) {
      if (Wanted(root, kind)) Flatten(root, kind, nodes);
    }
    // With malformedTree the last node claims one more child than actually follows in the vector.
    if (u->malformedTree && !nodes.empty()) static_cast<TreeNode*>(nodes.back())->addChild();
    return 0;
  }

  // Nodes are freed even when the universe is unknown; that case returns 0, otherwise the injected
  // release code.
  int32_t releaseUniverseTree(const zq_utf8string& id, std::vector<RJ_Node*>& nodes) override {
    FreeNodes(nodes);
    const auto u = Lookup(id);
    return u ? Injected(*u, "release") : 0;
  }

  // The two text arguments are ignored; *query is nulled before any later return, and
  // "newQueryNoObject" in failures gives success with a null query.
  int32_t newQuery(const zq_utf8string& id, const char*, const char*, RJ_Query** query) override {
    if (query == nullptr) return IZQ_E_POINTER;
    *query = nullptr;
    const auto u = Lookup(id);
    if (!u) return RJ_E_UNKNOWN_UNIVERSE;
    if (const int32_t code = Injected(*u, "newQuery")) return code;
    if (u->failures.count("newQueryNoObject")) return 0;
    *query = new RJ_Query(u->cuid);
    return 0;
  }

  int32_t getConnection(const zq_utf8string& id, RJ_Connection& connection) override {
    const auto u = Lookup(id);
    if (!u) return RJ_E_UNKNOWN_UNIVERSE;
    if (const int32_t code = Injected(*u, "connection")) return code;
    // Converts each of the seven UTF-8 connection texts to UCS-2.
    for (std::size_t i = 0; i < 7; ++i) connection.texts[i] = ucs2string::fromUtf8(u->connection[i]);
    return 0;
  }

  int32_t generateSQL(RJ_Query& query, int32_t) override {
    // The query keeps only the bare CUID, so the identification text is rebuilt here; a universe
    // removed after newQuery gives the unknown-universe code.
    const auto u = Lookup("UnivCUID=" + query.universeCuid());
    if (!u) return RJ_E_UNKNOWN_UNIVERSE;
    if (const int32_t code = Injected(*u, "generate")) return code;
    return GenerateSql(*u, query);
  }

  // Works without any universe: mode and text are ignored and no failure is injected.
  int32_t answerPrompts(std::vector<RJ_Prompt*>& prompts, ucs2string& sql, int32_t, const ucs2string&) override {
    return AnswerPrompts(prompts, sql);
  }
};

// Every instance records into the one registry record, which the testing accessors read; both
// calls return 0.
class CacheManager : public ZqObject<IRJUnivCacheManager> {
 public:
  CacheManager() : ZqObject<IRJUnivCacheManager>("IRJUNIVCACHEMANAGER") {}
  int32_t initialise(const ucs2string& cms, const ucs2string& directory, int32_t mode) override {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    ++r.cacheCalls.initialised;
    r.cacheCalls.lastCms = cms.toUtf8().str();
    r.cacheCalls.lastDirectory = directory.toUtf8().str();
    r.cacheCalls.lastMode = mode;
    return 0;
  }
  int32_t uninitialise() override {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    ++r.cacheCalls.uninitialised;
    return 0;
  }
};

// Registered while the component's library is loaded.
const IzqFactoryRegistration g_rjLib("rjLIB", [](IZqUnknown** o) {
  *o = static_cast<IRJSERVER*>(new RjServer());
  return IZQ_S_OK;
});
// Each creation request constructs a fresh CacheManager.
const IzqFactoryRegistration g_cacheManager("rjUnivCacheManager", [](IZqUnknown** o) {
  *o = static_cast<IRJUnivCacheManager*>(new CacheManager());
  return IZQ_S_OK;
});

// Searches depth-first in pre-order and returns the first match, so with duplicate ids the earlier
// object wins.
const UniverseObject* FindIn(const std::vector<UniverseObject>& objects, uint32_t id) {
  for (const auto& o : objects) {
    if (o.id == id) return &o;
    if (const UniverseObject* found = FindIn(o.children, id)) return found;
  }
  return nullptr;
}

}  // namespace

void RegisterUniverse(const UniverseDefinition& universe) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Stores a copy and replaces any universe with the same CUID; callers already holding the old
  // shared copy keep it.
  r.byCuid[universe.cuid] = std::make_shared<const UniverseDefinition>(universe);
}

void RemoveUniverse(const std::string& cuid) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.byCuid.erase(cuid);
}

// Takes the bare CUID, not the identification text; the pointer refers to the registry-held copy,
// which a later RegisterUniverse or RemoveUniverse for that CUID replaces or drops.
const UniverseDefinition* FindUniverse(const std::string& cuid) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto found = r.byCuid.find(cuid);
  return found == r.byCuid.end() ? nullptr : found->second.get();
}

// Returns the text after the first "UnivCUID=" up to the next ';' or to the end, so
// "UnivCUID=abc;UnivName=x" and "UnivCUID=abc" both give "abc"; without the key it returns an
// empty string.
std::string CuidOf(const std::string& identification) {
  const std::string key = "UnivCUID=";
  const std::size_t at = identification.find(key);
  if (at == std::string::npos) return std::string();
  const std::size_t begin = at + key.size();
  const std::size_t end = identification.find(';', begin);
  return identification.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

const UniverseObject* FindObject(const UniverseDefinition& universe, uint32_t id) {
  return FindIn(universe.roots, id);
}

namespace testing {
// Copies the record under the lock, so the caller gets a consistent snapshot.
CacheManagerCalls GetCacheManagerCalls() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.cacheCalls;
}
void ResetCacheManagerCalls() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.cacheCalls = CacheManagerCalls{};
}
}  // namespace testing

}  // namespace rjlib
