/*
 * Turns a query's WHERE tree into an ascending, duplicate-free list of candidate ids read from the
 * store's indexes, or into no list when the table must be scanned. PlanCandidates hands the tree
 * to Plan, which recurses through AND and OR nodes and sends each equality or IN test on a
 * one-segment path to Lookup, which turns the property into a single store query.
 */
#include "sdk/repository/query_planner.h"

#include <algorithm>
#include <cmath>

#include "sdk/repository/property_bag.h"
#include "sdk/repository/well_known.h"

namespace sdk {

namespace {

using query::Expr;
using query::Operand;

// Takes a number operand or text that ParseNumber reads, and gives an id only for a whole value
// within int32 range: 12 or "12" give 12, while 12.5 or 2147483648 give an empty optional.
std::optional<std::int32_t> AsId(const Operand& literal) {
  std::optional<double> n;
  if (literal.kind == Operand::Kind::Number) {
    n = literal.number;
  } else {
    n = ParseNumber(literal.text);
  }
  if (!n || std::floor(*n) != *n || *n < -2147483648.0 || *n > 2147483647.0) return std::nullopt;
  return static_cast<std::int32_t>(*n);
}

// A text literal, or a number as it was spelled.
const std::string& AsText(const Operand& literal) { return literal.text; }

// Ids the index gives for "name = literal"; empty optional when `name` has no index.
std::optional<std::vector<std::int32_t>> Lookup(const std::string& name, const Operand& literal,
                                                const ObjectStore& store) {
  // A literal that is no valid id, or an id not stored, gives an empty list rather than an empty
  // optional, so the condition matches nothing instead of falling back to a scan.
  if (EqualsIgnoreCase(name, props::kId)) {
    const auto id = AsId(literal);
    if (id && store.find(*id)) return std::vector<std::int32_t>{*id};
    return std::vector<std::int32_t>{};
  }
  if (EqualsIgnoreCase(name, props::kParentId)) {
    const auto id = AsId(literal);
    return id ? store.childrenOf(*id) : std::vector<std::int32_t>{};
  }
  if (EqualsIgnoreCase(name, props::kAncestor)) {
    const auto id = AsId(literal);
    if (!id) return std::vector<std::int32_t>{};
    auto ids = store.descendantsOf(*id);
    // Sorted so this set is in ascending order when it is returned as it is.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  if (EqualsIgnoreCase(name, props::kCuid)) return store.idsWithCuid(AsText(literal));
  if (EqualsIgnoreCase(name, props::kProgId)) return store.withProgId(AsText(literal));
  return std::nullopt;
}

// Parts are gathered first and put in order once: merging them one by one
// would sort the growing set again for every item of a long IN list.
void SortUnique(std::vector<std::int32_t>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

std::optional<std::vector<std::int32_t>> Plan(const Expr& e, const ObjectStore& store) {
  switch (e.kind) {
    case Expr::Kind::Compare: {
      if (e.op != query::CompareOp::Equal) return std::nullopt;
      const Operand* path = nullptr;
      const Operand* literal = nullptr;
      // Exactly one side must be a path. Path = path or two literals leave path null and give up,
      // and so does a nested path of more than one segment.
      if (e.left.kind == Operand::Kind::Path && e.right.kind != Operand::Kind::Path) {
        path = &e.left;
        literal = &e.right;
      } else if (e.right.kind == Operand::Kind::Path && e.left.kind != Operand::Kind::Path) {
        path = &e.right;
        literal = &e.left;
      }
      if (path == nullptr || path->path.size() != 1) return std::nullopt;
      return Lookup(path->path[0], *literal, store);
    }
    case Expr::Kind::In: {
      // NOT IN cannot be read from an index. An empty list skips the loop and yields an empty set;
      // any item without an index makes the whole IN unindexed.
      if (e.negated || e.left.kind != Operand::Kind::Path || e.left.path.size() != 1) return std::nullopt;
      std::vector<std::int32_t> ids;
      for (const Operand& item : e.list) {
        auto part = Lookup(e.left.path[0], item, store);
        if (!part) return std::nullopt;
        ids.insert(ids.end(), part->begin(), part->end());
      }
      SortUnique(ids);
      return ids;
    }
    case Expr::Kind::And: {
      // Candidates only need to be a superset, so one indexed child bounds the AND. Children of 5
      // and 2 ids give the 2-id set, and a tie keeps the earlier child.
      std::optional<std::vector<std::int32_t>> best;
      for (const auto& child : e.children) {
        auto part = Plan(*child, store);
        if (part && (!best || part->size() < best->size())) best = std::move(part);
      }
      return best;
    }
    case Expr::Kind::Or: {
      // Every branch must be covered, so one unindexed branch forces a scan. {3,7} and {7,9}
      // become {3,7,9}.
      std::vector<std::int32_t> ids;
      for (const auto& child : e.children) {
        auto part = Plan(*child, store);
        if (!part) return std::nullopt;
        ids.insert(ids.end(), part->begin(), part->end());
      }
      SortUnique(ids);
      return ids;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<std::int32_t>> PlanCandidates(const query::Expr* where, const ObjectStore& store) {
  // No condition makes every object a candidate.
  if (where == nullptr) return std::nullopt;
  return Plan(*where, store);
}

}  // namespace sdk
