/*
 * Holds the process-wide driver table, the parsing of "KEY=VALUE;..." property specifications and
 * the fetch-size rule shared by the drivers. Also keeps the job counters and, per object kind, a
 * reference count and one pending release failure. CountedObject updates the counts on each AddRef
 * and Release, then asks ThrowRequestedReleaseFailure whether to throw. The testing functions read
 * these tables or arm a failure under the same mutex.
 */
#include "csex/drivers.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "csex/testing.h"

namespace csex {

std::shared_ptr<DriverImpl> FindDriver(const std::string& name, const std::string& variant) {
  // Built on the first call with thread-safe static initialization, and both drivers then live for
  // the whole process.
  static const std::map<std::pair<std::string, std::string>, std::shared_ptr<DriverImpl>> drivers = {
      {{"SQLite", "3"}, MakeSqliteDriver()},
      {{"Scripted", "1"}, MakeScriptedDriver()},
  };
  const auto found = drivers.find({name, variant});
  return found == drivers.end() ? nullptr : found->second;
}

namespace {
// Strips only spaces and tabs, and an all-blank text becomes empty.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}
}  // namespace

void ParseProperties(ConnectionServer::JobPropertySet& properties, const std::string& spec) {
  std::size_t from = 0;
  // The <= test lets the last item after a final ';' be visited, so "A=1;;B=2;" sets A and B and
  // skips the empty items.
  while (from <= spec.size()) {
    std::size_t end = spec.find(';', from);
    if (end == std::string::npos) end = spec.size();
    const std::string item = spec.substr(from, end - from);
    const auto eq = item.find('=');
    if (eq != std::string::npos) {
      const std::string key = Trim(item.substr(0, eq));
      // Only the key is trimmed, so "A = x" sets A to " x", and an item with an empty key such as
      // "=x" is dropped.
      if (!key.empty()) properties.SetStringProperty(key, item.substr(eq + 1));
    } else if (!Trim(item).empty()) {
      // Items before the malformed one stay set in properties.
      throw ConnectionServer::Error("Property", "malformed property specification item");
    }
    from = end + 1;
  }
}

std::size_t FetchSize(const ConnectionServer::JobPropertySet& properties) {
  const int32_t n = properties.GetSInt32Property(ConnectionServer::PropertySet::FETCH_SIZE);
  // Zero or negative values, such as -5, fall back to 100 rows.
  return n > 0 ? static_cast<std::size_t>(n) : 100;
}

CounterValues& Counters() {
  static CounterValues values;
  return values;
}

namespace {

// The arrays are indexed by KindIndex, so the integer value of every ObjectKind must be below
// this.
constexpr int kObjectKinds = 4;

// skip counts the releases that pass before error is thrown once.
struct ReleaseFailure {
  int skip = 0;
  std::optional<ConnectionServer::Error> error;
};

struct ReferenceTable {
  std::mutex mutex;
  int64_t references[kObjectKinds] = {};
  ReleaseFailure failures[kObjectKinds];
};

ReferenceTable& TheReferences() {
  static ReferenceTable* table = new ReferenceTable;  // outlives the holders released at exit
  return *table;
}

int KindIndex(testing::ObjectKind kind) { return static_cast<int>(kind); }

}  // namespace

void CountReferences(testing::ObjectKind kind, int delta) {
  ReferenceTable& t = TheReferences();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.references[KindIndex(kind)] += delta;
}

// With skip 2, the first two releases pass, the third throws, and later ones pass again because
// the error is moved out.
void ThrowRequestedReleaseFailure(testing::ObjectKind kind) {
  std::optional<ConnectionServer::Error> error;
  {
    ReferenceTable& t = TheReferences();
    std::lock_guard<std::mutex> lock(t.mutex);
    ReleaseFailure& f = t.failures[KindIndex(kind)];
    if (!f.error) return;
    if (f.skip > 0) {
      --f.skip;
      return;
    }
    // The error is taken under the lock and thrown after the lock is released.
    error.swap(f.error);
  }
  throw *error;
}

namespace testing {
// Each counter is loaded on its own, so the three values need not come from one instant.
Counters GetCounters() {
  CounterValues& c = csex::Counters();
  Counters out;
  out.jobsCreated = c.jobsCreated.load();
  out.jobsLive = c.jobsLive.load();
  out.fetchesAborted = c.fetchesAborted.load();
  return out;
}

int64_t References(ObjectKind kind) {
  ReferenceTable& t = TheReferences();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.references[KindIndex(kind)];
}

// Replaces any failure already pending for this kind, including its skip count.
void FailRelease(ObjectKind kind, ConnectionServer::Error error, int skip) {
  ReferenceTable& t = TheReferences();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.failures[KindIndex(kind)] = ReleaseFailure{skip, std::move(error)};
}
}  // namespace testing

}  // namespace csex
