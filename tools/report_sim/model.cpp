/*
 * Linear lookups over the document model's vectors, each returning its first match by key or id
 * and -1, 0 or null when none matches; set_property replaces a matching entry in place or appends
 * a new one.
 */
#include "report_sim/model.h"

namespace report_sim {

std::ptrdiff_t DataProvider::column_of(const std::string& key) const {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i] == key) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

const DictObject* Document::object(const std::string& key) const {
  for (const DictObject& candidate : dictionary) {
    if (candidate.key == key) return &candidate;
  }
  return nullptr;
}

// Aliases count from 1 so that 0 can mean absent: the third dictionary entry gives 3.
std::size_t Document::alias_of(const std::string& key) const {
  for (std::size_t i = 0; i < dictionary.size(); ++i) {
    if (dictionary[i].key == key) return i + 1;
  }
  return 0;
}

DataProvider* Document::data_provider(const std::string& id) {
  for (DataProvider& candidate : data_providers) {
    if (candidate.id == id) return &candidate;
  }
  return nullptr;
}

const DataProvider* Document::data_provider(const std::string& id) const {
  // The const overload reuses the non-const search rather than repeating it.
  return const_cast<Document*>(this)->data_provider(id);
}

void Document::set_property(const Property& property) {
  for (Property& existing : properties) {
    // A property and an option with the same name are separate entries.
    if (existing.name == property.name && existing.is_option == property.is_option) {
      existing = property;
      return;
    }
  }
  properties.push_back(property);
}

}  // namespace report_sim
