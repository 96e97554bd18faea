#include "report_sim/document_file.h"

#include <algorithm>
#include <initializer_list>
#include <set>

#include "report_sim/text.h"
#include "report_sim/xml_tree.h"

namespace report_sim {

namespace {

const DictObject* find_object(const std::vector<DictObject>& dictionary, const std::string& key) {
  for (const DictObject& object : dictionary) {
    if (object.key == key) return &object;
  }
  return nullptr;
}

// Reads the elements of one file; every complaint names the file and element.
class FileReader {
 public:
  explicit FileReader(std::string file_name) : file_(std::move(file_name)) {}

  [[noreturn]] void fail(const XmlElement& element, const std::string& message) const {
    throw StoreError(file_ + ": <" + element.name + ">: " + message);
  }

  StoreFile read(const XmlElement& root) const {
    StoreFile file;
    if (root.name == "document") {
      file.document = document(root);
    } else if (root.name == "universe") {
      file.universe = universe(root);
    } else if (root.name == "server") {
      file.settings = settings(root);
    } else {
      fail(root, "not a store file (its root must be <document>, <universe> or <server>)");
    }
    return file;
  }

 private:
  // A typing error in an attribute name would otherwise pass unnoticed.
  void allow(const XmlElement& element, std::initializer_list<const char*> names) const {
    for (const auto& attribute : element.attributes) {
      const bool known =
          std::any_of(names.begin(), names.end(), [&](const char* name) { return attribute.first == name; });
      if (!known) fail(element, "unknown attribute " + attribute.first);
    }
  }

  std::string required(const XmlElement& element, const char* name) const {
    const std::string* value = element.attribute(name);
    if (value == nullptr || value->empty()) fail(element, std::string("needs a non-empty ") + name);
    return *value;
  }

  bool flag(const XmlElement& element, const char* name, bool fallback) const {
    const std::string* value = element.attribute(name);
    if (value == nullptr) return fallback;
    if (*value == "true") return true;
    if (*value == "false") return false;
    fail(element, std::string(name) + " must be true or false");
  }

  std::size_t count(const XmlElement& element, const char* name, std::size_t fallback) const {
    const std::string* value = element.attribute(name);
    if (value == nullptr) return fallback;
    const auto number = parse_count(*value);
    if (!number) fail(element, std::string(name) + " must be a whole number");
    return static_cast<std::size_t>(*number);
  }

  double number(const XmlElement& element, const char* name, double fallback) const {
    const std::string* value = element.attribute(name);
    if (value == nullptr) return fallback;
    const auto parsed = parse_number(*value);
    if (!parsed) fail(element, std::string(name) + " must be a decimal number");
    return *parsed;
  }

  Document document(const XmlElement& root) const {
    allow(root, {"id", "name", "repository"});
    Document result;
    const auto id = parse_count(required(root, "id"));
    if (!id || *id == 0) fail(root, "id must be a whole number above 0");
    result.id = *id;
    result.name = required(root, "name");
    result.repository = root.attribute_or("repository");

    const XmlElement* dictionary_element = root.child("dictionary");
    if (dictionary_element == nullptr) fail(root, "needs a <dictionary>");
    result.dictionary = dictionary(*dictionary_element, &result.filters);

    std::set<std::string> prompt_ids;
    for (const XmlElement& child : root.children) {
      if (child.name == "dictionary") {
        if (&child != dictionary_element) fail(child, "a second <dictionary>");
      } else if (child.name == "property") {
        allow(child, {"name"});
        result.set_property(Property{required(child, "name"), child.text, false, false});
      } else if (child.name == "option") {
        allow(child, {"name", "active"});
        result.set_property(Property{required(child, "name"), "", true, flag(child, "active", false)});
      } else if (child.name == "dataprovider") {
        DataProvider provider = data_provider(child, result.dictionary);
        if (result.data_provider(provider.id) != nullptr)
          fail(child, "a second data provider " + provider.id);
        for (const Prompt& prompt : provider.prompts) {
          if (!prompt_ids.insert(prompt.id).second) fail(child, "a second prompt " + prompt.id);
        }
        result.data_providers.push_back(std::move(provider));
      } else if (child.name == "report") {
        Report report_read = report(child, result.dictionary);
        for (const Report& existing : result.reports) {
          if (existing.id == report_read.id) fail(child, "a second report with the id " + report_read.id);
        }
        result.reports.push_back(std::move(report_read));
      } else {
        fail(child, "unknown element in a <document>");
      }
    }
    return result;
  }

  Universe universe(const XmlElement& root) const {
    allow(root, {"cuid", "name"});
    Universe result;
    result.cuid = required(root, "cuid");
    result.name = required(root, "name");
    const XmlElement* dictionary_element = root.child("dictionary");
    if (dictionary_element == nullptr) fail(root, "needs a <dictionary>");
    result.dictionary = dictionary(*dictionary_element, nullptr);
    const XmlElement* data = root.child("dataprovider");
    if (data == nullptr) fail(root, "needs a <dataprovider>");
    for (const XmlElement& child : root.children) {
      if (&child != dictionary_element && &child != data) {
        fail(child, "a <universe> holds one <dictionary> and one <dataprovider>");
      }
    }
    result.data = data_provider(*data, result.dictionary);
    return result;
  }

  ServerSettings settings(const XmlElement& root) const {
    allow(root, {});
    ServerSettings result;
    for (const XmlElement& child : root.children) {
      if (child.name == "group") {
        allow(child, {"name", "id"});
        result.groups.push_back(Group{required(child, "name"), required(child, "id")});
      } else if (child.name == "domain") {
        allow(child, {"name"});
        result.domains.push_back(required(child, "name"));
      } else {
        fail(child, "unknown element in a <server>");
      }
    }
    return result;
  }

  std::vector<DictObject> dictionary(const XmlElement& element, std::vector<NamedFilter>* filters) const {
    allow(element, {});
    std::vector<DictObject> result;
    std::set<std::string> captions;
    for (const XmlElement& child : element.children) {
      if (child.name == "filter") {
        if (filters == nullptr) fail(child, "filters belong to documents");
        continue;  // read below, once every object is known
      }
      DictObject object;
      if (child.name == "dimension") {
        allow(child, {"key", "caption"});
        object.kind = ObjectKind::kDimension;
      } else if (child.name == "measure") {
        allow(child, {"key", "caption"});
        object.kind = ObjectKind::kMeasure;
      } else if (child.name == "variable") {
        allow(child, {"key", "caption", "qualification"});
        object.kind = ObjectKind::kVariable;
        object.qualification = required(child, "qualification");
      } else {
        fail(child, "unknown element in a <dictionary>");
      }
      object.key = required(child, "key");
      object.caption = required(child, "caption");
      if (find_object(result, object.key) != nullptr) fail(child, "a second object " + object.key);
      // The data-provider answer names its columns by caption.
      if (!captions.insert(object.caption).second) fail(child, "a second object captioned " + object.caption);
      result.push_back(std::move(object));
    }
    for (const XmlElement& child : element.children) {
      if (child.name != "filter") continue;
      allow(child, {"key", "object", "value"});
      NamedFilter filter{required(child, "key"), required(child, "object"), child.attribute_or("value")};
      if (find_object(result, filter.object) == nullptr) fail(child, "unknown object " + filter.object);
      for (const NamedFilter& existing : *filters) {
        if (existing.key == filter.key) fail(child, "a second filter " + filter.key);
      }
      filters->push_back(std::move(filter));
    }
    return result;
  }

  DataProvider data_provider(const XmlElement& element, const std::vector<DictObject>& dictionary) const {
    allow(element, {"id", "name", "objects", "query", "max-rows"});
    DataProvider result;
    result.id = required(element, "id");
    result.name = element.attribute_or("name", result.id);
    result.objects = split(required(element, "objects"), ' ');
    std::set<std::string> seen;
    for (const std::string& key : result.objects) {
      if (find_object(dictionary, key) == nullptr) fail(element, "unknown object " + key);
      if (!seen.insert(key).second) fail(element, "object " + key + " listed twice");
    }

    if (const std::string* query = element.attribute("query")) {
      result.query.objects = split(*query, ' ');
    } else {
      for (const std::string& key : result.objects) {
        if (find_object(dictionary, key)->kind != ObjectKind::kVariable) result.query.objects.push_back(key);
      }
    }
    for (const std::string& key : result.query.objects) {
      if (result.column_of(key) < 0) fail(element, "query object " + key + " is not among the objects");
      if (find_object(dictionary, key)->kind == ObjectKind::kVariable) {
        fail(element, "variable " + key + " cannot be a query object");
      }
    }
    result.query.max_rows = count(element, "max-rows", 0);

    for (const XmlElement& child : element.children) {
      if (child.name == "prompt") {
        result.prompts.push_back(prompt(child, result));
      } else if (child.name != "row" && child.name != "generate") {
        fail(child, "unknown element in a <dataprovider>");
      }
    }
    result.rows = rows(element, result, dictionary);
    return result;
  }

  Prompt prompt(const XmlElement& element, const DataProvider& provider) const {
    allow(element, {"id", "object", "question", "response", "persistent", "constrained", "type"});
    Prompt result;
    result.id = required(element, "id");
    result.object = required(element, "object");
    if (provider.column_of(result.object) < 0)
      fail(element, "object " + result.object + " is not in its data provider");
    result.question = required(element, "question");
    result.response = element.attribute_or("response", result.response);
    result.persistent = element.attribute_or("persistent", result.persistent);
    result.constrained = element.attribute_or("constrained", result.constrained);
    result.type = element.attribute_or("type", result.type);
    for (const XmlElement& child : element.children) {
      allow(child, {});
      if (child.name == "default") {
        result.defaults.push_back(child.text);
      } else if (child.name == "previous") {
        result.previous.push_back(child.text);
      } else {
        fail(child, "unknown element in a <prompt>");
      }
    }
    return result;
  }

  std::shared_ptr<const RowSource> rows(const XmlElement& element, const DataProvider& provider,
                                        const std::vector<DictObject>& dictionary) const {
    const XmlElement* generate = element.child("generate");
    const bool has_rows = element.child("row") != nullptr;
    if (generate != nullptr && has_rows) fail(element, "holds either <row> elements or one <generate>");
    if (generate != nullptr) return generated_rows(*generate, provider, dictionary);

    std::vector<std::vector<Cell>> rows_read;
    for (const XmlElement& row : element.children) {
      if (row.name != "row") continue;
      std::vector<Cell> cells(provider.objects.size());
      for (const auto& [key, value] : row.attributes) {
        const std::ptrdiff_t column = provider.column_of(key);
        if (column < 0) fail(row, "object " + key + " is not in its data provider");
        if (find_object(dictionary, key)->is_numeric()) {
          const auto parsed = parse_number(value);
          if (!parsed) fail(row, "the value of " + key + " is no decimal number: " + value);
          cells[static_cast<std::size_t>(column)] = Cell::of_number(*parsed);
        } else {
          cells[static_cast<std::size_t>(column)] = Cell::of_text(value);
        }
      }
      rows_read.push_back(std::move(cells));
    }
    return std::make_shared<StoredRows>(std::move(rows_read));
  }

  std::shared_ptr<const RowSource> generated_rows(const XmlElement& element, const DataProvider& provider,
                                                  const std::vector<DictObject>& dictionary) const {
    allow(element, {"rows"});
    const std::size_t row_count = count(element, "rows", 0);
    if (element.attribute("rows") == nullptr) fail(element, "needs rows");
    std::vector<GenerationRule> rules(provider.objects.size());
    for (const XmlElement& child : element.children) {
      if (child.name != "cycle" && child.name != "counter" && child.name != "sequence") {
        fail(child, "unknown element in a <generate>");
      }
      const std::string key = required(child, "object");
      const std::ptrdiff_t column = provider.column_of(key);
      if (column < 0) fail(child, "object " + key + " is not in its data provider");
      const bool numeric = find_object(dictionary, key)->is_numeric();
      GenerationRule& rule = rules[static_cast<std::size_t>(column)];
      if (rule.kind != GenerationRule::Kind::kNone) fail(child, "a second rule for " + key);
      if (child.name == "cycle" || child.name == "counter") {
        if (numeric) fail(child, "gives texts, and " + key + " holds numbers");
        if (child.name == "cycle") {
          allow(child, {"object", "values", "every"});
          rule.kind = GenerationRule::Kind::kCycle;
          rule.values = split(required(child, "values"), '|');
          rule.every = std::max<std::size_t>(1, count(child, "every", 1));
        } else {
          allow(child, {"object", "prefix", "first"});
          rule.kind = GenerationRule::Kind::kCounter;
          rule.prefix = child.attribute_or("prefix");
          rule.counter_first = static_cast<long long>(count(child, "first", 1));
        }
      } else {
        if (!numeric) fail(child, "gives numbers, and " + key + " holds texts");
        allow(child, {"object", "first", "step", "wrap"});
        rule.kind = GenerationRule::Kind::kSequence;
        rule.first = number(child, "first", 0);
        rule.step = number(child, "step", 1);
        rule.wrap = count(child, "wrap", 0);
      }
    }
    return std::make_shared<GeneratedRows>(row_count, std::move(rules));
  }

  Report report(const XmlElement& element, const std::vector<DictObject>& dictionary) const {
    allow(element, {"name", "id"});
    Report result;
    result.name = required(element, "name");
    result.id = required(element, "id");
    for (const XmlElement& child : element.children) {
      Block block;
      if (child.name == "vtable") {
        block.kind = BlockKind::kVerticalTable;
      } else if (child.name == "htable") {
        block.kind = BlockKind::kHorizontalTable;
      } else if (child.name == "xtable") {
        block.kind = BlockKind::kCrossTable;
      } else if (child.name == "chart") {
        block.kind = BlockKind::kChart;
      } else {
        fail(child, "unknown element in a <report>");
      }
      allow(child, {"objects", "header", "aggregate"});
      block.objects = split(required(child, "objects"), ' ');
      for (const std::string& key : block.objects) {
        if (find_object(dictionary, key) == nullptr) fail(child, "unknown object " + key);
      }
      block.header = flag(child, "header", true);
      block.aggregate = flag(child, "aggregate", true);
      result.blocks.push_back(std::move(block));
    }
    return result;
  }

  std::string file_;
};

}  // namespace

StoreFile read_store_file(std::string_view text, const std::string& file_name) {
  const XmlParseResult parsed = parse_xml(text);
  if (!parsed.ok) throw StoreError(file_name + ": not well-formed XML: " + parsed.error);
  return FileReader(file_name).read(parsed.root);
}

}  // namespace report_sim
