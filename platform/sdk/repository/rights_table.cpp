/*
 * Keeps three maps: answers keyed by principal, object and right; a per-right count of how many of
 * those entries exist; and a per-right default answer. The count lets mentions answer with one
 * lookup instead of a scan of the entries, so set and clear must keep it equal to the number of
 * entries naming each right.
 */
#include "sdk/repository/rights_table.h"

namespace sdk {

void RightsTable::set(std::int32_t principalId, std::int32_t objectId, std::int32_t right,
                      std::int32_t answer) {
  // Overwriting an existing key reports inserted as false, so re-setting an entry does not raise
  // the count twice.
  auto [it, inserted] = entries_.insert_or_assign({principalId, objectId, right}, answer);
  (void)it;
  if (inserted) ++rightUse_[right];
}

void RightsTable::clear(std::int32_t principalId, std::int32_t objectId, std::int32_t right) {
  // A missing entry erases nothing and leaves the count alone; a count that reaches zero is
  // removed, so mentions turns false.
  if (entries_.erase({principalId, objectId, right}) != 0 && --rightUse_[right] == 0) rightUse_.erase(right);
}

std::optional<std::int32_t> RightsTable::find(std::int32_t principalId, std::int32_t objectId,
                                              std::int32_t right) const {
  auto it = entries_.find({principalId, objectId, right});
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

bool RightsTable::mentions(std::int32_t right) const { return rightUse_.count(right) != 0; }

void RightsTable::setDefault(std::int32_t right, std::optional<std::int32_t> answer) {
  if (answer) {
    defaults_[right] = *answer;
  } else {
    defaults_.erase(right);
  }
}

std::optional<std::int32_t> RightsTable::defaultFor(std::int32_t right) const {
  auto it = defaults_.find(right);
  if (it == defaults_.end()) return std::nullopt;
  return it->second;
}

}  // namespace sdk
