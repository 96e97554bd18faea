/*
 * Keeps records by id plus three secondary indexes that put and erase update together, unindexing
 * a record's old keys before indexing new ones. Lookups return the index's id sets as vectors in
 * ascending order.
 */
#include "sdk/repository/object_store.h"

#include <unordered_set>

namespace sdk {

namespace {
// A missing key gives an empty list.
std::vector<std::int32_t> ToVector(const std::set<std::int32_t>* ids) {
  return ids ? std::vector<std::int32_t>(ids->begin(), ids->end()) : std::vector<std::int32_t>();
}
template <class Map, class Key>
const std::set<std::int32_t>* Lookup(const Map& map, const Key& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}
}  // namespace

RecordPtr ObjectStore::find(std::int32_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

RecordPtr ObjectStore::findByCuid(const std::string& cuid) const {
  // The index folds case, so several ids may match; an exact-case CUID wins, else the lowest id
  // among the folded matches.
  const auto* ids = Lookup(byCuid_, ToLowerAscii(cuid));
  if (ids == nullptr) return nullptr;
  RecordPtr folded;
  for (std::int32_t id : *ids) {
    RecordPtr r = find(id);
    if (r && r->cuid == cuid) return r;
    if (r && !folded) folded = r;
  }
  return folded;
}

std::vector<std::int32_t> ObjectStore::childrenOf(std::int32_t parentId) const {
  return ToVector(Lookup(byParent_, parentId));
}

std::vector<std::int32_t> ObjectStore::withProgId(const std::string& progId) const {
  return ToVector(Lookup(byProgId_, ToLowerAscii(progId)));
}

std::vector<std::int32_t> ObjectStore::idsWithCuid(const std::string& cuid) const {
  return ToVector(Lookup(byCuid_, ToLowerAscii(cuid)));
}

std::vector<std::int32_t> ObjectStore::descendantsOf(std::int32_t id) const {
  std::vector<std::int32_t> out;
  // Depth-first with an explicit stack, so the result is not sorted; `seen` starts with the object
  // so cycles and repeated children are skipped.
  std::unordered_set<std::int32_t> seen{id};
  std::vector<std::int32_t> pending{id};
  while (!pending.empty()) {
    const std::int32_t current = pending.back();
    pending.pop_back();
    if (const auto* children = Lookup(byParent_, current)) {
      for (std::int32_t child : *children) {
        if (seen.insert(child).second) {
          out.push_back(child);
          pending.push_back(child);
        }
      }
    }
  }
  return out;
}

std::vector<std::int32_t> ObjectStore::ancestorsOf(const ObjectRecord& record) const {
  std::vector<std::int32_t> out;
  std::unordered_set<std::int32_t> seen{record.id};
  std::int32_t parent = record.parentId;
  // Stops at parent 0, at a parent not stored, or at an id seen before, including the record's
  // own.
  while (parent != 0 && seen.insert(parent).second) {
    RecordPtr p = find(parent);
    if (!p) break;
    out.push_back(parent);
    parent = p->parentId;
  }
  return out;
}

std::vector<std::int32_t> ObjectStore::allIds() const {
  std::vector<std::int32_t> out;
  out.reserve(byId_.size());
  for (const auto& entry : byId_) out.push_back(entry.first);
  return out;
}

void ObjectStore::put(ObjectRecord record) {
  // The cached fields come from the bag first, since the id and index keys are read from them.
  record.refreshCachedFields();
  auto it = byId_.find(record.id);
  // The old record is unindexed under its own keys; a changed CUID, parent or kind would otherwise
  // leave stale entries.
  if (it != byId_.end()) unindex(*it->second);
  // A new shared record replaces the pointer, so readers holding the old one keep it unchanged.
  auto stored = std::make_shared<const ObjectRecord>(std::move(record));
  index(*stored);
  byId_[stored->id] = std::move(stored);
}

void ObjectStore::erase(std::int32_t id) {
  auto it = byId_.find(id);
  if (it == byId_.end()) return;
  unindex(*it->second);
  byId_.erase(it);
}

void ObjectStore::index(const ObjectRecord& r) {
  if (!r.cuid.empty()) byCuid_[ToLowerAscii(r.cuid)].insert(r.id);
  // Every record goes under its parent, roots under 0; empty CUIDs and kinds are not indexed.
  byParent_[r.parentId].insert(r.id);
  if (!r.progId.empty()) byProgId_[ToLowerAscii(r.progId)].insert(r.id);
}

void ObjectStore::unindex(const ObjectRecord& r) {
  auto drop = [&](auto& map, const auto& key) {
    auto it = map.find(key);
    if (it == map.end()) return;
    it->second.erase(r.id);
    // Empty sets are dropped so the key reports nothing.
    if (it->second.empty()) map.erase(it);
  };
  if (!r.cuid.empty()) drop(byCuid_, ToLowerAscii(r.cuid));
  drop(byParent_, r.parentId);
  if (!r.progId.empty()) drop(byProgId_, ToLowerAscii(r.progId));
}

}  // namespace sdk
