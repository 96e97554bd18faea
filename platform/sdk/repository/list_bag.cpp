/*
 * Reads and extends list bags, whose items are named by their 1-based position and counted in
 * SI_TOTAL.
 */
#include "sdk/repository/list_bag.h"

#include <string>

#include "sdk/repository/well_known.h"

namespace sdk {

std::vector<const Property*> ListItems(const PropertyBag& bag) {
  std::vector<const Property*> out;
  for (const Property& p : bag.all()) {
    if (!EqualsIgnoreCase(p.name, props::kTotal)) out.push_back(&p);
  }
  return out;
}

void AppendListItem(PropertyBag& bag, Value value, std::uint32_t flags) {
  // With two items stored, n is 3, so the new item is named "3".
  const std::size_t n = ListItems(bag).size() + 1;
  bag.set(std::to_string(n), std::move(value), flags);
  bag.set(props::kTotal, Value(static_cast<std::int32_t>(n)));
}

}  // namespace sdk
