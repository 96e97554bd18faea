// sdk::PropertyBag: the named properties of a repository object, in the
// order they were added. Names are matched without regard to ASCII letter
// case, as the repository's query language matches them. Each property has
// flags; kFlagBag marks a nested bag, kFlagEncrypted a value kept encrypted.
#ifndef SDK_REPOSITORY_PROPERTY_BAG_H
#define SDK_REPOSITORY_PROPERTY_BAG_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/repository/value.h"

namespace sdk {

inline constexpr std::uint32_t kFlagEncrypted = 0x00800000;
inline constexpr std::uint32_t kFlagBag = 0x08000000;

struct Property {
  std::string name;
  Value value;
  std::uint32_t flags = 0;
};

class PropertyBag {
 public:
  const Property* find(std::string_view name) const;
  Property* find(std::string_view name);
  // Adds the property, or replaces the value and flags of one of that name
  // (it keeps its position).
  Property& set(std::string_view name, Value value, std::uint32_t flags = 0);
  bool remove(std::string_view name);

  std::size_t size() const { return props_.size(); }
  bool empty() const { return props_.empty(); }
  const Property& at(std::size_t i) const { return props_[i]; }
  Property& at(std::size_t i) { return props_[i]; }
  const std::vector<Property>& all() const { return props_; }

  // Follows a dotted path ("SI_PROCESSINFO.SI_USER") through nested bags.
  const Value* lookup(const std::vector<std::string>& path) const;

  // The nested bag of `name`, created (replacing any other value) when absent.
  PropertyBag& childBag(std::string_view name);

  friend bool operator==(const PropertyBag& a, const PropertyBag& b);

 private:
  std::vector<Property> props_;
};

// ASCII case-insensitive equality and ordering of names and texts.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
int CompareIgnoreCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view text);

}  // namespace sdk

#endif  // SDK_REPOSITORY_PROPERTY_BAG_H
