// Merging a caller's changes into the stored object at commit time.
//
// A commit does not replace the stored object with the caller's copy: it
// computes what the caller changed since the copy was fetched (properties at
// any depth of nested bags, files, principals) and applies exactly that to
// the object as it is stored now, so changes that another session committed
// in the meantime to other properties are kept.
#ifndef SDK_REPOSITORY_MERGE_H
#define SDK_REPOSITORY_MERGE_H

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sdk/repository/object_record.h"

namespace sdk {

struct PropertyChange {
  std::vector<std::string> path;  // names of the enclosing bags, then the property's own name
  std::optional<Property> value;  // empty: the property was removed
};

std::vector<PropertyChange> DiffProperties(const PropertyBag& before, const PropertyBag& after);
void ApplyPropertyChanges(PropertyBag& target, const std::vector<PropertyChange>& changes);

// The stored files after the caller's deletions, replacements (a file whose
// bytes or name differ from the fetched copy) and additions; added files
// without an id get one from `newFileId`.
std::vector<AttachedFile> MergeFiles(const std::vector<AttachedFile>& stored,
                                     const std::vector<AttachedFile>& fetched,
                                     const std::vector<AttachedFile>& working,
                                     const std::set<std::uint64_t>& deleted,
                                     const std::vector<AttachedFile>& added,
                                     const std::function<std::uint64_t()>& newFileId);

std::vector<PrincipalEntry> MergePrincipals(const std::vector<PrincipalEntry>& stored,
                                            const std::vector<PrincipalEntry>& fetched,
                                            const std::vector<PrincipalEntry>& working);

}  // namespace sdk

#endif  // SDK_REPOSITORY_MERGE_H
