// The rows of a data provider: stored literally, or generated on demand from
// a few rules so that a document of any size costs no memory and no file.
#ifndef REPORT_SIM_ROWS_H
#define REPORT_SIM_ROWS_H

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace report_sim {

// One value of a row. Text objects use `text`, numeric ones `number`; a value
// the row does not hold is not `present` (an empty cell in every answer).
struct Cell {
  bool present = false;
  std::string text;
  double number = 0;

  static Cell of_text(std::string value) { return Cell{true, std::move(value), 0}; }
  static Cell of_number(double value) { return Cell{true, std::string(), value}; }
};

// Rows whose columns are the data provider's objects, in its order.
// Immutable once built, so open documents share it between threads.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual std::size_t size() const = 0;
  virtual Cell cell(std::size_t row, std::size_t column) const = 0;
};

class StoredRows : public RowSource {
 public:
  explicit StoredRows(std::vector<std::vector<Cell>> rows) : rows_(std::move(rows)) {}
  std::size_t size() const override { return rows_.size(); }
  Cell cell(std::size_t row, std::size_t column) const override;

 private:
  std::vector<std::vector<Cell>> rows_;
};

// How one column of generated rows gets its value in row i (counting from 0).
struct GenerationRule {
  enum class Kind {
    kNone,      // no value
    kCycle,     // text: values[(i / every) % values.size()]
    kCounter,   // text: prefix followed by first + i in decimal
    kSequence,  // number: first + step * (i % wrap), or first + step * i when wrap is 0
  };
  Kind kind = Kind::kNone;
  std::vector<std::string> values;
  std::size_t every = 1;
  std::string prefix;
  long long counter_first = 1;
  double first = 0;
  double step = 1;
  std::size_t wrap = 0;
};

class GeneratedRows : public RowSource {
 public:
  // One rule per column; `count` rows.
  GeneratedRows(std::size_t count, std::vector<GenerationRule> rules);
  std::size_t size() const override { return count_; }
  Cell cell(std::size_t row, std::size_t column) const override;

 private:
  std::size_t count_;
  std::vector<GenerationRule> rules_;
};

}  // namespace report_sim

#endif  // REPORT_SIM_ROWS_H
