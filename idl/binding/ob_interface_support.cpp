/*
 * Compares repository ids for narrowing; a null id never matches.
 */
#include "binding/ob_interface_support.h"

#include <cstring>

bool OBSameRepositoryId(const char* id, const char* own) noexcept {
  return id != nullptr && std::strcmp(id, own) == 0;
}
