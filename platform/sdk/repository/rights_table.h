// sdk::RightsTable: the rights granted or refused to principals (users and
// groups) on objects, and the answer given when nothing is set.
//
// An answer is the 32-bit number the rights service writes: 1 means granted;
// any other number is the platform's (the library treats 2 and -1 as
// refused). How an answer is resolved for a user is the repository's work
// (Repository::resolveRight): the object and then its ancestors are searched,
// nearest first; at each level the user's own entry wins over the entries of
// its groups. Not thread-safe: guarded by the repository's lock.
#ifndef SDK_REPOSITORY_RIGHTS_TABLE_H
#define SDK_REPOSITORY_RIGHTS_TABLE_H

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

namespace sdk {

class RightsTable {
 public:
  void set(std::int32_t principalId, std::int32_t objectId, std::int32_t right, std::int32_t answer);
  void clear(std::int32_t principalId, std::int32_t objectId, std::int32_t right);
  std::optional<std::int32_t> find(std::int32_t principalId, std::int32_t objectId, std::int32_t right) const;
  // True when some entry names this right (lets the view check skip the walk).
  bool mentions(std::int32_t right) const;

  // The answer for a right that no entry decides; none leaves the caller's preset.
  void setDefault(std::int32_t right, std::optional<std::int32_t> answer);
  std::optional<std::int32_t> defaultFor(std::int32_t right) const;

 private:
  std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, std::int32_t> entries_;
  std::map<std::int32_t, int> rightUse_;
  std::map<std::int32_t, std::int32_t> defaults_;
};

}  // namespace sdk

#endif  // SDK_REPOSITORY_RIGHTS_TABLE_H
