// sdk::PluginRegistry: what the repository knows about each object kind.
//
// A plug-in names an object-kind identifier ("LumoraEnterprise.Folder"),
// its kind text (SI_KIND), its object type number (SI_OBTYPE, the number a
// right's kind part is built from), the table its objects live in, the
// properties a new object starts with, the file extensions it declares, and
// which optional interfaces its objects offer. Kinds not registered still
// work: they get an object type of 0, the info-object table and no
// interfaces. Thread-safe.
#ifndef SDK_REPOSITORY_PLUGINS_H
#define SDK_REPOSITORY_PLUGINS_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/repository/property_bag.h"
#include "sdk/repository/well_known.h"

namespace sdk {

enum class ObjectFacet {
  Plugin,  // the plug-in interface (file extensions)
  CorporateCategory,
  PersonalCategory,
  UserGroup,
  Program,
  DashboardPage,
  Event,
};

struct PluginInfo {
  std::string progId;
  std::string kind;
  std::int32_t obType = 0;
  Table table = Table::InfoObjects;
  PropertyBag defaults;                     // copied into every new object of the kind
  std::vector<std::string> fileExtensions;  // e.g. "*.xls"
  std::vector<ObjectFacet> facets;

  bool offers(ObjectFacet facet) const;
};

class PluginRegistry {
 public:
  // The built-in kinds: folders, inboxes, categories, users, groups, events,
  // universes, programs, dashboard pages, the application objects and the
  // document kinds.
  PluginRegistry();

  // The plug-in of a kind (compared without regard to letter case); a
  // synthesized one for kinds never registered.
  PluginInfo find(const std::string& progId) const;
  bool isRegistered(const std::string& progId) const;
  // Adds or replaces a kind.
  void add(PluginInfo info);
  // Withholds (or gives back) one interface of a kind, so callers can be
  // tested against objects that do not offer it.
  void setFacet(const std::string& progId, ObjectFacet facet, bool offered);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, PluginInfo> byLowerProgId_;
};

}  // namespace sdk

#endif  // SDK_REPOSITORY_PLUGINS_H
