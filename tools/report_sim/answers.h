// The answer texts, built from the document model in exactly the forms the
// client reads (which blocks it cuts, which attributes it reads first):
//  - an answer on a document starts with <DOCTOKEN VALUE=".."/> right after
//    its root start tag, and no VALUE attribute comes before it;
//  - the first DPID attribute of an opening answer is the first data
//    provider's, and its first <QUERY> (without attributes) that provider's query;
//  - the dictionary sits in <WAREHOUSE NAME=".."> with the document-wide
//    aliases, the layout in <DOCUMENT NAME=".."> with one <REPORT NAME RID>
//    per report, and no element inside the document block starts with REPORT;
//  - no opening answer holds COLUMN, COLUMNS or ROW elements (the data-provider
//    read parses the whole of it), and report definitions hold no TABLEROW;
//  - every text is escaped once and no CDATA section is used.
#ifndef REPORT_SIM_ANSWERS_H
#define REPORT_SIM_ANSWERS_H

#include <string>
#include <vector>

#include "report_sim/model.h"
#include "report_sim/requests.h"
#include "report_sim/table.h"

namespace report_sim {

std::string doc_token_element(const std::string& token);

// The parts of the document the output mode asks for, in its order.
std::string document_sections(const Document& document, const std::vector<OutputItem>& items);

// The <QUERY> element of a data provider's current query.
std::string query_block(const DataProvider& provider);

// <PROMPTDICT> with the prompts of the named data providers (their previous
// choice: this document's answer, else the stored one); "" when they have none.
std::string prompt_dictionary(const Document& document, const std::vector<std::string>& data_providers,
                              const PromptAnswers& answers);

// <COLUMNS> (caption and field name of each result object) and <ROWS>, one
// <ROW> per selected row with an attribute per value it holds.
std::string data_provider_results(const Document& document, const DataProvider& provider,
                                  const PromptAnswers& answers);

// The <TABLEROW> elements of a vertical table: a row of captions first when
// the block has a header, then the rows, a <CONTENT> per column.
std::string table_rows(const Document& document, const Block& block, const PromptAnswers& answers);

// <GROUPSANDDOMAINS>: the text "GROUP" first occurs in the root's name, so
// that the first NAME and UID after it are the first group's.
std::string groups_and_domains(const ServerSettings& settings);

}  // namespace report_sim

#endif  // REPORT_SIM_ANSWERS_H
