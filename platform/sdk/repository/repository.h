// sdk::Repository: the simulated repository behind the SDK stand-in.
//
// It stores the objects of the three tables, answers queries of the query
// language with rights filtering, hands out working copies that callers
// change and commit, schedules instances, keeps users, groups, credentials,
// tokens and rights, and holds the diagnostics (fault injection, call counts,
// query log) of everything the SDK is asked while it is in use.
//
// Thread safety: one reader/writer lock guards the stored objects, their
// indexes, the rights and the repository locks; queries take it shared (many
// run at once), commits and other changes exclusive. Working copies are
// copied out of the store, so a caller reads and changes them without the
// repository lock. Lock order: a collection's mutex, then its objects'
// mutexes, then the repository lock.
#ifndef SDK_REPOSITORY_REPOSITORY_H
#define SDK_REPOSITORY_REPOSITORY_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "sdk/diagnostics/activity_log.h"
#include "sdk/diagnostics/fault_injector.h"
#include "sdk/repository/directory.h"
#include "sdk/repository/object_store.h"
#include "sdk/repository/plugins.h"
#include "sdk/repository/repository_error.h"
#include "sdk/repository/rights_table.h"
#include "sdk/repository/working_object.h"

namespace sdk {

// Who runs an operation: the session's user and the session itself (the
// owner of repository locks).
struct Caller {
  std::int32_t userId = 0;
  std::uint64_t sessionId = 0;
};

struct RepositorySettings {
  // The CMS name sessions report. A password logon must name it (letter case
  // aside) unless it is empty.
  std::string cmsName;
  // Texts compare case-sensitively (=, <, IN, LIKE, ORDER BY) when true.
  bool caseSensitiveText = false;
  // Objects returned by a query answer only for the properties it selected
  // (plus their identity) when true; by default every property is readable.
  bool restrictToSelection = false;
  // The most objects a query without TOP returns; empty: no limit.
  std::optional<std::int64_t> defaultResultLimit;
  // The session's own locale (LCID) and time-zone code.
  std::int32_t sessionLocale = 1033;
  std::int32_t sessionTimeZone = 0;
  // Queries that run before a newly scheduled instance becomes visible.
  int scheduledInstanceDelay = 0;
};

// What a session's user-information object reports.
struct UserFacts {
  std::int32_t id = 0;
  std::string name;
  std::int32_t locale = 1024;
  std::int32_t timeZone = 0;
  std::int32_t productLocale = 1024;
  std::int32_t viewingLocale = 1024;
  std::map<std::string, std::string> attributes;  // decrypted
};

class Repository : public std::enable_shared_from_this<Repository> {
 public:
  // An empty repository with the fixed objects: the Everyone (1) and
  // Administrators (2) groups, the Administrator user (12), and the roots
  // 4, 16, 18, 19, 20, 21, 23, 25, 45, 47 and 48.
  static std::shared_ptr<Repository> Create(RepositorySettings settings = {});

  RepositorySettings settings() const;
  void setSettings(const RepositorySettings& settings);

  PluginRegistry& plugins() { return plugins_; }
  Directory& directory() { return directory_; }
  FaultInjector& faults() { return faults_; }
  ActivityLog& activity() { return activity_; }

  // --- Reading -------------------------------------------------------------
  // Runs a query for the caller (the COM layer logs the text). Throws RepositoryError (QuerySyntax with the
  // position, Locked for WITH LOCK on an object another session locked).
  CollectionPtr query(const std::string& text, const Caller& caller);
  RecordPtr find(std::int32_t id) const;
  RecordPtr findByCuid(const std::string& cuid) const;
  std::size_t objectCount() const;
  // The CUID of an object, empty when it does not exist.
  std::string cuidOf(std::int32_t id) const;

  // --- Changing through collections ----------------------------------------
  CollectionPtr newCollection();
  WorkingObjectPtr newObject(const std::string& progId, const Caller& caller);
  // An uncommitted copy of `source` (whose mutex the caller holds): its kind,
  // title, properties, files and principals, with an id and CUID of its own.
  WorkingObjectPtr copyObject(const WorkingObject& source, const Caller& caller);
  // Stores every pending change of the collection at once, or none.
  void commit(Collection& collection, const Caller& caller);
  // A new scheduled instance of each object of the collection, made from the
  // caller's copy (pending changes included); the stored object is unchanged.
  void schedule(Collection& collection, const Caller& caller);
  // Triggers an event: its SI_DATE becomes now. Returns the new date.
  Date fireEvent(std::int32_t eventId);
  // A temporary folder for one session (deleted by releaseSession).
  std::int32_t createTemporaryFolder(const Caller& caller);
  // Drops what a session leaves behind: its repository locks and temporary folder.
  void releaseSession(const Caller& caller, std::int32_t temporaryFolderId);

  // --- Users, groups and rights ---------------------------------------------
  std::optional<std::int32_t> findUserByName(const std::string& name) const;
  std::optional<UserFacts> userFacts(std::int32_t userId) const;
  // Groups the user belongs to, directly or through subgroups; Everyone included.
  std::set<std::int32_t> groupsOf(std::int32_t userId) const;
  bool isAdministrator(std::int32_t userId) const;
  // The answer to one right question; empty when nothing decides it.
  std::optional<std::int32_t> resolveRight(std::int32_t right, std::int32_t userId,
                                           std::int32_t objectId) const;
  void setRight(std::int32_t principalId, std::int32_t objectId, std::int32_t right, std::int32_t answer);
  void setDefaultRight(std::int32_t right, std::optional<std::int32_t> answer);

  // --- Building (test API and sample loader) --------------------------------
  // Stores a record directly. Assigns an id when it has none (0) and a CUID
  // when it has none; fills SI_PROGID's kind, type and table defaults from
  // the plug-in when missing. Returns the id.
  std::int32_t insert(ObjectRecord record);
  // Changes a stored object in place.
  void update(std::int32_t id, const std::function<void(ObjectRecord&)>& change);
  // Deletes an object and its descendants.
  void erase(std::int32_t id);
  std::string newCuid() const;
  std::uint64_t newFileId() { return nextFileId_.fetch_add(1); }

 private:
  explicit Repository(RepositorySettings settings);
  void createFixedObjects();
  std::int32_t allocateId() { return nextId_.fetch_add(1); }
  ObjectRecord blankObject(const PluginInfo& plugin, std::int32_t id, const Caller& caller) const;
  void promotePendingInstances();
  // The following expect mutex_ held (shared or exclusive).
  bool canView(std::int32_t userId, const std::set<std::int32_t>& groups, bool admin,
               const ObjectRecord& r) const;
  std::set<std::int32_t> groupsOfLocked(std::int32_t userId) const;
  std::optional<std::int32_t> resolveRightLocked(std::int32_t right, std::int32_t userId,
                                                 const std::set<std::int32_t>& groups, bool admin,
                                                 std::int32_t objectId) const;
  void fillDerived(WorkingObject& object) const;
  std::string userNameLocked(std::int32_t userId) const;
  void eraseLocked(std::int32_t id);

  mutable std::shared_mutex mutex_;
  ObjectStore store_;
  RightsTable rights_;
  std::map<std::int32_t, std::uint64_t> locks_;  // object id -> session holding its lock
  std::vector<std::pair<int, ObjectRecord>> pendingInstances_;
  RepositorySettings settings_;

  std::atomic<std::int32_t> nextId_{0};
  std::atomic<std::uint64_t> nextFileId_{1};
  std::atomic<bool> hasPendingInstances_{false};

  PluginRegistry plugins_;
  Directory directory_;
  FaultInjector faults_;
  ActivityLog activity_;
};

using RepositoryPtr = std::shared_ptr<Repository>;

}  // namespace sdk

#endif  // SDK_REPOSITORY_REPOSITORY_H
