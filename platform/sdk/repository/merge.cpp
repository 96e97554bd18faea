/*
 * Computes what the caller changed against the fetched copy and replays exactly that onto the
 * stored object. DiffProperties yields removals and sets addressed by bag paths, and
 * ApplyPropertyChanges follows those paths in another bag. MergeFiles and MergePrincipals do the
 * same for files and principals, keeping whatever the caller left untouched as it is stored now.
 */
#include "sdk/repository/merge.h"

#include <algorithm>

namespace sdk {

namespace {

// A bag-typed value holding a null bag is compared as a whole, not descended into.
bool IsNestedBag(const Property& p) { return p.value.isBag() && p.value.bag() != nullptr; }

void Diff(const PropertyBag& before, const PropertyBag& after, std::vector<std::string>& path,
          std::vector<PropertyChange>& out) {
  // Removals come first, then sets in the order of `after`. Example: before {A:1, B:{x:1}}, after
  // {B:{x:2}, C:3} gives [A] removed, [B,x] = 2, [C] = 3.
  for (const Property& old : before.all()) {
    if (after.find(old.name) == nullptr) {
      path.push_back(old.name);
      out.push_back(PropertyChange{path, std::nullopt});
      path.pop_back();
    }
  }
  for (const Property& now : after.all()) {
    const Property* old = before.find(now.name);
    path.push_back(now.name);
    // Recursing only when both sides are bags with equal flags lets an untouched nested property
    // keep another session's stored value.
    if (old != nullptr && IsNestedBag(*old) && IsNestedBag(now) && old->flags == now.flags) {
      Diff(*old->value.bag(), *now.value.bag(), path, out);
    } else if (old == nullptr || old->flags != now.flags || !(old->value == now.value) ||
               old->name != now.name) {
      // Since find ignores letter case, a name that differs only in case also lands here.
      out.push_back(PropertyChange{path, now});
    }
    path.pop_back();
  }
}

}  // namespace

std::vector<PropertyChange> DiffProperties(const PropertyBag& before, const PropertyBag& after) {
  std::vector<PropertyChange> out;
  std::vector<std::string> path;
  Diff(before, after, path, out);
  return out;
}

void ApplyPropertyChanges(PropertyBag& target, const std::vector<PropertyChange>& changes) {
  for (const PropertyChange& change : changes) {
    PropertyBag* bag = &target;
    // Every path element but the last names an enclosing bag. A removal stops at a missing bag, as
    // there is nothing to remove; a set creates missing bags through childBag.
    for (std::size_t i = 0; i + 1 < change.path.size(); ++i) {
      if (!change.value) {
        Property* p = bag->find(change.path[i]);
        bag = (p && IsNestedBag(*p)) ? p->value.bag().get() : nullptr;
        if (bag == nullptr) break;
      } else {
        bag = &bag->childBag(change.path[i]);
      }
    }
    if (bag == nullptr) continue;
    if (change.value) {
      bag->set(change.value->name, change.value->value, change.value->flags);
    } else {
      bag->remove(change.path.back());
    }
  }
}

std::vector<AttachedFile> MergeFiles(const std::vector<AttachedFile>& stored,
                                     const std::vector<AttachedFile>& fetched,
                                     const std::vector<AttachedFile>& working,
                                     const std::set<std::uint64_t>& deleted,
                                     const std::vector<AttachedFile>& added,
                                     const std::function<std::uint64_t()>& newFileId) {
  std::vector<AttachedFile> out;
  // Stored order is kept. A file takes the caller's copy only when that copy differs from the
  // fetched one, and a file no longer stored is not brought back.
  for (const AttachedFile& f : stored) {
    if (deleted.count(f.fileId) != 0) continue;
    AttachedFile merged = f;
    auto mine = std::find_if(working.begin(), working.end(),
                             [&](const AttachedFile& w) { return w.fileId == f.fileId; });
    auto was = std::find_if(fetched.begin(), fetched.end(),
                            [&](const AttachedFile& w) { return w.fileId == f.fileId; });
    if (mine != working.end() && was != fetched.end() && !(*mine == *was)) merged = *mine;
    out.push_back(std::move(merged));
  }
  for (AttachedFile f : added) {
    if (f.fileId == 0) f.fileId = newFileId();
    out.push_back(std::move(f));
  }
  return out;
}

std::vector<PrincipalEntry> MergePrincipals(const std::vector<PrincipalEntry>& stored,
                                            const std::vector<PrincipalEntry>& fetched,
                                            const std::vector<PrincipalEntry>& working) {
  auto find = [](const std::vector<PrincipalEntry>& list, std::int32_t id) {
    return std::find_if(list.begin(), list.end(),
                        [&](const PrincipalEntry& p) { return p.principalId == id; });
  };
  std::vector<PrincipalEntry> out = stored;
  // A principal that was fetched but is absent from the working list was removed by the caller, so
  // it is dropped from the stored list.
  for (const PrincipalEntry& old : fetched) {
    if (find(working, old.principalId) == working.end()) {
      out.erase(std::remove_if(out.begin(), out.end(),
                               [&](const PrincipalEntry& p) { return p.principalId == old.principalId; }),
                out.end());
    }
  }
  for (const PrincipalEntry& now : working) {
    auto was = find(fetched, now.principalId);
    // Only added or altered entries are written; a role changed from 1 to 2 overwrites the stored
    // entry.
    if (was != fetched.end() && *was == now) continue;
    auto it = std::find_if(out.begin(), out.end(),
                           [&](const PrincipalEntry& p) { return p.principalId == now.principalId; });
    if (it == out.end()) {
      out.push_back(now);
    } else {
      *it = now;
    }
  }
  return out;
}

}  // namespace sdk
