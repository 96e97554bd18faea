// What the server knows of a document: its dictionary, data providers with
// their queries, prompts and rows, its reports and its properties. The store
// holds these as read from its files; each opened document is a copy whose
// queries, prompt answers, reports and properties the requests change (the
// rows themselves are shared, never copied).
#ifndef REPORT_SIM_MODEL_H
#define REPORT_SIM_MODEL_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "report_sim/rows.h"

namespace report_sim {

enum class ObjectKind { kDimension, kMeasure, kVariable };

struct DictObject {
  std::string key;
  std::string caption;
  ObjectKind kind = ObjectKind::kDimension;
  std::string qualification;  // variables only: "0" behaves as a measure, anything else as a dimension

  // Numeric objects hold numbers and are summed when rows are aggregated.
  bool is_numeric() const {
    return kind == ObjectKind::kMeasure || (kind == ObjectKind::kVariable && qualification == "0");
  }
};

// A filter the document defines once and queries name by its key.
struct NamedFilter {
  std::string key;
  std::string object;
  std::string value;
};

// One restriction of a query: the object's value is one of `values`.
struct Condition {
  std::string object;
  std::vector<std::string> values;
  std::string named_filter;  // the key of the document's filter it came from, if any
};

struct Query {
  std::vector<std::string> objects;   // the result objects, in order
  std::vector<Condition> conditions;  // all of them hold
  std::size_t max_rows = 0;           // 0: no limit
};

struct Prompt {
  std::string id;
  std::string question;
  std::string response = "mono";
  std::string persistent = "false";
  std::string constrained = "true";
  std::string type = "string";
  std::string object;  // the answer restricts this object's values
  std::vector<std::string> defaults;
  std::vector<std::string> previous;
};

struct DataProvider {
  std::string id;
  std::string name;
  std::vector<std::string> objects;  // what the rows hold, in column order
  std::shared_ptr<const RowSource> rows;
  Query query;
  std::vector<Prompt> prompts;

  // The column of `key` in the rows, or -1.
  std::ptrdiff_t column_of(const std::string& key) const;
};

// One block of a report's body. Only a report made of exactly one vertical
// table can be read back as rows; the other kinds exist so that documents
// can show layouts the client must turn down.
enum class BlockKind { kVerticalTable, kHorizontalTable, kCrossTable, kChart };

struct Block {
  BlockKind kind = BlockKind::kVerticalTable;
  std::vector<std::string> objects;  // the columns, in order
  bool header = true;                // a header row of captions above the rows
  bool aggregate = true;             // rows with equal dimension values are summed into one
};

struct Report {
  std::string name;
  std::string id;  // the report id ("RID"), unique in its document
  std::vector<Block> blocks;
};

// A document property (a text) or option (a flag).
struct Property {
  std::string name;
  std::string value;
  bool is_option = false;
  bool active = false;  // options only
};

struct Document {
  std::int32_t id = 0;  // the repository id; 0 for a document not saved yet
  std::string name;
  std::string repository;
  std::vector<DictObject> dictionary;
  std::vector<NamedFilter> filters;
  std::vector<DataProvider> data_providers;
  std::vector<Report> reports;
  std::vector<Property> properties;

  const DictObject* object(const std::string& key) const;
  // The document-wide alias id of a dictionary object (its position, from 1), or 0.
  std::size_t alias_of(const std::string& key) const;
  DataProvider* data_provider(const std::string& id);
  const DataProvider* data_provider(const std::string& id) const;
  // Sets or adds a property (or option) by name.
  void set_property(const Property& property);
};

// What a new document is built on: a dictionary and the rows of its one
// data provider, whose query starts empty.
struct Universe {
  std::string cuid;
  std::string name;
  std::vector<DictObject> dictionary;
  DataProvider data;
};

struct Group {
  std::string name;
  std::string id;
};

struct ServerSettings {
  std::vector<Group> groups;
  std::vector<std::string> domains;
};

}  // namespace report_sim

#endif  // REPORT_SIM_MODEL_H
