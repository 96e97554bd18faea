/*
 * Sets up the repository with its fixed objects and carries out direct reads, the building calls
 * (insert, update, erase) and the resolution of group membership and rights. Public methods take
 * mutex_ shared to read or exclusive to change, then call the *Locked helpers, which expect it
 * held. The constructor is private, so instances come from Create, which adds the fixed objects
 * once construction is done. A right is decided by walking from the object up through its
 * ancestors, asking the user's entry and then each group's, before the owner-form, administrator
 * and default fallbacks.
 */
#include "sdk/repository/repository.h"

#include <algorithm>

#include "quastelw/guid.h"
#include "sdk/repository/clock.h"
#include "sdk/repository/list_bag.h"
#include "sdk/repository/secret_text.h"

namespace sdk {

namespace {

// One seeded object; a parentId of 0 places it at the top level.
struct FixedObject {
  std::int32_t id;
  const char* progId;
  const char* title;
  std::int32_t parentId;
};

// Each row is stored through insert with its own id, and insert raises nextId_ past any row id at
// or above it.
constexpr FixedObject kFixedObjects[] = {
    {ids::kApplicationRoot, "LumoraEnterprise.Folder", "Application Folder", 0},
    {ids::kTemporaryRoot, "LumoraEnterprise.Folder", "Temporary Folders", 0},
    {ids::kFavoritesRoot, "LumoraEnterprise.Folder", "User Folders", 0},
    {ids::kUsersRoot, "LumoraEnterprise.Folder", "Users", 0},
    {ids::kGroupsRoot, "LumoraEnterprise.Folder", "User Groups", 0},
    {ids::kEventsRoot, "LumoraEnterprise.Folder", "Events", 0},
    {ids::kCorporateRoot, "LumoraEnterprise.Folder", "Root Folder", 0},
    {ids::kUniverseRoot, "LumoraEnterprise.UniverseFolder", "Universes", 0},
    // The two category roots hold categories but are none themselves: a
    // listing of every object of a category kind does not return them.
    {ids::kCorporateCategoryRoot, "LumoraEnterprise.Folder", "Corporate Categories", 0},
    {ids::kPersonalCategoryRoot, "LumoraEnterprise.Folder", "Personal Categories", 0},
    {ids::kInboxRoot, "LumoraEnterprise.Folder", "Inboxes", 0},
    {ids::kEveryoneGroup, "LumoraEnterprise.UserGroup", "Everyone", ids::kGroupsRoot},
    {ids::kAdministratorsGroup, "LumoraEnterprise.UserGroup", "Administrators", ids::kGroupsRoot},
    {ids::kAdministratorUser, "LumoraEnterprise.User", "Administrator", ids::kUsersRoot},
};

// The ids listed in an id-list bag (SI_TOTAL, then "1".."n").
std::vector<std::int32_t> IdsOfList(const ObjectRecord& r, const char* bagName) {
  // An absent property, or one that is not a bag, gives an empty list. Items without a numeric
  // value are skipped, and numeric ones are cast to int32.
  std::vector<std::int32_t> out;
  const Property* p = r.properties.find(bagName);
  if (p == nullptr || !p->value.isBag() || !p->value.bag()) return out;
  for (const Property* item : ListItems(*p->value.bag())) {
    if (auto n = item->value.asNumber()) out.push_back(static_cast<std::int32_t>(*n));
  }
  return out;
}

// A value with no text form gives an empty string. Encrypted values go through DecryptSecret, and
// a failed decryption also gives an empty string, not the stored text.
std::string DecryptedText(const Property& p) {
  auto text = p.value.asTextForm();
  if (!text) return std::string();
  if ((p.flags & kFlagEncrypted) == 0) return *text;
  return DecryptSecret(*text).value_or(std::string());
}

}  // namespace

std::shared_ptr<Repository> Repository::Create(RepositorySettings settings) {
  // new instead of make_shared because the constructor is private. Owning the object through a
  // shared_ptr lets shared_from_this work later, for example in newCollection.
  std::shared_ptr<Repository> repo(new Repository(std::move(settings)));
  repo->createFixedObjects();
  return repo;
}

Repository::Repository(RepositorySettings settings) : settings_(std::move(settings)) {
  // Fixed objects inserted afterwards raise this further if their ids are not below it.
  nextId_ = ids::kFirstFreeId;
  // Everybody may view every object unless a right says otherwise.
  rights_.setDefault(rights::kView, 1);
}

void Repository::createFixedObjects() {
  for (const FixedObject& f : kFixedObjects) {
    ObjectRecord r;
    r.properties.set(props::kId, Value(f.id));
    r.properties.set(props::kProgId, Value(std::string(f.progId)));
    r.properties.set(props::kName, Value(std::string(f.title)));
    r.properties.set(props::kParentId, Value(f.parentId));
    insert(std::move(r));
  }
  // The one-member list uses the SI_TOTAL-then-"1" form that IdsOfList reads, which makes the
  // Administrator user an administrator.
  update(ids::kAdministratorsGroup, [](ObjectRecord& r) {
    PropertyBag& members = r.properties.childBag(props::kGroupMembers);
    members.set(props::kTotal, Value(std::int32_t{1}));
    members.set("1", Value(ids::kAdministratorUser));
  });
}

RepositorySettings Repository::settings() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  // A copy is returned, so a later setSettings does not change what the caller holds.
  return settings_;
}

void Repository::setSettings(const RepositorySettings& settings) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  settings_ = settings;
}

RecordPtr Repository::find(std::int32_t id) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return store_.find(id);
}

RecordPtr Repository::findByCuid(const std::string& cuid) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return store_.findByCuid(cuid);
}

std::size_t Repository::objectCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return store_.size();
}

std::string Repository::cuidOf(std::int32_t id) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  RecordPtr r = store_.find(id);
  return r ? r->cuid : std::string();
}

// A fresh GUID string on each call. It is also used for GUID and RUID values, and it needs no
// lock.
std::string Repository::newCuid() const { return QUASTEL_NS::SGUID::create().toUTF8String().str(); }

std::int32_t Repository::insert(ObjectRecord record) {
  // Called first so record.id, cuid and progId reflect the properties. It is called again after
  // the defaults so the id allocated below is picked up.
  record.refreshCachedFields();
  const PluginInfo plugin = plugins_.find(record.progId);
  // An id of 0 means none and gets the next free one.
  if (record.id == 0) record.properties.set(props::kId, Value(allocateId()));
  if (record.cuid.empty()) record.properties.set(props::kCuid, Value(newCuid()));
  if (record.properties.find(props::kGuid) == nullptr) record.properties.set(props::kGuid, Value(newCuid()));
  if (record.properties.find(props::kRuid) == nullptr) record.properties.set(props::kRuid, Value(newCuid()));
  if (record.properties.find(props::kKind) == nullptr)
    record.properties.set(props::kKind, Value(plugin.kind));
  if (record.properties.find(props::kObType) == nullptr)
    record.properties.set(props::kObType, Value(plugin.obType));
  if (record.properties.find(props::kName) == nullptr)
    record.properties.set(props::kName, Value(std::string()));
  if (record.properties.find(props::kParentId) == nullptr) {
    record.properties.set(props::kParentId, Value(std::int32_t{0}));
  }
  // Plug-in defaults fill only the names the record lacks, so values set by the caller win.
  for (const Property& d : plugin.defaults.all()) {
    if (record.properties.find(d.name) == nullptr) record.properties.set(d.name, d.value, d.flags);
  }
  const Date now = Now();
  if (record.properties.find(props::kCreationTime) == nullptr)
    record.properties.set(props::kCreationTime, Value(now));
  if (record.properties.find(props::kUpdateTs) == nullptr)
    record.properties.set(props::kUpdateTs, Value(now));
  record.table = plugin.table;
  for (auto& f : record.files) {
    if (f.fileId == 0) f.fileId = newFileId();
  }
  record.refreshCachedFields();
  const std::int32_t id = record.id;
  // Everything above works on the caller's record, so the exclusive lock is held only to store it.
  std::unique_lock<std::shared_mutex> lock(mutex_);
  std::int32_t next = nextId_.load();
  // Raises nextId_ to id + 1 only when id is at or above it, so allocateId never hands out a
  // stored id. With nextId_ at 100, storing 250 makes it 251, while storing 50 leaves it. A failed
  // exchange reloads next, and the loop ends once id < next.
  while (id >= next && !nextId_.compare_exchange_weak(next, id + 1)) {
  }
  store_.put(std::move(record));
  return id;
}

void Repository::update(std::int32_t id, const std::function<void(ObjectRecord&)>& change) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  RecordPtr r = store_.find(id);
  if (!r)
    throw RepositoryError(ErrorKind::NotFound,
                          "The object with ID " + std::to_string(id) + " does not exist.");
  // The change runs on a copy, so nothing is stored if it throws. The id is written back
  // afterwards, so the change cannot renumber the object.
  ObjectRecord copy = *r;
  change(copy);
  copy.properties.set(props::kId, Value(id));
  for (auto& f : copy.files) {
    if (f.fileId == 0) f.fileId = newFileId();
  }
  store_.put(std::move(copy));
}

void Repository::erase(std::int32_t id) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  eraseLocked(id);
}

void Repository::eraseLocked(std::int32_t id) {
  // The object goes last, after all of its descendants. User records are also taken out of the
  // directory, and any repository lock on a removed id is dropped.
  std::vector<std::int32_t> doomed = store_.descendantsOf(id);
  doomed.push_back(id);
  for (std::int32_t victim : doomed) {
    RecordPtr r = store_.find(victim);
    if (r && EqualsIgnoreCase(r->progId, progids::kUser)) directory_.removeUser(victim);
    store_.erase(victim);
    locks_.erase(victim);
  }
}

// --- Users, groups and rights -------------------------------------------------

std::optional<std::int32_t> Repository::findUserByName(const std::string& name) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  // A linear search over user objects, matching the title case-insensitively. The first match in
  // withProgId's order wins.
  for (std::int32_t id : store_.withProgId(progids::kUser)) {
    RecordPtr r = store_.find(id);
    if (r && EqualsIgnoreCase(r->title, name)) return id;
  }
  return std::nullopt;
}

std::string Repository::userNameLocked(std::int32_t userId) const {
  RecordPtr r = store_.find(userId);
  return r ? r->title : std::string();
}

std::optional<UserFacts> Repository::userFacts(std::int32_t userId) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  RecordPtr r = store_.find(userId);
  // Only user objects have facts. Locales fall back to 1024 and the time zone to 0 when the
  // property is missing.
  if (!r || !EqualsIgnoreCase(r->progId, progids::kUser)) return std::nullopt;
  UserFacts facts;
  facts.id = userId;
  facts.name = r->title;
  facts.locale = r->integer(props::kUserLocale, 1024);
  facts.timeZone = r->integer(props::kUserTimeZone, 0);
  facts.productLocale = r->integer(props::kProductLocale, 1024);
  facts.viewingLocale = r->integer(props::kViewingLocale, 1024);
  if (const Property* p = r->properties.find(props::kUserAttributes);
      p && p->value.isBag() && p->value.bag()) {
    for (const Property& a : p->value.bag()->all()) facts.attributes[a.name] = DecryptedText(a);
  }
  return facts;
}

std::set<std::int32_t> Repository::groupsOf(std::int32_t userId) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return groupsOfLocked(userId);
}

std::set<std::int32_t> Repository::groupsOfLocked(std::int32_t userId) const {
  // Everyone is always included. A single pass over all groups records the user's direct groups
  // and builds the reverse subgroup map.
  std::set<std::int32_t> groups{ids::kEveryoneGroup};
  std::map<std::int32_t, std::vector<std::int32_t>> parentsOf;  // subgroup -> groups that list it
  const std::vector<std::int32_t> all = store_.withProgId(progids::kUserGroup);
  std::vector<std::int32_t> pending;
  for (std::int32_t g : all) {
    RecordPtr r = store_.find(g);
    if (!r) continue;
    const auto members = IdsOfList(*r, props::kGroupMembers);
    if (std::find(members.begin(), members.end(), userId) != members.end() && groups.insert(g).second) {
      pending.push_back(g);
    }
    for (std::int32_t sub : IdsOfList(*r, props::kSubGroups)) parentsOf[sub].push_back(g);
  }
  // Everyone was in the set from the start, so the membership check never pushed it; pushing it
  // here adds groups that list Everyone as a subgroup.
  pending.push_back(ids::kEveryoneGroup);
  // Climbs from each group to the groups that list it. insert().second keeps a group from being
  // visited twice, so cycles end. A user in 5, with 7 listing 5 as a subgroup, gets {1, 5, 7}.
  while (!pending.empty()) {
    const std::int32_t g = pending.back();
    pending.pop_back();
    for (std::int32_t parent : parentsOf[g]) {
      if (groups.insert(parent).second) pending.push_back(parent);
    }
  }
  return groups;
}

bool Repository::isAdministrator(std::int32_t userId) const {
  // Membership through nested groups counts as well.
  return groupsOf(userId).count(ids::kAdministratorsGroup) != 0;
}

std::optional<std::int32_t> Repository::resolveRight(std::int32_t right, std::int32_t userId,
                                                     std::int32_t objectId) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  // The groups are computed under the same shared lock as the right lookup.
  const auto groups = groupsOfLocked(userId);
  return resolveRightLocked(right, userId, groups, groups.count(ids::kAdministratorsGroup) != 0, objectId);
}

std::optional<std::int32_t> Repository::resolveRightLocked(std::int32_t right, std::int32_t userId,
                                                           const std::set<std::int32_t>& groups, bool admin,
                                                           std::int32_t objectId) const {
  RecordPtr object = store_.find(objectId);
  if (!object) return std::nullopt;
  // The object itself, then the ids ancestorsOf gives. At each level the user's own entry beats
  // any group's, groups are asked in ascending id order, and the first answer found ends the
  // search.
  std::vector<std::int32_t> chain{objectId};
  const auto ancestors = store_.ancestorsOf(*object);
  chain.insert(chain.end(), ancestors.begin(), ancestors.end());
  for (std::int32_t id : chain) {
    if (auto answer = rights_.find(userId, id, right)) return answer;
    for (std::int32_t g : groups) {
      if (auto answer = rights_.find(g, id, right)) return answer;
    }
  }
  // With no explicit answer, an owner-form right applies only to the owner, who is asked again for
  // the plain right with that bit cleared. Anyone else gets an empty answer.
  if ((right & rights::kOwnerForm) != 0) {
    if (object->ownerId != userId) return std::nullopt;
    return resolveRightLocked(right & ~rights::kOwnerForm, userId, groups, admin, objectId);
  }
  // Administrators get 1. Everyone else gets the default, which may be empty.
  if (admin) return 1;
  return rights_.defaultFor(right);
}

bool Repository::canView(std::int32_t userId, const std::set<std::int32_t>& groups, bool admin,
                         const ObjectRecord& r) const {
  // Administrators, the owner and a user reading their own record see it without any lookup.
  if (admin || r.ownerId == userId || r.id == userId) return true;
  // When no entry mentions View, the walk up the ancestors would find nothing, so the default
  // decides directly. Only an answer of 1 makes an object visible.
  if (!rights_.mentions(rights::kView)) return rights_.defaultFor(rights::kView).value_or(0) == 1;
  return resolveRightLocked(rights::kView, userId, groups, admin, r.id).value_or(0) == 1;
}

void Repository::setRight(std::int32_t principalId, std::int32_t objectId, std::int32_t right,
                          std::int32_t answer) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  rights_.set(principalId, objectId, right, answer);
}

void Repository::setDefaultRight(std::int32_t right, std::optional<std::int32_t> answer) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  rights_.setDefault(right, answer);
}

}  // namespace sdk
