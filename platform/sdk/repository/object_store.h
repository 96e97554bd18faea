// sdk::ObjectStore: the stored objects and their indexes.
//
// Records are immutable once stored (shared, so a reader may keep one after
// the store changed); a change stores a new record in place of the old one.
// Indexes: by SI_ID, by SI_CUID, by SI_PARENTID (the children of each
// object) and by SI_PROGID; CUIDs and object-kind identifiers are indexed
// without regard to ASCII letter case, like the query language compares
// them. Not thread-safe: the repository guards it with its lock.
#ifndef SDK_REPOSITORY_OBJECT_STORE_H
#define SDK_REPOSITORY_OBJECT_STORE_H

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "sdk/repository/object_record.h"

namespace sdk {

using RecordPtr = std::shared_ptr<const ObjectRecord>;

class ObjectStore {
 public:
  RecordPtr find(std::int32_t id) const;
  RecordPtr findByCuid(const std::string& cuid) const;
  // Ids in ascending order.
  std::vector<std::int32_t> childrenOf(std::int32_t parentId) const;
  std::vector<std::int32_t> withProgId(const std::string& progId) const;
  std::vector<std::int32_t> idsWithCuid(const std::string& cuid) const;
  // Every descendant at any depth, the object itself excluded.
  std::vector<std::int32_t> descendantsOf(std::int32_t id) const;
  // Ancestors from the parent upwards, stopping at a missing parent or a cycle.
  std::vector<std::int32_t> ancestorsOf(const ObjectRecord& record) const;
  std::vector<std::int32_t> allIds() const;
  std::size_t size() const { return byId_.size(); }

  // Stores the record (new or in place of the one with its id) and updates the indexes.
  void put(ObjectRecord record);
  void erase(std::int32_t id);

 private:
  void unindex(const ObjectRecord& record);
  void index(const ObjectRecord& record);

  std::map<std::int32_t, RecordPtr> byId_;
  std::unordered_map<std::string, std::set<std::int32_t>> byCuid_;
  std::unordered_map<std::int32_t, std::set<std::int32_t>> byParent_;
  std::unordered_map<std::string, std::set<std::int32_t>> byProgId_;
};

}  // namespace sdk

#endif  // SDK_REPOSITORY_OBJECT_STORE_H
