/*
 * Resolves and edits property bags nested inside a working object, and decides what a write may
 * change and how it is stored. FindBag walks a path of names down from the object's own bag.
 * FindIn, TextIn, NumberIn and RequireBag build on FindBag, turning a missing step into null, a
 * default value or a NotFound error, while EnsureBag creates each missing step instead.
 * CheckWritable, EncryptedText and StoreProperty guard and encode a value before it reaches a bag,
 * and Touched re-syncs the object's cached fields after its bag changes.
 */
#include "sdk/com/bound_object.h"

#include "sdk/repository/secret_text.h"

namespace sdk {

// Each name must name a property whose value is a non-null bag; a missing name, a plain value or a
// null bag handle ends the walk with null. An empty path yields the object's own bag.
PropertyBag* FindBag(WorkingObject& object, const std::vector<std::string>& path) {
  PropertyBag* bag = &object.working.properties;
  for (const std::string& name : path) {
    Property* p = bag->find(name);
    if (p == nullptr || !p->value.isBag() || !p->value.bag()) return nullptr;
    bag = p->value.bag().get();
  }
  return bag;
}

const Property* FindIn(WorkingObject& object, const std::vector<std::string>& path, std::string_view name) {
  const PropertyBag* bag = FindBag(object, path);
  return bag ? bag->find(name) : nullptr;
}

std::string TextIn(WorkingObject& object, const std::vector<std::string>& path, std::string_view name) {
  const Property* p = FindIn(object, path, name);
  // Gives "" both when the property is missing and when its value has no text form.
  return p ? p->value.asTextForm().value_or("") : std::string();
}

double NumberIn(WorkingObject& object, const std::vector<std::string>& path, std::string_view name) {
  const Property* p = FindIn(object, path, name);
  return p ? p->value.asNumber().value_or(0) : 0;
}

PropertyBag& RequireBag(WorkingObject& object, const std::vector<std::string>& path) {
  PropertyBag* bag = FindBag(object, path);
  if (bag == nullptr) {
    std::string dotted;
    // Joins the path with dots for the message, e.g. {"a","b"} gives "a.b".
    for (const auto& name : path) dotted += (dotted.empty() ? "" : ".") + name;
    throw RepositoryError(ErrorKind::NotFound, "The property bag '" + dotted + "' no longer exists.");
  }
  return *bag;
}

PropertyBag& EnsureBag(WorkingObject& object, const std::vector<std::string>& path) {
  PropertyBag* bag = &object.working.properties;
  // Per the header, childBag creates missing bags, so every step of the path exists afterwards.
  for (const std::string& name : path) bag = &bag->childBag(name);
  return *bag;
}

void Touched(WorkingObject& object) { object.working.refreshCachedFields(); }

void CheckWritable(const WorkingObject& object, const std::vector<std::string>& bagPath,
                   const std::string& name) {
  // Only top-level names are guarded; a nested property with an identity name passes.
  if (!bagPath.empty()) return;
  for (const char* fixed : {props::kId, props::kProgId, props::kKind, props::kObType}) {
    if (EqualsIgnoreCase(name, fixed)) {
      throw RepositoryError(ErrorKind::ReadOnly, "The property " + name + " cannot be changed.");
    }
  }
  // A new object may still set its CUID; once the object is no longer new, the CUID is fixed.
  // Names match regardless of case.
  if (!object.isNew && EqualsIgnoreCase(name, props::kCuid)) {
    throw RepositoryError(ErrorKind::ReadOnly, "The CUID of a stored object cannot be changed.");
  }
}

Value EncryptedText(const std::string& plain) {
  auto cipher = EncryptSecret(plain);
  // An empty result from EncryptSecret means no platform key is set; the write fails with Failed
  // instead of storing plain text.
  if (!cipher) {
    throw RepositoryError(ErrorKind::Failed,
                          "The property cannot be stored encrypted: no platform key is set.");
  }
  return Value(std::move(*cipher));
}

void StoreProperty(PropertyBag& bag, const std::string& name, Value value, std::uint32_t flags) {
  // The bag flag replaces the passed value with a new empty bag, so that value is dropped.
  if ((flags & kFlagBag) != 0) {
    bag.set(name, Value::NewBag(), flags);
    return;
  }
  // An empty value is stored as it is even when encryption is flagged; any other value must yield
  // a text form, or the call fails with InvalidArgument.
  if ((flags & kFlagEncrypted) != 0 && !value.isEmpty()) {
    auto text = value.asTextForm();
    if (!text) throw RepositoryError(ErrorKind::InvalidArgument, "Only texts can be stored encrypted.");
    value = EncryptedText(*text);
  }
  bag.set(name, std::move(value), flags);
}

std::vector<std::string> SplitPath(const std::string& dotted) {
  std::vector<std::string> path;
  std::size_t start = 0;
  // Splits on every dot and keeps empty parts: "a.b" gives {"a","b"}, "a." gives {"a",""} and ""
  // gives {""}, so the result is never empty.
  while (true) {
    const std::size_t dot = dotted.find('.', start);
    path.push_back(dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return path;
}

}  // namespace sdk
