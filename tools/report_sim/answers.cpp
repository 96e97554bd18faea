#include "report_sim/answers.h"

#include "report_sim/text.h"

namespace report_sim {

namespace {

const char* block_element(BlockKind kind) {
  switch (kind) {
    case BlockKind::kVerticalTable:
      return "VTABLE";
    case BlockKind::kHorizontalTable:
      return "HTABLE";
    case BlockKind::kCrossTable:
      return "XTABLE";
    case BlockKind::kChart:
      return "GRAPH";
  }
  return "VTABLE";
}

std::string values_of(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& value : values) {
    out += "<VALUE>";
    append_escaped(out, value);
    out += "</VALUE>";
  }
  return out;
}

std::string dictionary_section(const Document& document) {
  std::string out = "<DOCUMENTDICT><WAREHOUSE" + attribute("NAME", document.name) + ">";
  for (const DictObject& object : document.dictionary) {
    switch (object.kind) {
      case ObjectKind::kDimension:
        out += "<ZQDIMENSION";
        break;
      case ObjectKind::kMeasure:
        out += "<MEASURE";
        break;
      case ObjectKind::kVariable:
        out += "<VARIABLE";
        break;
    }
    out += attribute("KEY", object.key) + attribute("CAPTION", object.caption);
    if (object.kind == ObjectKind::kVariable) out += attribute("QUALIF", object.qualification);
    out += "/>";
  }
  // Document-wide alias ids: the report definitions use the same ones.
  for (const DictObject& object : document.dictionary) {
    out += "<ALIAS" + attribute("AID", std::to_string(document.alias_of(object.key))) + ">o";
    append_escaped(out, object.key);
    out += "</ALIAS>";
  }
  out += "</WAREHOUSE></DOCUMENTDICT>";
  return out;
}

std::string data_providers_section(const Document& document) {
  std::string out = "<DATAPROVIDERS>";
  for (const DataProvider& provider : document.data_providers) {
    out += "<DATAPROVIDER" + attribute("DPID", provider.id) + attribute("NAME", provider.name) + ">";
    out += query_block(provider);
    out += "</DATAPROVIDER>";
  }
  out += "</DATAPROVIDERS>";
  return out;
}

// One block: its aliases, a header zone of caption formulas when it has a
// header, and a body zone of one "f301$a{alias}" cell per column.
void append_block(std::string& out, const Document& document, const Block& block, int& block_id) {
  const std::string element = block_element(block.kind);
  const std::string columns = std::to_string(block.objects.size());
  const std::string id = std::to_string(block_id++);
  out += "<" + element + attribute("NAME", "Block " + id) + " SID=\"2\"" + attribute("BID", id) + ">";
  out += "<DATA_BLOCK DUPLICATE_ROWS=\"";
  out += block.aggregate ? "aggregate" : "show";
  out += "\">";
  for (const std::string& key : block.objects) {
    out += "<ALIAS" + attribute("AID", std::to_string(document.alias_of(key))) + ">o";
    append_escaped(out, key);
    out += "</ALIAS>";
  }
  out += "</DATA_BLOCK>";
  for (const char* zone : {"header", "body"}) {
    const bool header = std::string(zone) == "header";
    if (header && !block.header) continue;
    out += std::string("<ZONE VTYPE=\"") + zone + "\"><WOB NBROWS=\"1\"" + attribute("NBCOLS", columns) + ">";
    for (std::size_t c = 0; c < block.objects.size(); ++c) {
      const std::string alias = std::to_string(document.alias_of(block.objects[c]));
      out += "<CELL" + attribute("BID", std::to_string(block_id++)) + " ROW=\"0\"" +
             attribute("COL", std::to_string(c)) + "><CONTENT TYPE=\"formula\">";
      out += header ? "f301$f291$f456$a" + alias + "$f457" : "f301$a" + alias;
      out += "</CONTENT></CELL>";
    }
    out += "</WOB></ZONE>";
  }
  out += "</" + element + ">";
}

std::string report_definition(const Document& document, const Report& report) {
  int block_id = 1;
  std::string out = "<REPORT" + attribute("NAME", report.name) + attribute("RID", report.id) + " PID=\"1\">";
  out += "<PAGE_HEADER NAME=\"header\" SID=\"1\"" + attribute("BID", std::to_string(block_id++)) +
         " HEIGHT=\"0\"></PAGE_HEADER>";
  out += "<PAGE_BODY NAME=\"body\" SID=\"1\"" + attribute("BID", std::to_string(block_id++)) + ">";
  for (const Block& block : report.blocks) append_block(out, document, block, block_id);
  out += "</PAGE_BODY>";
  const std::string footer_id = std::to_string(block_id++);
  const std::string footer_cell_id = std::to_string(block_id++);
  out += "<PAGE_FOOTER NAME=\"footer\" SID=\"1\"" + attribute("BID", footer_id) + " HEIGHT=\"0\"><CELL" +
         attribute("BID", footer_cell_id) +
         "><CONTENT TYPE=\"pagemacro\">page</CONTENT></CELL></PAGE_FOOTER>";
  out += "</REPORT>";
  return out;
}

std::string layout_section(const Document& document) {
  std::string out = "<DOCUMENT" + attribute("NAME", document.name) + " UNIT=\"metric\">";
  for (const Report& report : document.reports) out += report_definition(document, report);
  out += "</DOCUMENT>";
  return out;
}

std::string properties_section(const Document& document) {
  std::string out = "<DOCUMENTPROPERTIES>";
  for (const Property& property : document.properties) {
    if (property.is_option) {
      out += "<DOCUMENTOPTION" + attribute("NAME", property.name) +
             attribute("ACTIVE", property.active ? "TRUE" : "FALSE") + "/>";
    } else {
      out += "<DOCUMENTPROPERTY" + attribute("NAME", property.name) + ">";
      append_escaped(out, property.value);
      out += "</DOCUMENTPROPERTY>";
    }
  }
  out += "</DOCUMENTPROPERTIES>";
  return out;
}

}  // namespace

std::string doc_token_element(const std::string& token) {
  return "<DOCTOKEN" + attribute("VALUE", token) + "/>";
}

std::string document_sections(const Document& document, const std::vector<OutputItem>& items) {
  std::string out;
  for (const OutputItem item : items) {
    switch (item) {
      case OutputItem::kDocumentId:
        out += "<DOCUMENTID" + attribute("OVDID", std::to_string(document.id)) + "/>";
        break;
      case OutputItem::kQuery:
        out += data_providers_section(document);
        break;
      case OutputItem::kDocumentDict:
        out += dictionary_section(document);
        break;
      case OutputItem::kReport:
        out += layout_section(document);
        break;
      case OutputItem::kProperties:
        out += properties_section(document);
        break;
    }
  }
  return out;
}

std::string query_block(const DataProvider& provider) {
  std::string out = "<QUERY><QUERYRESULT>";
  for (const std::string& key : provider.query.objects) out += "<QUERYOBJECT" + attribute("KEY", key) + " />";
  out += "</QUERYRESULT><QUERYSCOPE></QUERYSCOPE>";
  const std::vector<Condition>& conditions = provider.query.conditions;
  if (!conditions.empty()) {
    out += "<QUERYCONDITION><WHERE>";
    if (conditions.size() > 1) out += "<OPERATOR VALUE=\"AND\">";
    for (const Condition& condition : conditions) {
      if (!condition.named_filter.empty()) {
        out += "<OPAQUEFILTER" + attribute("KEY", condition.named_filter) + " />";
        continue;
      }
      out += "<FILTER" + attribute("KEY", condition.object) + "><CONDITION" +
             attribute("OPERATORCONDITION", condition.values.size() == 1 ? "Equal" : "InList") + ">";
      for (const std::string& value : condition.values)
        out += "<CONSTANT" + attribute("CAPTION", value) + "/>";
      out += "</CONDITION></FILTER>";
    }
    if (conditions.size() > 1) out += "</OPERATOR>";
    out += "</WHERE></QUERYCONDITION>";
  }
  const bool limited = provider.query.max_rows > 0;
  out += "<QUERYPROPERTIES><OPTION NAME=\"maxfetchtime\" ACTIVE=\"false\" VALUE=\"600\" />";
  out += "<OPTION NAME=\"maxrowfetched\"" + attribute("ACTIVE", limited ? "true" : "false") +
         attribute("VALUE", limited ? std::to_string(provider.query.max_rows) : "1000") + "/>";
  out += "</QUERYPROPERTIES></QUERY>";
  return out;
}

std::string prompt_dictionary(const Document& document, const std::vector<std::string>& data_providers,
                              const PromptAnswers& answers) {
  std::string prompts;
  for (const std::string& id : data_providers) {
    const DataProvider* provider = document.data_provider(id);
    if (provider == nullptr) continue;
    for (const Prompt& prompt : provider->prompts) {
      const auto answered = answers.find(prompt.id);
      prompts += "<PROMPT" + attribute("PID", prompt.id) + attribute("RESPONSE", prompt.response) +
                 attribute("PERSISTENT", prompt.persistent) + attribute("CONSTRAINED", prompt.constrained) +
                 attribute("TYPE", prompt.type) + ">";
      prompts += "<QUESTION>" + escaped(prompt.question) + "</QUESTION>";
      prompts += "<DEFAULT>" + values_of(prompt.defaults) + "</DEFAULT>";
      prompts += "<PREVIOUSCHOICE>" +
                 values_of(answered != answers.end() ? answered->second : prompt.previous) +
                 "</PREVIOUSCHOICE>";
      prompts += "</PROMPT>";
    }
  }
  return prompts.empty() ? std::string() : "<PROMPTDICT>" + prompts + "</PROMPTDICT>";
}

std::string data_provider_results(const Document& document, const DataProvider& provider,
                                  const PromptAnswers& answers) {
  const std::vector<std::string>& objects = provider.query.objects;
  std::vector<std::string> fields;
  std::vector<std::size_t> columns;
  std::vector<bool> numeric;
  std::string out = "<COLUMNS>";
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const DictObject* object = document.object(objects[i]);
    fields.push_back("F" + std::to_string(i + 1));
    columns.push_back(static_cast<std::size_t>(provider.column_of(objects[i])));
    numeric.push_back(object->is_numeric());
    out += "<COLUMN" + attribute("NAME", object->caption) + attribute("FIELDNAME", fields.back()) + "/>";
  }
  out += "</COLUMNS><ROWS>";
  for (const std::size_t row : selected_rows(document, provider, answers)) {
    out += "<ROW";
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const Cell cell = provider.rows->cell(row, columns[i]);
      if (cell.present) out += attribute(fields[i], cell_text(cell, numeric[i]));
    }
    out += "/>";
  }
  out += "</ROWS>";
  return out;
}

std::string table_rows(const Document& document, const Block& block, const PromptAnswers& answers) {
  const Table table = compute_table(document, block.objects, block.aggregate, answers);
  std::string out;
  if (block.header) {
    out += "<TABLEROW>";
    for (const DictObject* column : table.columns)
      out += "<CONTENT>" + escaped(column->caption) + "</CONTENT>";
    out += "</TABLEROW>";
  }
  for (const std::vector<Cell>& row : table.rows) {
    out += "<TABLEROW>";
    for (std::size_t i = 0; i < row.size(); ++i) {
      out += "<CONTENT>";
      if (row[i].present) append_escaped(out, cell_text(row[i], table.columns[i]->is_numeric()));
      out += "</CONTENT>";
    }
    out += "</TABLEROW>";
  }
  return out;
}

std::string groups_and_domains(const ServerSettings& settings) {
  std::string out = "<GROUPSANDDOMAINS><GROUPS>";
  for (const Group& group : settings.groups) {
    out += "<GROUP" + attribute("NAME", group.name) + attribute("UID", group.id) + "/>";
  }
  out += "</GROUPS><DOMAINS>";
  for (const std::string& domain : settings.domains) out += "<DOMAIN" + attribute("NAME", domain) + "/>";
  out += "</DOMAINS></GROUPSANDDOMAINS>";
  return out;
}

}  // namespace report_sim
