// sdk::WorkingObject and sdk::Collection: a caller's copies of repository
// objects, and the collection that holds them.
//
// A query hands out copies; changes to a copy (properties, title, parent,
// files, principals) stay in it, invisible to every other query, until the
// collection that holds it is committed. A new object gets its id and CUID
// when it is made, so both can be read before the commit. Files: a deleted
// file keeps its place (and is still counted) until the commit, so deleting
// files 1..n in a loop deletes all of them; an added file is not counted
// until the commit, where it is appended. A collection is used by whoever
// holds it; its own mutex and each object's mutex make concurrent use safe.
#ifndef SDK_REPOSITORY_WORKING_OBJECT_H
#define SDK_REPOSITORY_WORKING_OBJECT_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sdk/repository/object_record.h"

namespace sdk {

class Repository;

class WorkingObject {
 public:
  // Guards every member below; the COM layer holds it around each call.
  std::mutex& mutex() const { return mutex_; }

  bool isNew = false;
  ObjectRecord original;  // the stored state when fetched or last committed
  ObjectRecord working;   // what the holder sees and changes
  std::set<std::uint64_t> deletedFiles;
  std::vector<AttachedFile> addedFiles;
  // Values the repository computes (SI_PARENT_CUID, SI_DASHBOARD_LEVEL,
  // SI_FILES), taken when the object was fetched.
  PropertyBag derived;
  // Titles of the object's ancestors, nearest first, up to its area's root
  // (filled for categories).
  std::vector<std::string> ancestorTitles;
  bool unlockRequested = false;

  std::int32_t id() const { return working.id; }

 private:
  mutable std::mutex mutex_;
};

using WorkingObjectPtr = std::shared_ptr<WorkingObject>;

class Collection {
 public:
  explicit Collection(std::shared_ptr<Repository> repo) : repository(std::move(repo)) {}
  std::mutex& mutex() const { return mutex_; }

  std::shared_ptr<Repository> repository;
  std::vector<WorkingObjectPtr> items;
  std::vector<WorkingObjectPtr> removed;  // deleted from the repository at the commit

 private:
  mutable std::mutex mutex_;
};

using CollectionPtr = std::shared_ptr<Collection>;

}  // namespace sdk

#endif  // SDK_REPOSITORY_WORKING_OBJECT_H
