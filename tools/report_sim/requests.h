// Reading the request texts the client sends, in the forms it builds them.
// Each reader throws Failure: kBadRequest for a text that does not parse or
// lacks what it must hold, kNotSupported for a valid request this server does
// not simulate, kNotFound for names the document does not know.
#ifndef REPORT_SIM_REQUESTS_H
#define REPORT_SIM_REQUESTS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report_sim/model.h"
#include "report_sim/xml_tree.h"

namespace report_sim {

// <USERINFO ORVIKSESSIONID="..."/>: the session id (unescaped).
std::string read_user_info(std::string_view text);

// <DOCSPEC DOCID DOCNAME TYPE="vskdocument" REPOTYPE="corporate" REPONAME [DOCDATE] />.
struct DocSpec {
  std::int32_t id = 0;
  std::string name;
  std::string repository;
};
DocSpec read_doc_spec(std::string_view text);

// <OUTPUTMODE><OUTPUTITEM OID OTYPE/>...</OUTPUTMODE>: the parts an answer holds, in order.
enum class OutputItem { kDocumentDict, kQuery, kReport, kDocumentId, kProperties };
std::vector<OutputItem> read_output_mode(std::string_view text);

// RepoId=..;UnivCUID=..;UnivName=..;UnivLongName=.. (key-value text, no XML).
struct UniverseDescription {
  std::string cuid;
  std::string name;
};
UniverseDescription read_universe_description(std::string_view text);

// <DPCOMMANDS><DPCOMMAND CID CNAME="runquery"><DP DPID>QUERY</DP></DPCOMMAND>...:
// each command's data provider and its new query, checked against `document`.
struct RunQuery {
  std::string data_provider;
  Query query;
};
std::vector<RunQuery> read_dp_commands(std::string_view text, const Document& document);

// The PROMPT elements of a prompt-answer text (under any wrapper): each one's
// PID and the VALUE texts of its CURRENTCHOICE.
struct PromptAnswer {
  std::string id;
  std::vector<std::string> values;
};
std::vector<PromptAnswer> read_prompt_answers(std::string_view text);

// "{report id}:{page}": the report id.
std::string read_report_selector(std::string_view text);

// <MEDIA><PROPERTY NAME=..>..</PROPERTY>...</MEDIA>; only XML output is simulated.
void check_media(std::string_view text);

// The report of a report specification whose RID is `report_id`, as a model:
// its blocks, each block's columns (from the body cells' "f301$a{alias}"
// formulas and the ALIAS elements), header zone and duplicate-rows rule.
Report read_report_spec(std::string_view text, const std::string& report_id, const Document& document);

// <DOCUMENTPROPERTIES> of DOCUMENTPROPERTY and DOCUMENTOPTION elements; empty text: none.
std::vector<Property> read_document_properties(std::string_view text);

// <CHOSENGROUPS><GROUP NAME UID/>...</CHOSENGROUPS>; empty text: none.
std::vector<Group> read_chosen_groups(std::string_view text);

// <CHOSENCATEGORIES>...</CHOSENCATEGORIES>: each child's NAME (or its text); empty text: none.
std::vector<std::string> read_chosen_categories(std::string_view text);

// <CHOSENRECIPIENTS><RECIPIENT NAME/>...</CHOSENRECIPIENTS>.
std::vector<std::string> read_recipients(std::string_view text);

// <CHOSENDOMAIN><DOMAIN NAME /></CHOSENDOMAIN>.
std::string read_chosen_domain(std::string_view text);

}  // namespace report_sim

#endif  // REPORT_SIM_REQUESTS_H
