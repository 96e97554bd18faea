// The parsed form of one query text.
#ifndef SDK_QUERY_AST_H
#define SDK_QUERY_AST_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/repository/well_known.h"

namespace sdk::query {

// A property name, or a dotted path through nested bags, as written.
using PropertyPath = std::vector<std::string>;

struct Operand {
  enum class Kind { Path, Number, Text };
  Kind kind = Kind::Number;
  PropertyPath path;
  double number = 0;
  std::string text;
  std::optional<double> textNumber;  // Text: what the text reads as, when a number
};

class LiteralSet;

enum class CompareOp { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual };

struct Expr {
  enum class Kind { And, Or, Not, Compare, In, Like };
  Kind kind = Kind::Compare;
  std::vector<std::unique_ptr<Expr>> children;  // And, Or (two or more), Not (one)
  Operand left;                                 // Compare, In, Like
  CompareOp op = CompareOp::Equal;              // Compare
  Operand right;                                // Compare
  std::vector<Operand> list;                    // In: numbers and texts
  std::shared_ptr<const LiteralSet> listIndex;  // In: the list, indexed by the parser
  std::string pattern;                          // Like: % any run, _ one character
  bool negated = false;                         // NOT IN, NOT LIKE
};

struct OrderKey {
  PropertyPath path;
  bool descending = false;
};

struct Query {
  std::optional<std::int64_t> top;  // TOP n
  bool allProperties = false;       // "static", "dynamic" or "*"
  std::vector<PropertyPath> selected;
  Table table = Table::InfoObjects;
  std::unique_ptr<Expr> where;  // null: every object of the table
  std::vector<OrderKey> orderBy;
  bool withLock = false;  // WITH LOCK
};

}  // namespace sdk::query

#endif  // SDK_QUERY_AST_H
