/*
 * Builds the table of known object kinds and answers lookups against it. Entries are keyed by the
 * lower-cased identifier under one mutex; find returns a copy or synthesizes an entry, and
 * setFacet edits such a copy and stores it back through add.
 */
#include "sdk/repository/plugins.h"

#include <algorithm>

#include "sdk/repository/object_record.h"

namespace sdk {

// Linear search over the kind's facet list.
bool PluginInfo::offers(ObjectFacet facet) const {
  return std::find(facets.begin(), facets.end(), facet) != facets.end();
}

namespace {

// The kind text is derived from the identifier, so the two cannot disagree.
PluginInfo Make(const std::string& progId, std::int32_t obType, Table table,
                std::vector<ObjectFacet> facets = {}, std::vector<std::string> extensions = {}) {
  PluginInfo info;
  info.progId = progId;
  info.kind = KindOfProgId(progId);
  info.obType = obType;
  info.table = table;
  info.facets = std::move(facets);
  info.fileExtensions = std::move(extensions);
  return info;
}

}  // namespace

// Each kind gets its object type number, its table and, where given, its interfaces and file
// extensions; a repeated identifier keeps the later entry.
PluginRegistry::PluginRegistry() {
  const Table info = Table::InfoObjects;
  const Table app = Table::AppObjects;
  const Table sys = Table::SystemObjects;
  add(Make(progids::kFolder, 1, info));
  add(Make(progids::kFavoritesFolder, 18, info));
  add(Make(progids::kInbox, 19, info));
  add(Make(progids::kCategory, 20, info, {ObjectFacet::CorporateCategory}));
  add(Make(progids::kPersonalCategory, 21, info, {ObjectFacet::PersonalCategory}));
  add(Make(progids::kUser, 16, sys));
  add(Make(progids::kUserGroup, 17, sys, {ObjectFacet::UserGroup}));
  add(Make(progids::kEvent, 22, sys, {ObjectFacet::Event}));
  add(Make(progids::kUniverse, 23, app, {ObjectFacet::Plugin}, {"*.unv"}));
  add(Make("LumoraEnterprise.UniverseFolder", 24, app));
  add(Make(progids::kProgram, 8, info, {ObjectFacet::Program, ObjectFacet::Plugin}, {"*.exe"}));
  // The dashboard page is the only built-in kind with defaults: every new page starts with SI_TYPE
  // set.
  PluginInfo page = Make(progids::kDashboardPage, 40, info, {ObjectFacet::DashboardPage});
  page.defaults.set(props::kType, Value(std::int32_t{1}));
  add(std::move(page));
  add(Make("LumoraEnterprise.Korvel", 300, app));
  add(Make("LumoraEnterprise.Quenmar", 301, app));
  add(Make("LumoraEnterprise.Tamsor", 302, app));
  // Document kinds.
  const std::vector<ObjectFacet> doc{ObjectFacet::Plugin};
  add(Make("LumoraEnterprise.Report", 2, info, doc, {"*.rpt"}));
  add(Make("LumoraEnterprise.Orvik", 3, info, doc, {"*.ovd"}));
  add(Make("LumoraEnterprise.Analytic", 4, info, doc, {"*.lqd"}));
  add(Make("LumoraEnterprise.Analysis", 5, info, doc, {"*.aan"}));
  add(Make("LumoraEnterprise.Excel", 6, info, doc, {"*.xls", "*.xlsx"}));
  add(Make("LumoraEnterprise.Hyperlink", 7, info, doc));
  add(Make("LumoraEnterprise.Pdf", 9, info, doc, {"*.pdf"}));
  add(Make("LumoraEnterprise.Powerpoint", 10, info, doc, {"*.ppt", "*.pptx"}));
  add(Make("LumoraEnterprise.Rtf", 11, info, doc, {"*.rtf"}));
  add(Make("LumoraEnterprise.Txt", 12, info, doc, {"*.txt"}));
  add(Make("LumoraEnterprise.Word", 13, info, doc, {"*.doc", "*.docx"}));
  add(Make("LumoraEnterprise.FullClient", 14, info, doc, {"*.rep"}));
  add(Make("LumoraEnterprise.Velmorand.AnalysisProcess", 15, info, doc, {"*.vmi"}));
  add(Make("LumoraEnterprise.Agnostic", 25, info, doc, {"*.*"}));
  add(Make("LumoraEnterprise.Flash", 26, info, doc, {"*.swf"}));
  add(Make("LumoraEnterprise.MDAnalysis", 27, info, doc, {"*.amw"}));
  add(Make("LumoraEnterprise.BV.BrivantEnterprise", 28, info, doc, {"*.swf2"}));
}

PluginInfo PluginRegistry::find(const std::string& progId) const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byLowerProgId_.find(ToLowerAscii(progId));
    if (it != byLowerProgId_.end()) return it->second;
  }
  // An unknown kind gets object type 0, the info-object table and no interfaces or defaults.
  return Make(progId, 0, Table::InfoObjects);
}

bool PluginRegistry::isRegistered(const std::string& progId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return byLowerProgId_.count(ToLowerAscii(progId)) != 0;
}

void PluginRegistry::add(PluginInfo info) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Lower-casing the key lets an identifier differing only in case replace the earlier entry,
  // which keeps its own spelling.
  const std::string key = ToLowerAscii(info.progId);
  byLowerProgId_[key] = std::move(info);
}

void PluginRegistry::setFacet(const std::string& progId, ObjectFacet facet, bool offered) {
  // For a kind never registered this starts from the synthesized entry, and add then registers it,
  // so isRegistered turns true.
  PluginInfo info = find(progId);
  auto it = std::find(info.facets.begin(), info.facets.end(), facet);
  if (offered && it == info.facets.end()) info.facets.push_back(facet);
  if (!offered && it != info.facets.end()) info.facets.erase(it);
  add(std::move(info));
}

}  // namespace sdk
