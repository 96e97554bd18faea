/*
 * Reads one cell either from literal rows or from per-column generation rules; a column a row does
 * not reach, or a row past the generated count, gives an absent cell.
 */
#include "report_sim/rows.h"

namespace report_sim {

Cell StoredRows::cell(std::size_t row, std::size_t column) const {
  const std::vector<Cell>& values = rows_.at(row);
  // A row past the end throws std::out_of_range from at(), while a short row just leaves its
  // missing columns absent.
  return column < values.size() ? values[column] : Cell();
}

GeneratedRows::GeneratedRows(std::size_t count, std::vector<GenerationRule> rules)
    : count_(count), rules_(std::move(rules)) {
  for (GenerationRule& rule : rules_) {
    // An every of 0 would divide by zero, and a cycle with no values would take a modulo by zero,
    // so both are settled once here.
    if (rule.every == 0) rule.every = 1;
    if (rule.kind == GenerationRule::Kind::kCycle && rule.values.empty())
      rule.kind = GenerationRule::Kind::kNone;
  }
}

Cell GeneratedRows::cell(std::size_t row, std::size_t column) const {
  if (row >= count_ || column >= rules_.size()) return Cell();
  const GenerationRule& rule = rules_[column];
  switch (rule.kind) {
    case GenerationRule::Kind::kCycle:
      // With every 2 and values {a, b, c}, row 5 gives 5 / 2 = 2, then 2 % 3 = 2, so "c".
      return Cell::of_text(rule.values[(row / rule.every) % rule.values.size()]);
    case GenerationRule::Kind::kCounter:
      return Cell::of_text(rule.prefix + std::to_string(rule.counter_first + static_cast<long long>(row)));
    case GenerationRule::Kind::kSequence: {
      // With wrap 3, row 7 takes 7 % 3 = 1 step, so first 10 and step 5 give 15.
      const std::size_t step_count = rule.wrap > 0 ? row % rule.wrap : row;
      return Cell::of_number(rule.first + rule.step * static_cast<double>(step_count));
    }
    case GenerationRule::Kind::kNone:
      break;
  }
  return Cell();
}

}  // namespace report_sim
