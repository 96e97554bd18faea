// List bags: a property bag that holds a list as SI_TOTAL and the items
// "1".."n" (a category's SI_DOCUMENTS, a group's SI_GROUP_MEMBERS and
// SI_SUBGROUPS, a schedule's id lists and calendar run days).
#ifndef SDK_REPOSITORY_LIST_BAG_H
#define SDK_REPOSITORY_LIST_BAG_H

#include <cstdint>
#include <vector>

#include "sdk/repository/property_bag.h"

namespace sdk {

// The items of a list bag, in order (SI_TOTAL left out).
std::vector<const Property*> ListItems(const PropertyBag& bag);
// Appends an item (with `flags`) and updates SI_TOTAL.
void AppendListItem(PropertyBag& bag, Value value, std::uint32_t flags = 0);

}  // namespace sdk

#endif  // SDK_REPOSITORY_LIST_BAG_H
