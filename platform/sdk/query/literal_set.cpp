/*
 * Answers IN-list membership from hash sets built once from the literals: numbers keyed by value,
 * and texts kept both as written and folded to lower case.
 */
#include "sdk/query/literal_set.h"

namespace sdk::query {

bool IsNumeric(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Int:
    case Value::Kind::Bool:
    case Value::Kind::Double:
    case Value::Kind::Date:
      return true;
    default:
      return false;
  }
}

std::string LiteralSet::Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only ASCII A to Z are lowered; every other byte, including those of multi-byte characters,
    // is kept as it is.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

LiteralSet::LiteralSet(const std::vector<Operand>& literals) {
  for (const Operand& literal : literals) {
    if (literal.kind == Operand::Kind::Number) {
      numberLiterals_.insert(literal.number);
      allNumbers_.insert(literal.number);
    } else if (literal.kind == Operand::Kind::Text) {
      // A text literal such as '12' joins the number keys, so a numeric value 12 meets it, while
      // the text itself is matched only against other texts.
      if (literal.textNumber) allNumbers_.insert(*literal.textNumber);
      texts_.insert(literal.text);
      foldedTexts_.insert(Folded(literal.text));
    }
  }
}

bool LiteralSet::contains(const Value& value, bool caseSensitive) const {
  if (value.isBag() || value.isEmpty()) return false;
  if (IsNumeric(value)) {
    const auto number = value.asNumber();
    return number && allNumbers_.count(*number) != 0;
  }
  // A text: against the number literals by what it reads as, against the
  // text literals as text.
  if (!numberLiterals_.empty()) {
    const auto number = value.asNumber();
    // Only literals written as numbers are tried here: with IN ('12') the text '12.0' does not
    // match, while with IN (12) it does when asNumber reads it as 12.
    if (number && numberLiterals_.count(*number) != 0) return true;
  }
  const std::string& text = value.asText();
  return caseSensitive ? texts_.count(text) != 0 : foldedTexts_.count(Folded(text)) != 0;
}

}  // namespace sdk::query
