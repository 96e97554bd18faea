// Which rows a document's data providers give under their current queries
// and prompt answers, and the table a report block shows over them.
#ifndef REPORT_SIM_TABLE_H
#define REPORT_SIM_TABLE_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "report_sim/model.h"

namespace report_sim {

// The answers an open document's prompts got: prompt id -> chosen values.
using PromptAnswers = std::map<std::string, std::vector<std::string>>;

// The values a prompt restricts its object to: the answer given, else the
// previous choice, else the defaults; null (no restriction) without any.
const std::vector<std::string>* prompt_choice(const Prompt& prompt, const PromptAnswers& answers);

// Whether the data provider gives values for `key`: its query's result
// objects, and the variables its rows hold.
bool supplies(const DataProvider& provider, const Document& document, const std::string& key);

// The rows (indices into its row source, in order) the provider's query and
// prompts select, at most the query's row limit.
std::vector<std::size_t> selected_rows(const Document& document, const DataProvider& provider,
                                       const PromptAnswers& answers);

// A cell as text: its text, or its number as format_number writes it.
std::string cell_text(const Cell& cell, bool numeric);

struct Table {
  std::vector<const DictObject*> columns;  // into the document's dictionary
  std::vector<std::vector<Cell>> rows;
};

// The table of `objects` (dictionary keys, all known) over every data
// provider that gives at least one of them: each provider's selected rows in
// provider order, with the objects it does not give left empty. With
// `aggregate`, rows equal in every dimension column become one, in order of
// first appearance, their numeric columns summed; this is also how the rows
// of two data providers meet on the dimensions they share.
Table compute_table(const Document& document, const std::vector<std::string>& objects, bool aggregate,
                    const PromptAnswers& answers);

}  // namespace report_sim

#endif  // REPORT_SIM_TABLE_H
