/*
 * Evaluates parsed query conditions against one object's facts. Matches walks the expression tree,
 * turns operands into Values and orders each pair with Order or, when the right side is a literal,
 * with OrderAgainstLiteral. Holds then maps that order to the operator's result. A side that is
 * missing, empty, a bag, or cannot be ordered against the other makes every operator false except
 * not-equal. Conditions on the ancestor property are tested against each ancestor id. LikeMatches
 * walks texts by UTF-8 character, and CompareForOrder gives ORDER BY one consistent order across
 * kinds of value.
 */
#include "sdk/query/evaluator.h"

#include <algorithm>
#include <string_view>

#include "sdk/query/literal_set.h"
#include "sdk/repository/property_bag.h"
#include "sdk/repository/well_known.h"

namespace sdk::query {

namespace {

std::optional<Value> OperandValue(const Operand& o, const ObjectFacts& object) {
  switch (o.kind) {
    case Operand::Kind::Number:
      return Value(o.number);
    case Operand::Kind::Text:
      return Value(o.text);
    case Operand::Kind::Path:
      return object.value(o.path);
  }
  return std::nullopt;
}

// Whether a comparison holds, given the order of its two sides: values that
// cannot be ordered only differ.
bool Holds(std::optional<int> order, CompareOp op) {
  // Unordered values count as different: "<>" holds, while "=" and the inequalities fail.
  if (!order) return op == CompareOp::NotEqual;
  switch (op) {
    case CompareOp::Equal:
      return *order == 0;
    case CompareOp::NotEqual:
      return *order != 0;
    case CompareOp::Less:
      return *order < 0;
    case CompareOp::Greater:
      return *order > 0;
    case CompareOp::LessOrEqual:
      return *order <= 0;
    case CompareOp::GreaterOrEqual:
      return *order >= 0;
  }
  return false;
}

// -1, 0, 1, or empty when the two values cannot be ordered against each other.
std::optional<int> Order(const Value& a, const Value& b, const TextRules& rules) {
  if (a.isBag() || b.isBag() || a.isEmpty() || b.isEmpty()) return std::nullopt;
  // One numeric side makes the comparison numeric. If the other side does not read as a number the
  // pair is unordered, so text "abc" against 5 satisfies only "<>".
  if (IsNumeric(a) || IsNumeric(b)) {
    auto x = a.asNumber();
    auto y = b.asNumber();
    if (!x || !y) return std::nullopt;
    return *x < *y ? -1 : (*x > *y ? 1 : 0);
  }
  const std::string& x = a.asText();
  const std::string& y = b.asText();
  // Texts compare ignoring case unless rules.caseSensitive is set.
  const int c = rules.caseSensitive ? x.compare(y) : CompareIgnoreCase(x, y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool Compare(const std::optional<Value>& a, CompareOp op, const std::optional<Value>& b,
             const TextRules& rules) {
  // A property the object lacks makes only "<>" true.
  if (!a || !b) return op == CompareOp::NotEqual;
  return Holds(Order(*a, *b, rules), op);
}

// Order(a, the literal's value), without making a Value of the literal: a
// long text literal is compared where it stands, once per object.
std::optional<int> OrderAgainstLiteral(const Value& a, const Operand& literal, const TextRules& rules) {
  if (a.isBag() || a.isEmpty()) return std::nullopt;
  std::optional<double> y;
  if (literal.kind == Operand::Kind::Number) {
    y = literal.number;
  } else if (IsNumeric(a)) {
    y = literal.textNumber;
  } else {
    const std::string& x = a.asText();
    const int c = rules.caseSensitive ? x.compare(literal.text) : CompareIgnoreCase(x, literal.text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  const auto x = a.asNumber();
  if (!x || !y) return std::nullopt;
  return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

bool CompareWithLiteral(const std::optional<Value>& a, CompareOp op, const Operand& literal,
                        const TextRules& rules) {
  if (!a) return op == CompareOp::NotEqual;
  return Holds(OrderAgainstLiteral(*a, literal, rules), op);
}

bool IsLiteral(const Operand& o) { return o.kind != Operand::Kind::Path; }

bool InList(const std::optional<Value>& a, const Expr& in, const TextRules& rules) {
  if (!a) return false;
  // The parser-built set answers membership when present. Otherwise each item is ordered against
  // the value, and the first equal one is enough.
  if (in.listIndex) return in.listIndex->contains(*a, rules.caseSensitive);
  for (const Operand& item : in.list) {
    const auto order = OrderAgainstLiteral(*a, item, rules);
    if (order && *order == 0) return true;
  }
  return false;
}

bool AncestorTest(const Expr& e, const ObjectFacts& object, const TextRules& rules) {
  const std::vector<std::int32_t> ancestors = object.ancestors();
  auto any = [&](auto&& test) {
    return std::any_of(ancestors.begin(), ancestors.end(), [&](std::int32_t id) { return test(Value(id)); });
  };
  if (e.kind == Expr::Kind::In) {
    const bool found = any([&](const Value& v) { return InList(v, e, rules); });
    return e.negated ? !found : found;
  }
  if (e.kind == Expr::Kind::Compare) {
    if (IsLiteral(e.right)) {
      // For ancestors, "<>" means that no ancestor equals the literal, not that some ancestor
      // differs. An object under folders 5 and 7 therefore fails ANCESTOR <> 5.
      if (e.op == CompareOp::NotEqual) {
        return !any([&](const Value& v) { return CompareWithLiteral(v, CompareOp::Equal, e.right, rules); });
      }
      return any([&](const Value& v) { return CompareWithLiteral(v, e.op, e.right, rules); });
    }
    // A non-literal right side is read once and compared with each ancestor id.
    const auto right = OperandValue(e.right, object);
    if (e.op == CompareOp::NotEqual) {
      return !any([&](const Value& v) { return Compare(v, CompareOp::Equal, right, rules); });
    }
    return any([&](const Value& v) { return Compare(v, e.op, right, rules); });
  }
  return false;
}

// The UTF-8 character at byte `i`, so that _ consumes one character, not
// one byte (a lead byte whose character is cut off stands alone).
std::string_view CharacterAt(std::string_view text, std::size_t i) {
  std::size_t len = 1;
  const unsigned char c = static_cast<unsigned char>(text[i]);
  // A lead byte of 0xF0 or more starts a four-byte character, 0xE0 a three-byte one and 0xC0 a
  // two-byte one; ASCII and continuation bytes count as one. For example "é" (C3 A9) is one
  // character of two bytes.
  if (c >= 0xF0)
    len = 4;
  else if (c >= 0xE0)
    len = 3;
  else if (c >= 0xC0)
    len = 2;
  // A sequence cut off by the end of the text is taken one byte at a time.
  if (i + len > text.size()) len = 1;
  return text.substr(i, len);
}

}  // namespace

bool IsAncestorPath(const PropertyPath& path) {
  return path.size() == 1 && EqualsIgnoreCase(path[0], props::kAncestor);
}

bool LikeMatches(const std::string& text, const std::string& pattern, bool caseSensitive) {
  // Evaluated for every candidate object: walks both texts in place, by
  // character (ti, pi, starP and starT are byte offsets of characters).
  const std::string_view t = text;
  const std::string_view p = pattern;
  // Greedy matching with one back-tracking point per '%': linear in practice,
  // O(|t| * |p|) at worst.
  std::size_t ti = 0, pi = 0;
  std::size_t starP = std::string::npos, starT = 0;
  while (ti < t.size()) {
    const std::string_view tc = CharacterAt(t, ti);
    const std::string_view pc = pi < p.size() ? CharacterAt(p, pi) : std::string_view();
    // A '%' records where to resume, with the pattern just after it and the text at the current
    // character; it consumes no text itself.
    if (pc == "%") {
      starP = pi++;
      starT = ti;
    } else if (!pc.empty() && (pc == "_" || (caseSensitive ? pc == tc : EqualsIgnoreCase(pc, tc)))) {
      pi += pc.size();
      ti += tc.size();
    } else if (starP != std::string::npos) {
      pi = starP + 1;
      starT += CharacterAt(t, starT).size();
      ti = starT;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '%') ++pi;
  return pi == p.size();
}

bool Matches(const Expr& e, const ObjectFacts& object, const TextRules& rules) {
  switch (e.kind) {
    case Expr::Kind::And:
      return std::all_of(e.children.begin(), e.children.end(),
                         [&](const auto& c) { return Matches(*c, object, rules); });
    case Expr::Kind::Or:
      return std::any_of(e.children.begin(), e.children.end(),
                         [&](const auto& c) { return Matches(*c, object, rules); });
    case Expr::Kind::Not:
      return !Matches(*e.children.front(), object, rules);
    case Expr::Kind::Compare:
      // The ancestor property is compared against the object's list of ancestors instead of a
      // single value.
      if (e.left.kind == Operand::Kind::Path && IsAncestorPath(e.left.path))
        return AncestorTest(e, object, rules);
      if (e.left.kind == Operand::Kind::Path && IsLiteral(e.right))
        return CompareWithLiteral(object.value(e.left.path), e.op, e.right, rules);
      return Compare(OperandValue(e.left, object), e.op, OperandValue(e.right, object), rules);
    case Expr::Kind::In: {
      if (e.left.kind == Operand::Kind::Path && IsAncestorPath(e.left.path))
        return AncestorTest(e, object, rules);
      const auto value = OperandValue(e.left, object);
      // A missing value is in no list, so IN fails and NOT IN holds.
      if (!value) return e.negated;
      const bool found = InList(value, e, rules);
      return e.negated ? !found : found;
    }
    case Expr::Kind::Like: {
      const auto value = OperandValue(e.left, object);
      // Numbers and other values are matched by their text form. A value without one behaves like
      // a missing value, so LIKE fails and NOT LIKE holds.
      const auto text = value ? value->asTextForm() : std::nullopt;
      if (!text) return e.negated;
      const bool found = LikeMatches(*text, e.pattern, rules.caseSensitive);
      return e.negated ? !found : found;
    }
  }
  return false;
}

int CompareForOrder(const std::optional<Value>& a, const std::optional<Value>& b, const TextRules& rules) {
  // Missing, empty and bag values sort first, then numbers, then texts, so mixed kinds still sort
  // consistently.
  auto rank = [](const std::optional<Value>& v) {
    if (!v || v->isEmpty() || v->isBag()) return 0;
    return IsNumeric(*v) ? 1 : 2;
  };
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) return 0;
  if (ra == 1) {
    const double x = *a->asNumber(), y = *b->asNumber();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  int c =
      rules.caseSensitive ? a->asText().compare(b->asText()) : CompareIgnoreCase(a->asText(), b->asText());
  // Texts equal apart from case fall back to byte comparison, so "ABC" sorts before "abc" and ties
  // keep a fixed order.
  if (c == 0 && !rules.caseSensitive) c = a->asText().compare(b->asText());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace sdk::query
