// Universes of the query component: what hosts, demos and tests define.
//
// A universe is a tree of objects (classes hold objects; objects carry a SQL
// select expression and the tables it reads; condition objects a WHERE
// snippet that may hold prompts "@Prompt('name','C'|'N'|'D',multi)"), the
// joins between tables, and the connection record. Process-wide, by CUID.
#ifndef RJLIB_UNIVERSES_H
#define RJLIB_UNIVERSES_H

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "rjlib/rj_types.h"

namespace rjlib {

struct UniverseObject {
  uint32_t id = 0;
  std::string name;
  std::string description;
  RJ_ItemType kind = RJ_DIMENSION;
  RJ_ObjectType type = RJ_CHARACTER;
  RJ_AggregationObjectType aggregation = RJ_AGG_NONE;
  bool hidden = false;
  std::string format;  // descriptor "_NF~&...NF_", empty for none
  std::string select;  // e.g. "customer.country", "SUM(sales.amount)"
  std::vector<std::string> tables;
  std::string where;   // condition objects
  std::vector<UniverseObject> children;
};

struct Join {
  std::string left, right;  // tables
  std::string condition;    // e.g. "sales.customer_id = customer.id"
};

struct UniverseDefinition {
  std::string cuid;
  std::vector<UniverseObject> roots;
  std::vector<Join> joins;
  std::array<std::string, 7> connection;  // UTF-8; texts 2 and 3 already encoded
  // Generation shapes: the number of SQL statements a query yields (1 as
  // normal; 0 or 2 to give none or two), and an unusable statement.
  int statements = 1;
  bool unusableStatement = false;
  // The tree announces one more child at its last node than follow.
  bool malformedTree = false;
  // Operation name ("tree", "release", "newQuery", "newQueryNoObject",
  // "connection", "generate", "answer") -> code to answer instead.
  std::map<std::string, int32_t> failures;
  std::set<std::string> throwing;  // operations that throw std::runtime_error
  // Operation name -> run on the calling thread when the operation is called,
  // before any failure above: a way in while a caller is inside the call.
  std::map<std::string, std::function<void()>> calling;
};

void RegisterUniverse(const UniverseDefinition& universe);
void RemoveUniverse(const std::string& cuid);

namespace testing {
struct CacheManagerCalls {
  int initialised = 0;
  int uninitialised = 0;
  std::string lastCms;
  std::string lastDirectory;
  int32_t lastMode = 0;
};
CacheManagerCalls GetCacheManagerCalls();
void ResetCacheManagerCalls();
}  // namespace testing

// Internal: the universe of an identification text; null when unknown.
const UniverseDefinition* FindUniverse(const std::string& cuid);
std::string CuidOf(const std::string& identification);
// Objects by id, the whole tree.
const UniverseObject* FindObject(const UniverseDefinition& universe, uint32_t id);

}  // namespace rjlib

#endif  // RJLIB_UNIVERSES_H
