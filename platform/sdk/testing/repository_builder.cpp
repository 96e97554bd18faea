/*
 * Creates repository objects directly in the Repository it wraps, with no commit step. add is the
 * path every new object takes: it copies an ObjectSpec into an ObjectRecord, inserts it and
 * returns the new id. The typed helpers fill an ObjectSpec with a fixed ProgID, parent and
 * properties, then call add. user also sets the password and creates the user's personal roots.
 * addMember, addSubgroup and setProperty change records already inserted, through
 * Repository::update.
 */
#include "sdk/testing/repository_builder.h"

#include "sdk/repository/list_bag.h"
#include "sdk/repository/secret_text.h"

namespace sdk::testing {

namespace {

// When EncryptSecret returns nothing, the whole user creation fails with ErrorKind::Failed.
std::string Encrypt(const std::string& plain) {
  auto cipher = EncryptSecret(plain);
  if (!cipher)
    throw RepositoryError(ErrorKind::Failed, "Secret attributes need the platform key (none is set).");
  return *cipher;
}

}  // namespace

RepositoryBuilder::RepositoryBuilder(RepositorySettings settings)
    : repo_(Repository::Create(std::move(settings))) {}

RepositoryBuilder::RepositoryBuilder(RepositoryPtr existing) : repo_(std::move(existing)) {}

// spec.properties go in first and the named fields are set over them, so a ProgID, name, parent or
// owner entry inside properties is replaced. id, CUID and description are set only when given,
// leaving id and CUID to the repository otherwise. The owner's title is copied in only when the
// owner record exists.
std::int32_t RepositoryBuilder::add(ObjectSpec spec) {
  ObjectRecord r;
  r.properties = std::move(spec.properties);
  if (spec.id != 0) r.properties.set(props::kId, Value(spec.id));
  if (!spec.cuid.empty()) r.properties.set(props::kCuid, Value(spec.cuid));
  r.properties.set(props::kProgId, Value(spec.progId));
  r.properties.set(props::kName, Value(spec.title));
  r.properties.set(props::kParentId, Value(spec.parentId));
  if (!spec.description.empty()) r.properties.set(props::kDescription, Value(spec.description));
  r.properties.set(props::kOwnerId, Value(spec.ownerId));
  if (RecordPtr owner = repo_->find(spec.ownerId)) r.properties.set(props::kOwner, Value(owner->title));
  r.files = std::move(spec.files);
  return repo_->insert(std::move(r));
}

std::int32_t RepositoryBuilder::simple(const char* progId, const std::string& title, std::int32_t parentId) {
  ObjectSpec spec;
  spec.progId = progId;
  spec.title = title;
  spec.parentId = parentId;
  return add(std::move(spec));
}

// The user can own itself only once add has returned its id, so the owner is set afterwards. The
// password goes to the directory, not into the record's properties.
UserIds RepositoryBuilder::user(UserSpec spec) {
  ObjectSpec object;
  object.progId = progids::kUser;
  object.title = spec.name;
  object.parentId = ids::kUsersRoot;
  object.properties.set(props::kUserLocale, Value(spec.locale));
  object.properties.set(props::kUserTimeZone, Value(spec.timeZone));
  object.properties.set(props::kProductLocale, Value(spec.productLocale));
  object.properties.set(props::kViewingLocale, Value(spec.viewingLocale));
  // The attributes bag is created only when there is something to store; secret values are
  // encrypted and flagged kFlagEncrypted.
  if (!spec.attributes.empty() || !spec.secretAttributes.empty()) {
    PropertyBag& attributes = object.properties.childBag(props::kUserAttributes);
    for (const auto& [name, value] : spec.attributes) attributes.set(name, Value(value));
    for (const auto& [name, value] : spec.secretAttributes)
      attributes.set(name, Value(Encrypt(value)), kFlagEncrypted);
  }
  UserIds ids;
  ids.user = add(std::move(object));
  repo_->update(ids.user, [&](ObjectRecord& r) { r.properties.set(props::kOwnerId, Value(ids.user)); });
  repo_->directory().setPassword(ids.user, spec.password);
  // Each personal root is titled with the user's name, owned by the user and placed under its
  // fixed root. Its id goes into ids through the tuple's pointer, and with personalRoots false all
  // three ids stay 0.
  if (spec.personalRoots) {
    for (auto [progId, parent, out] :
         {std::tuple{progids::kFavoritesFolder, ids::kFavoritesRoot, &ids.favorites},
          std::tuple{progids::kInbox, ids::kInboxRoot, &ids.inbox},
          std::tuple{progids::kPersonalCategory, ids::kPersonalCategoryRoot, &ids.personalCategories}}) {
      ObjectSpec root;
      root.progId = progId;
      root.title = spec.name;
      root.parentId = parent;
      root.ownerId = ids.user;
      *out = add(std::move(root));
    }
  }
  return ids;
}

UserIds RepositoryBuilder::user(const std::string& name, const std::string& password) {
  UserSpec spec;
  spec.name = name;
  spec.password = password;
  return user(std::move(spec));
}

std::int32_t RepositoryBuilder::group(const std::string& name, const std::vector<std::int32_t>& members,
                                      const std::vector<std::int32_t>& subgroups) {
  ObjectSpec spec;
  spec.progId = progids::kUserGroup;
  spec.title = name;
  spec.parentId = ids::kGroupsRoot;
  PropertyBag& users = spec.properties.childBag(props::kGroupMembers);
  // Total is set before appending, so a group with no members still carries a count of 0. The
  // subgroups bag exists only when subgroups are given.
  users.set(props::kTotal, Value(std::int32_t{0}));
  for (std::int32_t m : members) AppendListItem(users, m);
  if (!subgroups.empty()) {
    PropertyBag& subs = spec.properties.childBag(props::kSubGroups);
    for (std::int32_t g : subgroups) AppendListItem(subs, g);
  }
  return add(std::move(spec));
}

// Appends to the existing group's member list in place.
void RepositoryBuilder::addMember(std::int32_t groupId, std::int32_t userId) {
  repo_->update(
      groupId, [&](ObjectRecord& r) { AppendListItem(r.properties.childBag(props::kGroupMembers), userId); });
}

void RepositoryBuilder::addSubgroup(std::int32_t groupId, std::int32_t subgroupId) {
  repo_->update(groupId, [&](ObjectRecord& r) {
    AppendListItem(r.properties.childBag(props::kSubGroups), subgroupId);
  });
}

std::int32_t RepositoryBuilder::folder(const std::string& title, std::int32_t parentId) {
  return simple(progids::kFolder, title, parentId);
}

std::int32_t RepositoryBuilder::document(const std::string& progId, const std::string& title,
                                         std::int32_t parentId,
                                         const std::vector<std::string>& fileContents) {
  ObjectSpec spec;
  spec.progId = progId;
  spec.title = title;
  spec.parentId = parentId;
  for (std::size_t i = 0; i < fileContents.size(); ++i) {
    AttachedFile f;
    // The first file is named after the title and later ones add their position: title Q3 with
    // three contents gives Q3, Q3-2 and Q3-3.
    f.name = i == 0 ? title : title + "-" + std::to_string(i + 1);
    f.bytes.assign(fileContents[i].begin(), fileContents[i].end());
    spec.files.push_back(std::move(f));
  }
  return add(std::move(spec));
}

std::int32_t RepositoryBuilder::category(const std::string& title, std::int32_t parentId,
                                         const std::vector<std::int32_t>& documents) {
  ObjectSpec spec;
  spec.progId = progids::kCategory;
  spec.title = title;
  spec.parentId = parentId;
  PropertyBag& docs = spec.properties.childBag(props::kDocuments);
  for (std::int32_t d : documents) AppendListItem(docs, d);
  return add(std::move(spec));
}

std::int32_t RepositoryBuilder::personalCategory(const std::string& title, std::int32_t parentId,
                                                 const std::vector<std::int32_t>& documents) {
  ObjectSpec spec;
  spec.progId = progids::kPersonalCategory;
  spec.title = title;
  spec.parentId = parentId;
  // The owner comes from the parent record when one exists; otherwise the ObjectSpec default
  // applies.
  if (RecordPtr parent = repo_->find(parentId)) spec.ownerId = parent->ownerId;
  PropertyBag& docs = spec.properties.childBag(props::kDocuments);
  for (std::int32_t d : documents) AppendListItem(docs, d);
  return add(std::move(spec));
}

std::int32_t RepositoryBuilder::universe(const std::string& title, std::int32_t parentId,
                                         const std::string& description) {
  ObjectSpec spec;
  spec.progId = progids::kUniverse;
  spec.title = title;
  spec.parentId = parentId;
  spec.description = description;
  return add(std::move(spec));
}

std::int32_t RepositoryBuilder::dashboardPage(const std::string& title, std::int32_t parentId,
                                              const std::string& content) {
  ObjectSpec spec;
  spec.progId = progids::kDashboardPage;
  spec.title = title;
  spec.parentId = parentId;
  // An empty content leaves the data property unset rather than empty.
  if (!content.empty()) spec.properties.set(props::kData, Value(content));
  return add(std::move(spec));
}

std::int32_t RepositoryBuilder::program(const std::string& title, std::int32_t parentId) {
  return simple(progids::kProgram, title, parentId);
}

std::int32_t RepositoryBuilder::event(const std::string& name) {
  ObjectSpec spec;
  spec.progId = progids::kEvent;
  spec.title = name;
  spec.parentId = ids::kEventsRoot;
  // Events always start with date 0.
  spec.properties.set(props::kDate, Value(Date{0}));
  return add(std::move(spec));
}

std::int32_t RepositoryBuilder::applicationObject(const std::string& kind, const std::string& title) {
  ObjectSpec spec;
  // kind is appended to the shared prefix and also stored as its own property.
  spec.progId = std::string(progids::kPrefix) + kind;
  spec.title = title;
  spec.parentId = ids::kApplicationRoot;
  spec.properties.set(props::kKind, Value(kind));
  return add(std::move(spec));
}

void RepositoryBuilder::setProperty(std::int32_t id, const std::string& name, Value value,
                                    std::uint32_t flags) {
  // flags go to PropertyBag::set with the value, as kFlagEncrypted does in user().
  repo_->update(id, [&](ObjectRecord& r) { r.properties.set(name, std::move(value), flags); });
}

void RepositoryBuilder::grant(std::int32_t principalId, std::int32_t objectId, std::int32_t right,
                              std::int32_t answer) {
  repo_->setRight(principalId, objectId, right, answer);
}

void RepositoryBuilder::registerToken(const std::string& token, std::int32_t userId) {
  repo_->directory().registerToken(token, userId);
}

void RepositoryBuilder::setPassword(std::int32_t userId, const std::string& password) {
  repo_->directory().setPassword(userId, password);
}

}  // namespace sdk::testing
