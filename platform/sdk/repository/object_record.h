// sdk::ObjectRecord: one stored repository object.
//
// The property bag is the single truth: the id, CUID, title (SI_NAME),
// object-kind identifier (SI_PROGID), kind text (SI_KIND), object type
// (SI_OBTYPE) and parent (SI_PARENTID) are properties like any other, so a
// change through the bag, through a typed setter or through a query all see
// the same value. The typed copies below are refreshed from the bag
// (refreshCachedFields) after every change, for the indexes and the query
// evaluator. Attached files and security principals live beside the bag.
#ifndef SDK_REPOSITORY_OBJECT_RECORD_H
#define SDK_REPOSITORY_OBJECT_RECORD_H

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/repository/property_bag.h"
#include "sdk/repository/well_known.h"

namespace sdk {

struct AttachedFile {
  std::uint64_t fileId = 0;  // stable identity, so a commit can merge file changes
  std::string name;
  std::vector<unsigned char> bytes;
  friend bool operator==(const AttachedFile& a, const AttachedFile& b) {
    return a.fileId == b.fileId && a.name == b.name && a.bytes == b.bytes;
  }
};

struct PrincipalEntry {
  std::int32_t principalId = 0;
  std::int32_t role = 0;  // the principal's one numeric setting
  bool inheritFolders = true;
  bool inheritGroups = true;
  friend bool operator==(const PrincipalEntry& a, const PrincipalEntry& b) {
    return a.principalId == b.principalId && a.role == b.role && a.inheritFolders == b.inheritFolders &&
           a.inheritGroups == b.inheritGroups;
  }
};

struct ObjectRecord {
  Table table = Table::InfoObjects;
  PropertyBag properties;
  std::vector<AttachedFile> files;
  std::vector<PrincipalEntry> principals;

  // Typed copies of the bag's identity properties (see above).
  std::int32_t id = 0;
  std::int32_t parentId = 0;
  std::int32_t obType = 0;
  std::int32_t ownerId = 0;
  std::string cuid;
  std::string title;
  std::string progId;
  std::string kind;

  void refreshCachedFields();
  // Text / integer property of the bag, or the fallback.
  std::string text(const char* name, const std::string& fallback = std::string()) const;
  std::int32_t integer(const char* name, std::int32_t fallback = 0) const;
};

// The kind text of an object-kind identifier: the part after "LumoraEnterprise.".
std::string KindOfProgId(const std::string& progId);

}  // namespace sdk

#endif  // SDK_REPOSITORY_OBJECT_RECORD_H
