// The literals of one IN list, indexed once when the query is parsed, so that
// testing an object against the list takes the same time however long the
// list is (a listing of 40,000 ids is one IN list of 40,000 numbers).
//
// Membership follows the evaluator's comparison rules exactly: a number (or a
// value that reads as one) meets every literal that reads as the same number;
// a text meets the number literals it reads as, and the text literals equal
// to it, without regard to ASCII letter case unless the repository compares
// case-sensitively.
#ifndef SDK_QUERY_LITERAL_SET_H
#define SDK_QUERY_LITERAL_SET_H

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sdk/query/ast.h"
#include "sdk/repository/value.h"

namespace sdk::query {

// Whether the value compares as a number (integers, booleans, doubles, dates).
bool IsNumeric(const Value& v);

class LiteralSet {
 public:
  explicit LiteralSet(const std::vector<Operand>& literals);

  bool contains(const Value& value, bool caseSensitive) const;

  // The text with ASCII letters in lower case.
  static std::string Folded(std::string_view text);

 private:
  std::unordered_set<double> numberLiterals_;  // literals written as numbers
  std::unordered_set<double> allNumbers_;      // those and the texts that read as numbers
  std::unordered_set<std::string> texts_;
  std::unordered_set<std::string> foldedTexts_;
};

}  // namespace sdk::query

#endif  // SDK_QUERY_LITERAL_SET_H
