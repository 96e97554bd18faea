// Repository::query and the facts the evaluator reads from stored objects.
#include <algorithm>

#include "sdk/query/evaluator.h"
#include "sdk/query/parser.h"
#include "sdk/repository/query_planner.h"
#include "sdk/repository/repository.h"

namespace sdk {

namespace {

// Kind names compare without regard to case, here and below.
bool IsDashboardPage(const ObjectRecord& r) { return EqualsIgnoreCase(r.progId, progids::kDashboardPage); }

// Corporate and personal categories both count, which decides whether fillDerived collects
// ancestor titles.
bool IsCategory(const ObjectRecord& r) {
  return EqualsIgnoreCase(r.progId, progids::kCategory) ||
         EqualsIgnoreCase(r.progId, progids::kPersonalCategory);
}

// Values the repository computes instead of storing.
class StoredFacts : public query::ObjectFacts {
 public:
  // Holds references only, so it must not outlive the store or record; query uses it inside its
  // shared lock.
  StoredFacts(const ObjectStore& store, const ObjectRecord& record) : store_(store), record_(record) {}

  // For a one-segment path, a derived value shadows a stored property of the same name. Longer
  // paths and names that are not derived go to the stored bag.
  std::optional<Value> value(const query::PropertyPath& path) const override {
    if (path.size() == 1) {
      if (auto derived = Derived(store_, record_, path[0])) return derived;
    }
    if (const Value* v = record_.properties.lookup(path)) return *v;
    return std::nullopt;
  }
  std::vector<std::int32_t> ancestors() const override { return store_.ancestorsOf(record_); }

  // Static so fillDerived can reuse it without a facts object. An empty result means the name is
  // not derived for this record.
  static std::optional<Value> Derived(const ObjectStore& store, const ObjectRecord& r,
                                      const std::string& name) {
    if (EqualsIgnoreCase(name, props::kParentCuid)) {
      // With no parent record found, this gives empty and value() falls back to the stored bag.
      RecordPtr parent = store.find(r.parentId);
      if (!parent) return std::nullopt;
      return Value(parent->cuid);
    }
    if (EqualsIgnoreCase(name, props::kDashboardLevel) && IsDashboardPage(r)) {
      // The page itself counts as 1, plus each consecutive dashboard-page ancestor, nearest first.
      // For a page under a page under a folder, the walk adds 1 and then stops at the folder,
      // giving 2.
      std::int32_t level = 1;
      for (std::int32_t id : store.ancestorsOf(r)) {
        RecordPtr a = store.find(id);
        if (!a || !IsDashboardPage(*a)) break;
        ++level;
      }
      return Value(level);
    }
    if (EqualsIgnoreCase(name, props::kFiles)) {
      // Two files give SI_NUM_FILES 2, SI_FILE1 and SI_FILE2; numbering starts at 1.
      Value bag = Value::NewBag();
      bag.bag()->set(props::kNumFiles, Value(static_cast<std::int32_t>(r.files.size())));
      for (std::size_t i = 0; i < r.files.size(); ++i) {
        bag.bag()->set("SI_FILE" + std::to_string(i + 1), Value(r.files[i].name));
      }
      return bag;
    }
    return std::nullopt;
  }

 private:
  const ObjectStore& store_;
  const ObjectRecord& record_;
};

// The record with only its identity and the selected properties, for a
// repository that restricts reads to the selection.
ObjectRecord SelectedOnly(const ObjectRecord& record, const std::vector<query::PropertyPath>& selected) {
  // These identity properties are kept even when the query did not select them.
  static const char* const kIdentity[] = {props::kId,   props::kCuid,   props::kName,     props::kProgId,
                                          props::kKind, props::kObType, props::kParentId, props::kGuid,
                                          props::kRuid, props::kOwnerId};
  ObjectRecord out = record;
  out.properties = PropertyBag();
  for (const Property& p : record.properties.all()) {
    bool keep = false;
    for (const char* name : kIdentity) keep = keep || EqualsIgnoreCase(p.name, name);
    // Only the first path segment is compared, so selecting a nested path keeps the whole
    // top-level property.
    for (const auto& path : selected)
      keep = keep || (!path.empty() && EqualsIgnoreCase(path.front(), p.name));
    if (keep) out.properties.set(p.name, p.value, p.flags);
  }
  // Cached fields are refreshed after the bag is replaced so that they agree with what was kept.
  out.refreshCachedFields();
  return out;
}

struct Match {
  RecordPtr record;
  // One key per ORDER BY entry, computed once before sorting; an absent value stays empty for
  // CompareForOrder to rank.
  std::vector<std::optional<Value>> keys;
};

}  // namespace

void Repository::fillDerived(WorkingObject& object) const {
  const ObjectRecord& r = object.working;
  // The derived values are rebuilt from scratch so that none left from an earlier fill survives.
  object.derived = PropertyBag();
  for (const char* name : {props::kParentCuid, props::kDashboardLevel, props::kFiles}) {
    if (auto v = StoredFacts::Derived(store_, r, name)) object.derived.set(name, std::move(*v));
  }
  object.ancestorTitles.clear();
  if (IsCategory(r)) {
    for (std::int32_t id : store_.ancestorsOf(r)) {
      // The walk stops at either category root, so the roots' titles are never included; a missing
      // ancestor also ends it.
      if (id == ids::kCorporateCategoryRoot || id == ids::kPersonalCategoryRoot) break;
      RecordPtr a = store_.find(id);
      if (!a) break;
      object.ancestorTitles.push_back(a->title);
    }
  }
}

CollectionPtr Repository::query(const std::string& text, const Caller& caller) {
  query::Query q;
  try {
    q = query::Parse(text);
  } catch (const query::QueryError& e) {
    // Parse failures become a QuerySyntax error carrying the parser's message.
    throw RepositoryError(ErrorKind::QuerySyntax, e.what());
  }
  if (hasPendingInstances_.load()) promotePendingInstances();

  std::vector<Match> matches;
  RepositorySettings settings;
  {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    // The settings are copied so that the limit and restriction applied after the lock is released
    // match this read.
    settings = settings_;
    const query::TextRules rules{settings.caseSensitiveText};
    const auto groups = groupsOfLocked(caller.userId);
    const bool admin = groups.count(ids::kAdministratorsGroup) != 0;
    // When the planner cannot narrow the candidates, every id is scanned.
    auto candidates = PlanCandidates(q.where.get(), store_);
    const std::vector<std::int32_t> ids = candidates ? std::move(*candidates) : store_.allIds();
    for (std::int32_t id : ids) {
      RecordPtr r = store_.find(id);
      // Records from other tables and ids with no record are skipped before the view check.
      if (!r || r->table != q.table) continue;
      if (!canView(caller.userId, groups, admin, *r)) continue;
      StoredFacts facts(store_, *r);
      if (q.where && !query::Matches(*q.where, facts, rules)) continue;
      Match m{r, {}};
      for (const auto& key : q.orderBy) m.keys.push_back(facts.value(key.path));
      matches.push_back(std::move(m));
    }
    if (!q.orderBy.empty()) {
      // A stable sort keeps the candidate order for ties. Each key decides in its own direction:
      // under ORDER BY a DESC, b, rows with equal a fall back to b ascending.
      std::stable_sort(matches.begin(), matches.end(), [&](const Match& a, const Match& b) {
        for (std::size_t i = 0; i < q.orderBy.size(); ++i) {
          const int c = query::CompareForOrder(a.keys[i], b.keys[i], rules);
          if (c != 0) return q.orderBy[i].descending ? c > 0 : c < 0;
        }
        return false;
      });
    }
  }
  // An explicit TOP overrides the default limit; a negative limit clamps to 0, so TOP -5 returns
  // nothing.
  const std::optional<std::int64_t> limit = q.top ? q.top : settings.defaultResultLimit;
  if (limit && static_cast<std::int64_t>(matches.size()) > std::max<std::int64_t>(*limit, 0)) {
    matches.resize(static_cast<std::size_t>(std::max<std::int64_t>(*limit, 0)));
  }

  if (q.withLock && !matches.empty()) {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    // Every match is checked before any lock is recorded, so a Locked error leaves no partial
    // locks. Locks the caller's own session already holds pass.
    for (const Match& m : matches) {
      auto it = locks_.find(m.record->id);
      if (it != locks_.end() && it->second != caller.sessionId) {
        throw RepositoryError(ErrorKind::Locked, "The object with ID " + std::to_string(m.record->id) +
                                                     " is locked by another session.");
      }
    }
    for (const Match& m : matches) locks_[m.record->id] = caller.sessionId;
  }

  auto collection = std::make_shared<Collection>(shared_from_this());
  collection->items.reserve(matches.size());
  // Restriction applies only when the query did not ask for all properties.
  const bool restrict = settings.restrictToSelection && !q.allProperties;
  for (const Match& m : matches) {
    auto object = std::make_shared<WorkingObject>();
    object->original = restrict ? SelectedOnly(*m.record, q.selected) : *m.record;
    object->working = object->original;
    collection->items.push_back(std::move(object));
  }
  {
    // fillDerived reads the store, so it runs under the shared lock.
    std::shared_lock<std::shared_mutex> lock(mutex_);
    for (auto& object : collection->items) fillDerived(*object);
  }
  return collection;
}

}  // namespace sdk
