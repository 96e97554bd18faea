/*
 * Implements ASCII case-folding helpers and the bag's operations on its ordered property vector.
 * Lookup, replacement and removal act on the first name matched ignoring case, while bag equality
 * compares names exactly and in order.
 */
#include "sdk/repository/property_bag.h"

#include <algorithm>

namespace sdk {

namespace {
// Only A to Z are folded; other bytes pass unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Folded bytes compare as unsigned, and a prefix sorts first: "ab" vs "ABC" gives -1, "abd" vs
// "ABC" gives 1.
int CompareIgnoreCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(Lower(a[i]));
    const unsigned char y = static_cast<unsigned char>(Lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

const Property* PropertyBag::find(std::string_view name) const {
  for (const Property& p : props_) {
    if (EqualsIgnoreCase(p.name, name)) return &p;
  }
  return nullptr;
}

Property* PropertyBag::find(std::string_view name) {
  return const_cast<Property*>(static_cast<const PropertyBag*>(this)->find(name));
}

Property& PropertyBag::set(std::string_view name, Value value, std::uint32_t flags) {
  // The existing property keeps its position and its original spelling of the name.
  if (Property* existing = find(name)) {
    existing->value = std::move(value);
    existing->flags = flags;
    return *existing;
  }
  props_.push_back(Property{std::string(name), std::move(value), flags});
  return props_.back();
}

bool PropertyBag::remove(std::string_view name) {
  auto it = std::find_if(props_.begin(), props_.end(),
                         [&](const Property& p) { return EqualsIgnoreCase(p.name, name); });
  if (it == props_.end()) return false;
  props_.erase(it);
  return true;
}

// An empty path gives nullptr. A path that continues past a plain value fails at the next step.
const Value* PropertyBag::lookup(const std::vector<std::string>& path) const {
  const PropertyBag* bag = this;
  const Value* value = nullptr;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (bag == nullptr) return nullptr;
    const Property* p = bag->find(path[i]);
    if (p == nullptr) return nullptr;
    value = &p->value;
    bag = (value->isBag() && value->bag()) ? value->bag().get() : nullptr;
  }
  return value;
}

PropertyBag& PropertyBag::childBag(std::string_view name) {
  Property* p = find(name);
  if (p == nullptr || !p->value.isBag() || !p->value.bag()) {
    // A non-bag value under the name is replaced in place by an empty bag flagged kFlagBag.
    p = &set(name, Value::NewBag(), kFlagBag);
  }
  return *p->value.bag();
}

bool operator==(const PropertyBag& a, const PropertyBag& b) {
  // Order, letter case of names, flags and values must all match, so bags alike under find may
  // compare unequal.
  if (a.props_.size() != b.props_.size()) return false;
  for (std::size_t i = 0; i < a.props_.size(); ++i) {
    const Property& x = a.props_[i];
    const Property& y = b.props_[i];
    if (x.name != y.name || x.flags != y.flags || !(x.value == y.value)) return false;
  }
  return true;
}

}  // namespace sdk
