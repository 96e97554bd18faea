// Evaluation of a parsed WHERE condition and of ORDER BY keys against one
// object.
//
// Comparison rules:
//  - a number (or boolean, true being 1, or date) against a value that reads
//    as a number compares numerically, so SI_ID IN ('12','15') works;
//  - two texts compare without regard to ASCII letter case unless the
//    repository is set to compare case-sensitively;
//  - a missing property satisfies only != and NOT IN (and NOT around a
//    failed test), so "SI_INSTANCE != 1" keeps objects without SI_INSTANCE;
//  - SI_ANCESTOR stands for every ancestor of the object at any depth: = and
//    IN ask whether one of them is listed, != and NOT IN whether none is;
//  - LIKE matches % to any run of characters and _ to exactly one.
#ifndef SDK_QUERY_EVALUATOR_H
#define SDK_QUERY_EVALUATOR_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/query/ast.h"
#include "sdk/repository/value.h"

namespace sdk::query {

// What the evaluator needs to know about one object.
class ObjectFacts {
 public:
  virtual ~ObjectFacts() = default;
  // The value at `path`, or empty when the object has none.
  virtual std::optional<Value> value(const PropertyPath& path) const = 0;
  // The ids of the object's ancestors (any order).
  virtual std::vector<std::int32_t> ancestors() const = 0;
};

struct TextRules {
  bool caseSensitive = false;
};

bool Matches(const Expr& condition, const ObjectFacts& object, const TextRules& rules);

// Orders two ORDER BY values: missing first, then numbers, then texts.
int CompareForOrder(const std::optional<Value>& a, const std::optional<Value>& b, const TextRules& rules);

bool LikeMatches(const std::string& text, const std::string& pattern, bool caseSensitive);

bool IsAncestorPath(const PropertyPath& path);

}  // namespace sdk::query

#endif  // SDK_QUERY_EVALUATOR_H
