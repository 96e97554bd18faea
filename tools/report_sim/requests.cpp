/*
 * Parses the request texts of the report server's operations into model values. Most readers parse
 * XML, check the root element and required attributes, and return plain structures; the universe
 * description and report selector are plain text. Malformed input throws Failure with kBadRequest,
 * a recognised feature this server does not handle throws kNotSupported, and a reference to an
 * object, filter, data provider or report the document lacks throws kNotFound. Readers that take a
 * document and data provider check every reference in a query or report specification against them
 * while reading.
 */
#include "report_sim/requests.h"

#include <limits>
#include <map>

#include "report_sim/status.h"
#include "report_sim/text.h"

namespace report_sim {

namespace {

// Marked noreturn so callers can test a condition and then use the value as if the check had
// passed.
[[noreturn]] void bad_request(const std::string& text) { throw Failure(Status::kBadRequest, text); }

// The request as a tree whose root must be `root_name`; `what` names the
// request in the error text.
XmlElement parse_request(std::string_view text, const char* root_name, const char* what) {
  XmlParseResult parsed = parse_xml(text);
  if (!parsed.ok) bad_request(std::string("Malformed ") + what + ": " + parsed.error);
  if (parsed.root.name != root_name) {
    bad_request(std::string("Malformed ") + what + ": the root element is not " + root_name);
  }
  return std::move(parsed.root);
}

// An empty attribute counts as missing: KEY="" on a FILTER gives "Malformed query: FILTER without
// KEY".
std::string required(const XmlElement& element, const char* name, const char* what) {
  const std::string* value = element.attribute(name);
  if (value == nullptr || value->empty()) {
    bad_request(std::string("Malformed ") + what + ": " + element.name + " without " + name);
  }
  return *value;
}

// A signed decimal integer of 32 bits, as the client writes ids and times.
bool read_int32(const std::string& text, std::int32_t& value) {
  // The sign is handled here and parse_count reads only the magnitude: "-12" gives 12 and then
  // -12.
  const bool negative = !text.empty() && text[0] == '-';
  const auto magnitude = parse_count(negative ? text.substr(1) : text);
  if (!magnitude) return false;
  value = negative ? -*magnitude : *magnitude;
  return true;
}

// The object must be both a column of the provider and a dictionary object; only Equal and InList
// are accepted, each CONSTANT's CAPTION becoming one value, so InList over A and B gives {A, B}.
Condition read_filter(const XmlElement& filter, const Document& document, const DataProvider& provider) {
  Condition condition;
  condition.object = required(filter, "KEY", "query");
  // The column check comes first, so an object missing from both reports the data provider, not
  // the dictionary.
  if (provider.column_of(condition.object) < 0) {
    throw Failure(Status::kNotFound,
                  "Filter object " + condition.object + " is not in data provider " + provider.id);
  }
  if (document.object(condition.object) == nullptr) {
    throw Failure(Status::kNotFound, "Unknown object " + condition.object);
  }
  const XmlElement* test = filter.child("CONDITION");
  if (test == nullptr) bad_request("Malformed query: FILTER without CONDITION");
  const std::string op = test->attribute_or("OPERATORCONDITION");
  if (op != "Equal" && op != "InList") {
    throw Failure(Status::kNotSupported, "Filter operator " + op + " is not supported");
  }
  // Any child of CONDITION other than CONSTANT is a bad request, not skipped.
  for (const XmlElement& constant : test->children) {
    if (constant.name != "CONSTANT") bad_request("Malformed query: " + constant.name + " in a CONDITION");
    condition.values.push_back(constant.attribute_or("CAPTION"));
  }
  if (condition.values.empty()) bad_request("Malformed query: a CONDITION without CONSTANT");
  if (op == "Equal" && condition.values.size() > 1) bad_request("Malformed query: Equal takes one CONSTANT");
  return condition;
}

// Result objects must be dictionary objects that are not variables and are columns of the
// provider; order is kept.
Query read_query(const XmlElement& element, const Document& document, const DataProvider& provider) {
  Query query;
  if (const XmlElement* result = element.child("QUERYRESULT")) {
    for (const XmlElement& object : result->children) {
      if (object.name != "QUERYOBJECT") bad_request("Malformed query: " + object.name + " in QUERYRESULT");
      const std::string key = required(object, "KEY", "query");
      const DictObject* known = document.object(key);
      if (known == nullptr) throw Failure(Status::kNotFound, "Unknown object " + key);
      if (known->kind == ObjectKind::kVariable || provider.column_of(key) < 0) {
        throw Failure(Status::kNotFound, "Object " + key + " is not in data provider " + provider.id);
      }
      query.objects.push_back(key);
    }
  }
  if (const XmlElement* where = element.child("QUERYCONDITION")) {
    where->for_each_descendant([&](const XmlElement& item) {
      // The whole condition subtree is walked, so nested operators are checked too and any
      // operator other than AND refuses the query.
      if (item.name == "OPERATOR") {
        if (item.attribute_or("VALUE") != "AND") {
          throw Failure(Status::kNotSupported, "Only AND conditions are supported");
        }
      } else if (item.name == "FILTER") {
        query.conditions.push_back(read_filter(item, document, provider));
      } else if (item.name == "OPAQUEFILTER") {
        const std::string key = required(item, "KEY", "query");
        const NamedFilter* named = nullptr;
        // No break: if several filters share the key, the last one is used.
        for (const NamedFilter& filter : document.filters) {
          if (filter.key == key) named = &filter;
        }
        if (named == nullptr) throw Failure(Status::kNotFound, "Unknown filter " + key);
        if (provider.column_of(named->object) < 0) {
          throw Failure(Status::kNotFound, "Filter " + key + " is not on data provider " + provider.id);
        }
        // A named filter becomes a one-value condition that remembers the filter key it came from.
        query.conditions.push_back(Condition{named->object, {named->value}, key});
      } else if (item.name != "WHERE" && item.name != "CONDITION" && item.name != "CONSTANT") {
        throw Failure(Status::kNotSupported, "Query condition element " + item.name + " is not supported");
      }
    });
  }
  if (const XmlElement* properties = element.child("QUERYPROPERTIES")) {
    for (const XmlElement& option : properties->children) {
      // Only an active maxrowfetched option sets the limit, and a later one overrides an earlier;
      // without one max_rows stays 0, no limit.
      if (option.name != "OPTION" || option.attribute_or("NAME") != "maxrowfetched") continue;
      if (option.attribute_or("ACTIVE") != "true") continue;
      const auto limit = parse_count(option.attribute_or("VALUE"));
      if (!limit) bad_request("Malformed query: maxrowfetched needs a whole number");
      query.max_rows = static_cast<std::size_t>(*limit);
    }
  }
  return query;
}

// Block elements of a report specification and what this server makes of them.
bool block_kind(const std::string& element_name, BlockKind& kind) {
  // An unknown element name returns false and leaves `kind` untouched.
  static const std::map<std::string, BlockKind> kinds = {{"VTABLE", BlockKind::kVerticalTable},
                                                         {"HTABLE", BlockKind::kHorizontalTable},
                                                         {"XTABLE", BlockKind::kCrossTable},
                                                         {"GRAPH", BlockKind::kChart}};
  const auto it = kinds.find(element_name);
  if (it == kinds.end()) return false;
  kind = it->second;
  return true;
}

Block read_block(const XmlElement& element, BlockKind kind, const std::map<std::string, std::string>& aliases,
                 const Document& document) {
  static const std::string kCellFormula = "f301$a";
  Block block;
  block.kind = kind;
  // A header is assumed absent until some zone has VTYPE header.
  block.header = false;
  if (const XmlElement* data = element.child("DATA_BLOCK")) {
    // Without a DATA_BLOCK the Block default (aggregate) holds; with one, a missing DUPLICATE_ROWS
    // also means aggregate.
    block.aggregate = data->attribute_or("DUPLICATE_ROWS", "aggregate") == "aggregate";
  }
  element.for_each_descendant([&](const XmlElement& zone) {
    if (zone.name != "ZONE") return;
    const std::string type = zone.attribute_or("VTYPE");
    if (type == "header") block.header = true;
    if (type != "body") return;
    zone.for_each_descendant([&](const XmlElement& content) {
      // A column comes from CONTENT text that starts with kCellFormula followed by an alias
      // number: the prefix then "3" maps through the ALIAS whose AID is "3".
      if (content.name != "CONTENT" || content.text.compare(0, kCellFormula.size(), kCellFormula) != 0)
        return;
      const std::string alias = content.text.substr(kCellFormula.size());
      // The prefix followed by anything that is not a number adds no column and is not an error.
      if (!parse_count(alias)) return;  // another formula: no column of its own
      const auto found = aliases.find(alias);
      if (found == aliases.end()) bad_request("Malformed report specification: unknown alias " + alias);
      if (document.object(found->second) == nullptr) {
        throw Failure(Status::kNotFound, "Unknown object " + found->second);
      }
      block.objects.push_back(found->second);
    });
  });
  return block;
}

}  // namespace

std::string read_user_info(std::string_view text) {
  const XmlElement root = parse_request(text, "USERINFO", "user information");
  // The session id attribute must be present and non-empty.
  return required(root, "ORVIKSESSIONID", "user information");
}

DocSpec read_doc_spec(std::string_view text) {
  const XmlElement root = parse_request(text, "DOCSPEC", "document specification");
  DocSpec doc_spec;
  // DOCID is signed; 0 and negative ids pass here.
  if (!read_int32(required(root, "DOCID", "document specification"), doc_spec.id)) {
    bad_request("Malformed document specification: DOCID is not a number");
  }
  doc_spec.name = root.attribute_or("DOCNAME");
  doc_spec.repository = root.attribute_or("REPONAME");
  const std::string type = root.attribute_or("TYPE");
  // Only this TYPE and the corporate REPOTYPE are accepted; a missing attribute reads as empty and
  // is reported as not supported.
  if (type != "vskdocument")
    throw Failure(Status::kNotSupported, "Document type " + type + " is not supported");
  const std::string repository_type = root.attribute_or("REPOTYPE");
  if (repository_type != "corporate") {
    throw Failure(Status::kNotSupported, "Repository type " + repository_type + " is not supported");
  }
  std::int32_t date = 0;
  // DOCDATE is optional, but when present it must be a signed number.
  if (const std::string* text_date = root.attribute("DOCDATE");
      text_date != nullptr && !read_int32(*text_date, date)) {
    bad_request("Malformed document specification: DOCDATE is not a number");
  }
  return doc_spec;
}

std::vector<OutputItem> read_output_mode(std::string_view text) {
  static const std::map<std::string, OutputItem> kinds = {{"documentdict", OutputItem::kDocumentDict},
                                                          {"query", OutputItem::kQuery},
                                                          {"report", OutputItem::kReport},
                                                          {"documentid", OutputItem::kDocumentId},
                                                          {"properties", OutputItem::kProperties}};
  const XmlElement root = parse_request(text, "OUTPUTMODE", "output mode");
  std::vector<OutputItem> items;
  // Items keep the order of the request, duplicates included.
  for (const XmlElement& item : root.children) {
    if (item.name != "OUTPUTITEM") bad_request("Malformed output mode: " + item.name + " in OUTPUTMODE");
    const std::string kind = required(item, "OTYPE", "output mode");
    const auto found = kinds.find(kind);
    if (found == kinds.end())
      throw Failure(Status::kNotSupported, "Output item " + kind + " is not supported");
    items.push_back(found->second);
  }
  return items;
}

UniverseDescription read_universe_description(std::string_view text) {
  UniverseDescription description;
  bool any = false;
  // Pairs are split at ';' and then at the first '=': "UnivName=a=b" gives the name "a=b"; other
  // keys are ignored but still need a value.
  for (const std::string& pair : split(text, ';')) {
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos) bad_request("Malformed universe description: " + pair + " has no value");
    const std::string key = pair.substr(0, equals);
    const std::string value = pair.substr(equals + 1);
    if (key == "UnivCUID") {
      description.cuid = value;
      any = true;
    } else if (key == "UnivName") {
      description.name = value;
      any = true;
    }
  }
  // At least one of the two known keys must appear.
  if (!any) bad_request("Malformed universe description: neither UnivCUID nor UnivName");
  return description;
}

std::vector<RunQuery> read_dp_commands(std::string_view text, const Document& document) {
  const XmlElement root = parse_request(text, "DPCOMMANDS", "data-provider commands");
  std::vector<RunQuery> commands;
  // Every command must be runquery naming an existing data provider and carrying a QUERY; each
  // query is fully validated before the list is returned.
  for (const XmlElement& command : root.children) {
    if (command.name != "DPCOMMAND") bad_request("Malformed data-provider commands: " + command.name);
    const std::string name = required(command, "CNAME", "data-provider commands");
    if (name != "runquery") throw Failure(Status::kNotSupported, "Command " + name + " is not supported");
    const XmlElement* target = command.child("DP");
    if (target == nullptr) bad_request("Malformed data-provider commands: runquery without DP");
    const std::string id = required(*target, "DPID", "data-provider commands");
    const DataProvider* provider = document.data_provider(id);
    if (provider == nullptr) throw Failure(Status::kNotFound, "Unknown data provider " + id);
    const XmlElement* query = target->child("QUERY");
    if (query == nullptr) bad_request("Malformed data-provider commands: runquery without QUERY");
    commands.push_back(RunQuery{id, read_query(*query, document, *provider)});
  }
  // A DPCOMMANDS root without any DPCOMMAND is a bad request.
  if (commands.empty()) bad_request("Malformed data-provider commands: no command");
  return commands;
}

std::vector<PromptAnswer> read_prompt_answers(std::string_view text) {
  // The host wraps its prompt answers as it likes: read them under a root of our own.
  std::string wrapped = "<ANSWERS>";
  wrapped.append(text.data(), text.size());
  wrapped += "</ANSWERS>";
  const XmlElement root = parse_request(wrapped, "ANSWERS", "prompt answers");
  std::vector<PromptAnswer> answers;
  root.for_each_descendant([&](const XmlElement& prompt) {
    if (prompt.name != "PROMPT") return;
    PromptAnswer answer;
    answer.id = required(prompt, "PID", "prompt answers");
    const XmlElement* choice = prompt.child("CURRENTCHOICE");
    if (choice == nullptr)
      bad_request("Malformed prompt answers: prompt " + answer.id + " has no CURRENTCHOICE");
    // Only VALUE children count, in order and with duplicates; other children are ignored.
    for (const XmlElement& value : choice->children) {
      if (value.name == "VALUE") answer.values.push_back(value.text);
    }
    if (answer.values.empty()) bad_request("Malformed prompt answers: prompt " + answer.id + " has no VALUE");
    answers.push_back(std::move(answer));
  });
  return answers;
}

std::string read_report_selector(std::string_view text) {
  // Example: "R3:2" gives "R3", "R3" gives "R3"; ":2" and "R3:x" are bad requests, and only the id
  // is returned.
  const std::size_t colon = text.find(':');
  const std::string_view id = text.substr(0, colon);
  if (id.empty()) bad_request("Malformed report selector");
  if (colon != std::string_view::npos && !parse_count(text.substr(colon + 1))) {
    bad_request("Malformed report selector: no page number after the colon");
  }
  return std::string(id);
}

void check_media(std::string_view text) {
  const XmlElement root = parse_request(text, "MEDIA", "media");
  for (const XmlElement& property : root.children) {
    if (property.name != "PROPERTY") bad_request("Malformed media: " + property.name + " in MEDIA");
    // Only the output.selected property is checked and it must be xml; other properties are
    // accepted.
    if (property.attribute_or("NAME") == "output.selected" && property.text != "xml") {
      throw Failure(Status::kNotSupported, "Output " + property.text + " is not supported");
    }
  }
}

Report read_report_spec(std::string_view text, const std::string& report_id, const Document& document) {
  const XmlParseResult parsed = parse_xml(text);
  if (!parsed.ok) bad_request("Malformed report specification: " + parsed.error);
  // emplace keeps the first mapping when an AID repeats.
  std::map<std::string, std::string> aliases;  // alias id -> object key; the first mapping stays
  const XmlElement* chosen = nullptr;
  const auto visit = [&](const XmlElement& element) {
    if (element.name == "ALIAS") {
      std::string key = element.text;
      // A leading 'o' is stripped from the alias text: "oCity" maps to the key "City".
      if (!key.empty() && key[0] == 'o') key.erase(0, 1);
      aliases.emplace(element.attribute_or("AID"), key);
    } else if (element.name == "REPORT" && chosen == nullptr && element.attribute_or("RID") == report_id) {
      chosen = &element;
    }
  };
  // Aliases are gathered from the whole tree, inside or outside the chosen report, before any
  // block is read, because read_block needs the complete map.
  visit(parsed.root);
  parsed.root.for_each_descendant(visit);
  if (chosen == nullptr)
    throw Failure(Status::kNotFound, "Report " + report_id + " is not in the specification");

  Report report;
  report.id = report_id;
  report.name = chosen->attribute_or("NAME");
  // Every block at any depth under the report becomes a block, in document order; a SECTION, BAG
  // or stripe refuses the whole report.
  chosen->for_each_descendant([&](const XmlElement& element) {
    BlockKind kind;
    if (block_kind(element.name, kind)) {
      report.blocks.push_back(read_block(element, kind, aliases, document));
    } else if (element.name == "SECTION" || element.name == "BAG" || element.name == "HSTRIPE" ||
               element.name == "VSTRIPE") {
      throw Failure(Status::kNotSupported, "Report element " + element.name + " is not supported");
    }
  });
  return report;
}

std::vector<Property> read_document_properties(std::string_view text) {
  std::vector<Property> properties;
  // Empty text means no properties rather than a bad request.
  if (text.empty()) return properties;
  const XmlElement root = parse_request(text, "DOCUMENTPROPERTIES", "document properties");
  for (const XmlElement& item : root.children) {
    if (item.name == "DOCUMENTPROPERTY") {
      properties.push_back(Property{required(item, "NAME", "document properties"), item.text, false, false});
    } else if (item.name == "DOCUMENTOPTION") {
      const std::string active = item.attribute_or("ACTIVE");
      // Options get an empty value and are active only for ACTIVE "true" or "TRUE".
      properties.push_back(Property{required(item, "NAME", "document properties"), "", true,
                                    active == "TRUE" || active == "true"});
    } else {
      bad_request("Malformed document properties: " + item.name + " in DOCUMENTPROPERTIES");
    }
  }
  return properties;
}

std::vector<Group> read_chosen_groups(std::string_view text) {
  std::vector<Group> groups;
  if (text.empty()) return groups;
  const XmlElement root = parse_request(text, "CHOSENGROUPS", "chosen groups");
  for (const XmlElement& group : root.children) {
    if (group.name != "GROUP") bad_request("Malformed chosen groups: " + group.name + " in CHOSENGROUPS");
    // UID is optional and may be empty; NAME is required.
    groups.push_back(Group{required(group, "NAME", "chosen groups"), group.attribute_or("UID")});
  }
  return groups;
}

std::vector<std::string> read_chosen_categories(std::string_view text) {
  std::vector<std::string> categories;
  if (text.empty()) return categories;
  const XmlElement root = parse_request(text, "CHOSENCATEGORIES", "chosen categories");
  // Children are not checked by name; each gives its NAME attribute, or its text when NAME is
  // absent.
  for (const XmlElement& category : root.children)
    categories.push_back(category.attribute_or("NAME", category.text));
  return categories;
}

std::vector<std::string> read_recipients(std::string_view text) {
  // Unlike the readers above, empty text is not a special case here and goes to the parser.
  const XmlElement root = parse_request(text, "CHOSENRECIPIENTS", "recipients");
  std::vector<std::string> recipients;
  for (const XmlElement& recipient : root.children) {
    if (recipient.name != "RECIPIENT")
      bad_request("Malformed recipients: " + recipient.name + " in CHOSENRECIPIENTS");
    recipients.push_back(required(recipient, "NAME", "recipients"));
  }
  return recipients;
}

std::string read_chosen_domain(std::string_view text) {
  const XmlElement root = parse_request(text, "CHOSENDOMAIN", "chosen domain");
  const XmlElement* domain = root.child("DOMAIN");
  if (domain == nullptr) bad_request("Malformed chosen domain: no DOMAIN");
  // The result is the NAME of the DOMAIN child, which must be present and non-empty.
  return required(*domain, "NAME", "chosen domain");
}

}  // namespace report_sim
