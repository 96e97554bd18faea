/*
 * Reads typed values out of an object's property bag and derives a kind text from an object-kind
 * identifier.
 */
#include "sdk/repository/object_record.h"

#include <cmath>
#include <cstring>

namespace sdk {

std::string ObjectRecord::text(const char* name, const std::string& fallback) const {
  const Property* p = properties.find(name);
  if (p == nullptr) return fallback;
  auto t = p->value.asTextForm();
  return t ? *t : fallback;
}

std::int32_t ObjectRecord::integer(const char* name, std::int32_t fallback) const {
  const Property* p = properties.find(name);
  if (p == nullptr) return fallback;
  auto n = p->value.asNumber();
  // Non-numbers, non-finite numbers and values outside the 32-bit range give the fallback; the
  // rest truncate toward zero, so 3.9 gives 3.
  if (!n || !std::isfinite(*n) || *n < -2147483648.0 || *n > 2147483647.0) return fallback;
  return static_cast<std::int32_t>(*n);
}

void ObjectRecord::refreshCachedFields() {
  // Absent properties leave 0 or an empty text.
  id = integer(props::kId);
  parentId = integer(props::kParentId);
  obType = integer(props::kObType);
  ownerId = integer(props::kOwnerId);
  cuid = text(props::kCuid);
  title = text(props::kName);
  progId = text(props::kProgId);
  kind = text(props::kKind);
}

std::string KindOfProgId(const std::string& progId) {
  // The prefix is stripped, case-sensitively, only when text follows it.
  const std::size_t prefix = std::strlen(progids::kPrefix);
  if (progId.size() > prefix && progId.compare(0, prefix, progids::kPrefix) == 0)
    return progId.substr(prefix);
  return progId;
}

}  // namespace sdk
