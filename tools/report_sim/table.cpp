/*
 * Turns a document's data providers into report tables. selected_rows filters a provider's row
 * source by its query conditions and its prompts, comparing cell texts with the allowed values and
 * stopping at the row limit. compute_table appends, provider by provider, the selected rows of
 * each provider that gives at least one requested object, leaving its other columns absent. With
 * aggregation, rows with equal dimension values are then merged by summing their numeric cells.
 */
#include "report_sim/table.h"

#include <algorithm>
#include <unordered_map>

#include "report_sim/text.h"

namespace report_sim {

namespace {

// One restriction on one column of the provider's rows.
struct ColumnTest {
  std::size_t column;
  bool numeric;
  // Points into the query's condition values or into a prompt's chosen values, so the document and
  // the answers must outlive the test.
  const std::vector<std::string>* values;
};

// An absent cell fails every test; numeric cells are compared as format_number writes them, so a
// value "12.5" matches the number 12.5 but "12.50" does not.
bool passes(const RowSource& rows, std::size_t row, const ColumnTest& test) {
  const Cell cell = rows.cell(row, test.column);
  if (!cell.present) return false;
  const std::string text = cell_text(cell, test.numeric);
  return std::find(test.values->begin(), test.values->end(), text) != test.values->end();
}

// The key aggregation groups rows by: each dimension value with its length,
// so that no two different rows make the same key.
std::string group_key(const std::vector<Cell>& row, const std::vector<const DictObject*>& columns) {
  // Numeric columns never split groups. The length prefix keeps dimensions "a","bc" and "ab","c"
  // apart: they give "1:a2:bc" and "2:ab1:c", not the same "abc".
  std::string key;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i]->is_numeric()) continue;
    if (!row[i].present) {
      key += "-;";
      continue;
    }
    key += std::to_string(row[i].text.size());
    key += ':';
    key += row[i].text;
  }
  return key;
}

std::vector<std::vector<Cell>> aggregated(std::vector<std::vector<Cell>> rows,
                                          const std::vector<const DictObject*>& columns) {
  // The first row of each key keeps its place and its dimension values; later rows only add their
  // present numeric cells into it.
  std::vector<std::vector<Cell>> result;
  std::unordered_map<std::string, std::size_t> position;
  for (std::vector<Cell>& row : rows) {
    const auto [it, inserted] = position.emplace(group_key(row, columns), result.size());
    if (inserted) {
      result.push_back(std::move(row));
      continue;
    }
    std::vector<Cell>& total = result[it->second];
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (!columns[i]->is_numeric() || !row[i].present) continue;
      // A total whose cell is absent takes the first present value, so a column absent in every
      // row of the group stays absent instead of becoming 0.
      total[i].number = total[i].present ? total[i].number + row[i].number : row[i].number;
      total[i].present = true;
    }
  }
  return result;
}

}  // namespace

const std::vector<std::string>* prompt_choice(const Prompt& prompt, const PromptAnswers& answers) {
  // An answer that is an empty list is still taken, and then no row passes that prompt's test.
  const auto answered = answers.find(prompt.id);
  if (answered != answers.end()) return &answered->second;
  if (!prompt.previous.empty()) return &prompt.previous;
  if (!prompt.defaults.empty()) return &prompt.defaults;
  return nullptr;
}

bool supplies(const DataProvider& provider, const Document& document, const std::string& key) {
  // An object in the query counts as given even when the rows have no column for it; compute_table
  // then takes the provider's rows with that column empty.
  if (std::find(provider.query.objects.begin(), provider.query.objects.end(), key) !=
      provider.query.objects.end()) {
    return true;
  }
  const DictObject* object = document.object(key);
  return object != nullptr && object->kind == ObjectKind::kVariable && provider.column_of(key) >= 0;
}

std::string cell_text(const Cell& cell, bool numeric) {
  return numeric ? format_number(cell.number) : cell.text;
}

std::vector<std::size_t> selected_rows(const Document& document, const DataProvider& provider,
                                       const PromptAnswers& answers) {
  std::vector<std::size_t> result;
  // A provider without a row source selects nothing.
  if (!provider.rows) return result;
  // Conditions and prompts name objects of the provider: anything else was
  // refused when the document was read or the query was set.
  std::vector<ColumnTest> tests;
  const auto add_test = [&](const std::string& key, const std::vector<std::string>* values) {
    const std::ptrdiff_t column = provider.column_of(key);
    const DictObject* object = document.object(key);
    // Keys without a column, unknown objects and prompts with no choice add no test and so
    // restrict nothing.
    if (column < 0 || object == nullptr || values == nullptr) return;
    tests.push_back(ColumnTest{static_cast<std::size_t>(column), object->is_numeric(), values});
  };
  for (const Condition& condition : provider.query.conditions) add_test(condition.object, &condition.values);
  for (const Prompt& prompt : provider.prompts) add_test(prompt.object, prompt_choice(prompt, answers));

  const RowSource& rows = *provider.rows;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    // A row limit of 0 means no limit; the limit counts kept rows, not scanned ones.
    if (provider.query.max_rows > 0 && result.size() >= provider.query.max_rows) break;
    const bool kept = std::all_of(tests.begin(), tests.end(),
                                  [&](const ColumnTest& test) { return passes(rows, row, test); });
    if (kept) result.push_back(row);
  }
  return result;
}

Table compute_table(const Document& document, const std::vector<std::string>& objects, bool aggregate,
                    const PromptAnswers& answers) {
  Table table;
  for (const std::string& key : objects) table.columns.push_back(document.object(key));
  for (const DataProvider& provider : document.data_providers) {
    // Where each table column comes from in this provider's rows, or -1.
    std::vector<std::ptrdiff_t> sources;
    bool any = false;
    for (const std::string& key : objects) {
      const bool given = supplies(provider, document, key);
      sources.push_back(given ? provider.column_of(key) : -1);
      any = any || given;
    }
    // A provider that gives none of the objects adds no rows, not even empty ones.
    if (!any) continue;
    for (const std::size_t row : selected_rows(document, provider, answers)) {
      std::vector<Cell> cells(objects.size());
      for (std::size_t i = 0; i < objects.size(); ++i) {
        if (sources[i] >= 0) cells[i] = provider.rows->cell(row, static_cast<std::size_t>(sources[i]));
      }
      table.rows.push_back(std::move(cells));
    }
  }
  // Merging after all providers' rows are gathered is what joins providers: provider A's row
  // (Paris, sales 10) and provider B's row (Paris, margin 3) become (Paris, 10, 3).
  if (aggregate) table.rows = aggregated(std::move(table.rows), table.columns);
  return table;
}

}  // namespace report_sim
