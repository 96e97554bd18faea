// Repository: new objects, commits, scheduling, events and session leftovers.
#include <algorithm>
#include <mutex>

#include "sdk/repository/clock.h"
#include "sdk/repository/merge.h"
#include "sdk/repository/repository.h"

namespace sdk {

namespace {

// Writes the four identity properties together. Callers pass a separate newCuid value for each.
void SetIdentity(PropertyBag& props, std::int32_t id, const std::string& cuid, const std::string& guid,
                 const std::string& ruid) {
  props.set(props::kId, Value(id));
  props.set(props::kCuid, Value(cuid));
  props.set(props::kGuid, Value(guid));
  props.set(props::kRuid, Value(ruid));
}

std::string NotFound(std::int32_t id) {
  return "The object with ID " + std::to_string(id) + " does not exist.";
}

// Locks the mutexes of several objects in one fixed order (by address).
class ObjectLocks {
 public:
  // Sorting shared_ptrs compares addresses, so two threads locking overlapping sets take the
  // mutexes in the same order and cannot wait on each other in a cycle. Duplicates are removed
  // because locking a std::mutex a second time from the same thread is undefined.
  explicit ObjectLocks(std::vector<WorkingObjectPtr> objects) : objects_(std::move(objects)) {
    std::sort(objects_.begin(), objects_.end());
    objects_.erase(std::unique(objects_.begin(), objects_.end()), objects_.end());
    for (const auto& o : objects_) locks_.emplace_back(o->mutex());
  }

 private:
  // Declared before locks_, so it is destroyed after it: every mutex is unlocked while its object
  // is still kept alive.
  std::vector<WorkingObjectPtr> objects_;
  std::vector<std::unique_lock<std::mutex>> locks_;
};

// The objects to store, minus the removed ones, with every new object after a
// new parent of the same commit.
std::vector<WorkingObjectPtr> ParentsFirst(const std::vector<WorkingObjectPtr>& items,
                                           const std::vector<WorkingObjectPtr>& removed) {
  std::vector<WorkingObjectPtr> ordered;
  std::vector<WorkingObjectPtr> waiting;
  for (const auto& o : items) {
    // Removed objects are not stored. Existing objects go first because their parents are already
    // stored.
    if (std::find(removed.begin(), removed.end(), o) != removed.end()) continue;
    (o->isNew ? waiting : ordered).push_back(o);
  }
  // New objects come out in rounds: one goes out once its parent is no longer a waiting new
  // object. New A (500, parent 4) and B (501, parent 500) give A in round one and B in round two.
  while (!waiting.empty()) {
    std::set<std::int32_t> waitingIds;
    for (const auto& o : waiting) waitingIds.insert(o->working.id);
    std::vector<WorkingObjectPtr> later;
    for (const auto& o : waiting) {
      const std::int32_t parent = o->working.integer(props::kParentId);
      (waitingIds.count(parent) != 0 && parent != o->working.id ? later : ordered).push_back(o);
    }
    // A round with no progress, such as two objects each naming the other as parent, would loop
    // forever, so the rest are appended in input order.
    if (later.size() == waiting.size()) {  // a cycle: store them as they come
      ordered.insert(ordered.end(), later.begin(), later.end());
      break;
    }
    waiting = std::move(later);
  }
  return ordered;
}

}  // namespace

CollectionPtr Repository::newCollection() { return std::make_shared<Collection>(shared_from_this()); }

ObjectRecord Repository::blankObject(const PluginInfo& plugin, std::int32_t id, const Caller& caller) const {
  ObjectRecord r;
  r.table = plugin.table;
  SetIdentity(r.properties, id, newCuid(), newCuid(), newCuid());
  r.properties.set(props::kName, Value(std::string()));
  r.properties.set(props::kProgId, Value(plugin.progId));
  r.properties.set(props::kKind, Value(plugin.kind));
  r.properties.set(props::kObType, Value(plugin.obType));
  r.properties.set(props::kParentId, Value(std::int32_t{0}));
  r.properties.set(props::kOwnerId, Value(caller.userId));
  {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    r.properties.set(props::kOwner, Value(userNameLocked(caller.userId)));
  }
  return r;
}

WorkingObjectPtr Repository::newObject(const std::string& progId, const Caller& caller) {
  const PluginInfo plugin = plugins_.find(progId);
  auto object = std::make_shared<WorkingObject>();
  object->isNew = true;
  object->working = blankObject(plugin, allocateId(), caller);
  for (const Property& d : plugin.defaults.all()) object->working.properties.set(d.name, d.value, d.flags);
  object->working.refreshCachedFields();
  return object;
}

WorkingObjectPtr Repository::copyObject(const WorkingObject& source, const Caller& caller) {
  auto object = std::make_shared<WorkingObject>();
  object->isNew = true;
  object->working = source.working;
  SetIdentity(object->working.properties, allocateId(), newCuid(), newCuid(), newCuid());
  object->working.properties.set(props::kOwnerId, Value(caller.userId));
  object->working.properties.remove(props::kCreationTime);
  object->working.properties.remove(props::kUpdateTs);
  object->working.files.clear();
  for (const AttachedFile& f : source.working.files) {
    if (source.deletedFiles.count(f.fileId) == 0) object->addedFiles.push_back(f);
  }
  for (const AttachedFile& f : source.addedFiles) object->addedFiles.push_back(f);
  for (AttachedFile& f : object->addedFiles) f.fileId = newFileId();
  object->working.refreshCachedFields();
  {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    object->working.properties.set(props::kOwner, Value(userNameLocked(caller.userId)));
    fillDerived(*object);
  }
  return object;
}

void Repository::commit(Collection& collection, const Caller& caller) {
  // Lock order: the collection's mutex, then its objects' mutexes, then mutex_.
  std::lock_guard<std::mutex> collectionLock(collection.mutex());
  if (collection.repository.get() != this) {
    throw RepositoryError(ErrorKind::InvalidArgument, "The collection belongs to another repository.");
  }
  std::vector<WorkingObjectPtr> everything = collection.items;
  everything.insert(everything.end(), collection.removed.begin(), collection.removed.end());
  ObjectLocks objectLocks(everything);

  // Worked out before mutex_ is taken, since it reads only the working copies.
  const std::vector<WorkingObjectPtr> kept = ParentsFirst(collection.items, collection.removed);

  // One timestamp for every object of the commit.
  const Date now = Now();
  std::unique_lock<std::shared_mutex> lock(mutex_);
  // Validate everything before changing anything: a commit stores all or nothing.
  std::set<std::int32_t> newIds;
  std::set<std::string> newCuids;
  for (const auto& o : kept) {
    // Lets a new object name another new object of the same commit as its parent.
    if (o->isNew) newIds.insert(o->id());
  }
  auto lockedByOther = [&](std::int32_t id) {
    auto it = locks_.find(id);
    // A lock held by the caller's own session does not block.
    return it != locks_.end() && it->second != caller.sessionId;
  };
  for (const auto& o : kept) {
    ObjectRecord& w = o->working;
    w.refreshCachedFields();
    if (o->isNew) {
      if (w.cuid.empty()) throw RepositoryError(ErrorKind::InvalidArgument, "A new object needs a CUID.");
      RecordPtr same = store_.findByCuid(w.cuid);
      // The CUID must match no stored object exactly and no other new object of this commit.
      if ((same && same->cuid == w.cuid) || !newCuids.insert(w.cuid).second) {
        throw RepositoryError(ErrorKind::Conflict, "Another object already has the CUID " + w.cuid + ".");
      }
      // A parent of 0 means the top level; any other parent must be stored or be new in this
      // commit.
      if (w.parentId != 0 && !store_.find(w.parentId) && newIds.count(w.parentId) == 0) {
        throw RepositoryError(ErrorKind::NotFound,
                              "The parent object with ID " + std::to_string(w.parentId) + " does not exist.");
      }
      continue;
    }
    if (!store_.find(o->id())) throw RepositoryError(ErrorKind::NotFound, NotFound(o->id()));
    if (lockedByOther(o->id())) {
      throw RepositoryError(ErrorKind::Locked, "The object with ID " + std::to_string(o->id()) +
                                                   " is locked by another session.");
    }
    // Checked only when the parent changes. Moving 30 under itself or under its descendant 31
    // would make a cycle and is refused.
    if (w.parentId != o->original.parentId && w.parentId != 0) {
      if (!store_.find(w.parentId) && newIds.count(w.parentId) == 0) {
        throw RepositoryError(ErrorKind::NotFound,
                              "The parent object with ID " + std::to_string(w.parentId) + " does not exist.");
      }
      const auto below = store_.descendantsOf(o->id());
      if (w.parentId == o->id() || std::find(below.begin(), below.end(), w.parentId) != below.end()) {
        throw RepositoryError(ErrorKind::InvalidArgument, "An object cannot be moved below itself.");
      }
    }
  }
  // Removals are also checked before anything changes. Removed new objects were never stored, so
  // no lock can apply to them.
  for (const auto& o : collection.removed) {
    if (!o->isNew && lockedByOther(o->id())) {
      throw RepositoryError(ErrorKind::Locked, "The object with ID " + std::to_string(o->id()) +
                                                   " is locked by another session.");
    }
  }

  // Apply.
  for (const auto& o : kept) {
    if (o->isNew) {
      // A new object gets the commit's time as creation and update time, and its added files are
      // appended, with an id for any that have none.
      ObjectRecord r = o->working;
      r.properties.set(props::kCreationTime, Value(now));
      r.properties.set(props::kUpdateTs, Value(now));
      for (AttachedFile f : o->addedFiles) {
        if (f.fileId == 0) f.fileId = newFileId();
        r.files.push_back(std::move(f));
      }
      store_.put(std::move(r));
      continue;
    }
    RecordPtr stored = store_.find(o->id());
    ObjectRecord r = *stored;
    // Only the difference between original and working is applied to the current stored record, so
    // other sessions' changes to other properties survive. Files and principals are merged three
    // ways in the same manner.
    const auto changes = DiffProperties(o->original.properties, o->working.properties);
    ApplyPropertyChanges(r.properties, changes);
    r.properties.set(props::kId, Value(o->id()));
    r.files = MergeFiles(stored->files, o->original.files, o->working.files, o->deletedFiles, o->addedFiles,
                         [this] { return newFileId(); });
    r.principals = MergePrincipals(stored->principals, o->original.principals, o->working.principals);
    const bool changed =
        !changes.empty() || !(r.files == stored->files) || !(r.principals == stored->principals);
    // SI_UPDATE_TS moves only when something really changed, so committing an untouched copy
    // leaves the stored object as it was.
    if (changed) {
      r.properties.set(props::kUpdateTs, Value(now));
      store_.put(std::move(r));
    }
  }
  for (const auto& o : collection.removed) {
    // Done after the stores. eraseLocked also removes descendants, including any kept object moved
    // below a removed one.
    if (!o->isNew) eraseLocked(o->id());
  }
  for (const auto& o : kept) {
    if (o->unlockRequested) {
      auto it = locks_.find(o->id());
      // The lock is dropped only if this session holds it, but the request is cleared either way.
      if (it != locks_.end() && it->second == caller.sessionId) locks_.erase(it);
      o->unlockRequested = false;
    }
  }

  // The copies now show what is stored (other sessions' changes included).
  for (const auto& o : kept) {
    RecordPtr stored = store_.find(o->id());
    // An object no longer stored, such as one erased as a descendant, keeps its copy as it was.
    if (!stored) continue;
    o->isNew = false;
    o->original = *stored;
    o->working = *stored;
    o->deletedFiles.clear();
    o->addedFiles.clear();
    fillDerived(*o);
  }
  // Cleared only on success; a throw earlier leaves the collection as it was.
  collection.removed.clear();
}

void Repository::schedule(Collection& collection, const Caller& caller) {
  std::lock_guard<std::mutex> collectionLock(collection.mutex());
  ObjectLocks objectLocks(collection.items);
  if (collection.repository.get() != this) {
    throw RepositoryError(ErrorKind::InvalidArgument, "The collection belongs to another repository.");
  }
  // Instances are built under a shared lock and stored under an exclusive one taken afterwards.
  // allocateId and newFileId are atomic and need neither.
  std::vector<ObjectRecord> instances;
  const Date now = Now();
  {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    for (const auto& o : collection.items) {
      if (o->isNew || !store_.find(o->id())) {
        throw RepositoryError(ErrorKind::InvalidArgument, "The object with ID " + std::to_string(o->id()) +
                                                              " must be committed before it is scheduled.");
      }
      // Each instance copies the caller's working copy without principals. It gets a new identity,
      // the scheduled object as parent, the instance flag, and its own id as the new job id.
      ObjectRecord r = o->working;
      r.principals.clear();
      const std::int32_t id = allocateId();
      SetIdentity(r.properties, id, newCuid(), newCuid(), newCuid());
      r.properties.set(props::kParentId, Value(o->id()));
      r.properties.set(props::kInstance, Value(std::int32_t{1}));
      r.properties.set(props::kNewJobId, Value(id));
      const Value* type = r.properties.lookup({props::kSchedulingInfo, props::kScheduleType});
      // Recurring when the scheduling info has a non-zero schedule type; a missing type counts as
      // not recurring.
      const bool recurring = type != nullptr && type->asNumber().value_or(0) != 0;
      r.properties.set(props::kRecurring, Value(recurring));
      r.properties.set(props::kOwnerId, Value(caller.userId));
      r.properties.set(props::kOwner, Value(userNameLocked(caller.userId)));
      r.properties.set(props::kCreationTime, Value(now));
      r.properties.set(props::kUpdateTs, Value(now));
      r.files.clear();
      // Files deleted in the copy are left out and added ones are included, each with a fresh file
      // id.
      for (AttachedFile f : o->working.files) {
        if (o->deletedFiles.count(f.fileId) != 0) continue;
        f.fileId = newFileId();
        r.files.push_back(std::move(f));
      }
      for (AttachedFile f : o->addedFiles) {
        f.fileId = newFileId();
        r.files.push_back(std::move(f));
      }
      const Value* runNow = r.properties.lookup({props::kSchedulingInfo, props::kRunNow});
      // The activity log records the run-now flag, which defaults to off when it is absent.
      activity_.recordSchedule(
          ScheduleRecord{o->id(), id, runNow != nullptr && runNow->asNumber().value_or(0) != 0});
      r.refreshCachedFields();
      instances.push_back(std::move(r));
    }
  }
  std::unique_lock<std::shared_mutex> lock(mutex_);
  const int delay = settings_.scheduledInstanceDelay;
  for (ObjectRecord& r : instances) {
    // With a positive delay, the instance is parked with that count and only stored later by
    // promotePendingInstances.
    if (delay > 0) {
      pendingInstances_.emplace_back(delay, std::move(r));
      hasPendingInstances_ = true;
    } else {
      store_.put(std::move(r));
    }
  }
}

void Repository::promotePendingInstances() {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (auto it = pendingInstances_.begin(); it != pendingInstances_.end();) {
    // Each call counts every parked instance down by one: a delay of 2 is stored on the second
    // call. An instance whose parent is gone by then is dropped.
    if (--it->first <= 0) {
      if (store_.find(it->second.parentId)) store_.put(std::move(it->second));
      it = pendingInstances_.erase(it);
    } else {
      ++it;
    }
  }
  // Kept in step with the list after every pass.
  hasPendingInstances_ = !pendingInstances_.empty();
}

Date Repository::fireEvent(std::int32_t eventId) {
  // Read before taking the lock. SI_DATE and SI_UPDATE_TS get the same instant, and that instant
  // is returned.
  const Date now = Now();
  std::unique_lock<std::shared_mutex> lock(mutex_);
  RecordPtr r = store_.find(eventId);
  if (!r) throw RepositoryError(ErrorKind::NotFound, NotFound(eventId));
  ObjectRecord copy = *r;
  copy.properties.set(props::kDate, Value(now));
  copy.properties.set(props::kUpdateTs, Value(now));
  store_.put(std::move(copy));
  return now;
}

std::int32_t Repository::createTemporaryFolder(const Caller& caller) {
  ObjectRecord r;
  r.properties.set(props::kProgId, Value(std::string(progids::kFolder)));
  r.properties.set(props::kName, Value("Session " + std::to_string(caller.sessionId)));
  r.properties.set(props::kParentId, Value(ids::kTemporaryRoot));
  r.properties.set(props::kOwnerId, Value(caller.userId));
  // insert assigns the id, CUID and plug-in defaults and takes mutex_ itself.
  return insert(std::move(r));
}

void Repository::releaseSession(const Caller& caller, std::int32_t temporaryFolderId) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  // Every lock this session holds is dropped, whatever object it is on.
  for (auto it = locks_.begin(); it != locks_.end();) {
    it = it->second == caller.sessionId ? locks_.erase(it) : std::next(it);
  }
  // 0 means the session has no folder. Erasing the folder also removes everything stored below it.
  if (temporaryFolderId != 0) eraseLocked(temporaryFolderId);
}

}  // namespace sdk
