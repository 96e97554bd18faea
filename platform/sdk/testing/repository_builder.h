// sdk::testing::RepositoryBuilder: builds a repository in a few lines.
//
//   RepositoryBuilder b;
//   auto alice = b.user("alice", "secret");
//   auto sales = b.group("Sales", {alice.user});
//   auto reports = b.folder("Reports");
//   auto doc = b.document("LumoraEnterprise.Pdf", "Q3", reports, {"%PDF-1.4 ..."});
//   b.grant(alice.user, reports, sdk::rights::kView, 2);  // hide the folder from alice
//   sdk::testing::ScopedRepository use(b.repository());
//
// Every call stores at once (no commit needed) and returns the new object's
// id. Objects are owned by the Administrator unless the spec names an owner.
// The same builder serves the sample-repository loader.
#ifndef SDK_TESTING_REPOSITORY_BUILDER_H
#define SDK_TESTING_REPOSITORY_BUILDER_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sdk/repository/repository.h"

namespace sdk::testing {

struct ObjectSpec {
  std::string progId;
  std::string title;
  std::int32_t parentId = 0;
  std::string description;
  std::int32_t ownerId = ids::kAdministratorUser;
  PropertyBag properties;           // further properties, stored as given
  std::vector<AttachedFile> files;  // attached files, in order
  std::string cuid;                 // empty: a new CUID
  std::int32_t id = 0;              // 0: the next free id
};

struct UserSpec {
  std::string name;
  std::string password;
  std::int32_t locale = 1024;  // LCID; 1024: none
  std::int32_t timeZone = 0;   // time-zone code; 0: none
  std::int32_t productLocale = 1024;
  std::int32_t viewingLocale = 1024;
  std::map<std::string, std::string> attributes;        // e.g. DBUSER
  std::map<std::string, std::string> secretAttributes;  // e.g. DBPASS, stored encrypted
  bool personalRoots = true;  // favorites folder (under 18), inbox (48), personal categories (47)
};

struct UserIds {
  std::int32_t user = 0;
  std::int32_t favorites = 0;
  std::int32_t inbox = 0;
  std::int32_t personalCategories = 0;
};

class RepositoryBuilder {
 public:
  explicit RepositoryBuilder(RepositorySettings settings = {});
  explicit RepositoryBuilder(RepositoryPtr existing);

  const RepositoryPtr& repository() const { return repo_; }

  std::int32_t add(ObjectSpec spec);

  UserIds user(UserSpec spec);
  UserIds user(const std::string& name, const std::string& password);
  std::int32_t group(const std::string& name, const std::vector<std::int32_t>& members = {},
                     const std::vector<std::int32_t>& subgroups = {});
  void addMember(std::int32_t groupId, std::int32_t userId);
  void addSubgroup(std::int32_t groupId, std::int32_t subgroupId);

  std::int32_t folder(const std::string& title, std::int32_t parentId = ids::kCorporateRoot);
  // A document of a kind with one attached file per content (named after the
  // title, numbered from the second on).
  std::int32_t document(const std::string& progId, const std::string& title, std::int32_t parentId,
                        const std::vector<std::string>& fileContents = {});
  std::int32_t category(const std::string& title, std::int32_t parentId = ids::kCorporateCategoryRoot,
                        const std::vector<std::int32_t>& documents = {});
  std::int32_t personalCategory(const std::string& title, std::int32_t parentId,
                                const std::vector<std::int32_t>& documents = {});
  std::int32_t universe(const std::string& title, std::int32_t parentId = ids::kUniverseRoot,
                        const std::string& description = "");
  std::int32_t dashboardPage(const std::string& title, std::int32_t parentId,
                             const std::string& content = "");
  std::int32_t program(const std::string& title, std::int32_t parentId);
  std::int32_t event(const std::string& name);
  // An application object of kind Korvel, Quenmar or Tamsor (under 4, in ci_appobjects).
  std::int32_t applicationObject(const std::string& kind, const std::string& title);

  void setProperty(std::int32_t id, const std::string& name, Value value, std::uint32_t flags = 0);
  void grant(std::int32_t principalId, std::int32_t objectId, std::int32_t right, std::int32_t answer = 1);
  void registerToken(const std::string& token, std::int32_t userId);
  // Sets the password of any user (the fixed Administrator, 12, has none).
  void setPassword(std::int32_t userId, const std::string& password);

 private:
  std::int32_t simple(const char* progId, const std::string& title, std::int32_t parentId);

  RepositoryPtr repo_;
};

}  // namespace sdk::testing

#endif  // SDK_TESTING_REPOSITORY_BUILDER_H
