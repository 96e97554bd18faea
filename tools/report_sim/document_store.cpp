#include "report_sim/document_store.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace report_sim {

namespace {

std::string read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw StoreError(path.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

DictObject object(const char* key, const char* caption, ObjectKind kind) {
  DictObject result;
  result.key = key;
  result.caption = caption;
  result.kind = kind;
  return result;
}

}  // namespace

DocumentStore::DocumentStore() = default;

DocumentStore DocumentStore::load_directory(const std::string& directory) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == ".xml" && it->is_regular_file()) files.push_back(it->path());
  }
  if (error) throw StoreError(directory + ": cannot be read: " + error.message());
  std::sort(files.begin(), files.end());

  DocumentStore store;
  for (const std::filesystem::path& path : files) {
    StoreFile file = read_store_file(read_whole_file(path), path.string());
    if (file.document) {
      if (store.document(file.document->id)) {
        throw StoreError(path.string() + ": a second document with the id " +
                         std::to_string(file.document->id));
      }
      store.add(std::move(*file.document));
    } else if (file.universe) {
      if (store.universes_.count(file.universe->cuid) != 0) {
        throw StoreError(path.string() + ": a second universe with the CUID " + file.universe->cuid);
      }
      store.add(std::move(*file.universe));
    } else if (file.settings) {
      if (store.settings_) throw StoreError(path.string() + ": a second <server> file");
      store.set_settings(std::move(*file.settings));
    }
  }
  return store;
}

void DocumentStore::add(Document document) {
  const std::int32_t id = document.id;
  documents_[id] = std::make_shared<const Document>(std::move(document));
}

void DocumentStore::add(Universe universe) {
  const std::string cuid = universe.cuid;
  universes_[cuid] = std::make_shared<const Universe>(std::move(universe));
}

void DocumentStore::set_settings(ServerSettings settings) {
  settings_ = std::make_shared<const ServerSettings>(std::move(settings));
}

std::shared_ptr<const Document> DocumentStore::document(std::int32_t id) const {
  const auto it = documents_.find(id);
  return it != documents_.end() ? it->second : nullptr;
}

std::shared_ptr<const Document> DocumentStore::document_named(const std::string& name) const {
  for (const auto& entry : documents_) {
    if (entry.second->name == name) return entry.second;
  }
  return nullptr;
}

std::vector<std::shared_ptr<const Document>> DocumentStore::documents() const {
  std::vector<std::shared_ptr<const Document>> result;
  for (const auto& entry : documents_) result.push_back(entry.second);
  return result;
}

std::shared_ptr<const Universe> DocumentStore::universe(const std::string& cuid,
                                                        const std::string& name) const {
  const auto it = universes_.find(cuid);
  if (it != universes_.end()) return it->second;
  for (const auto& entry : universes_) {
    if (entry.second->name == name) return entry.second;
  }
  return nullptr;
}

ServerSettings DocumentStore::settings() const {
  if (settings_) return *settings_;
  ServerSettings defaults;
  defaults.groups.push_back(Group{"Everyone", "1"});
  std::set<std::string> repositories;
  for (const auto& entry : documents_) {
    if (!entry.second->repository.empty()) repositories.insert(entry.second->repository);
  }
  defaults.domains.assign(repositories.begin(), repositories.end());
  if (defaults.domains.empty()) defaults.domains.push_back("Corporate");
  return defaults;
}

Document generated_document(std::int32_t id, const std::string& name, std::size_t rows) {
  Document document;
  document.id = id;
  document.name = name;
  document.repository = "Generated";
  document.dictionary = {
      object("DO1", "Row", ObjectKind::kDimension), object("DO2", "Region", ObjectKind::kDimension),
      object("DO3", "Year", ObjectKind::kDimension), object("DO4", "Amount", ObjectKind::kMeasure),
      object("DO5", "Quantity", ObjectKind::kMeasure)};

  std::vector<GenerationRule> rules(5);
  rules[0].kind = GenerationRule::Kind::kCounter;
  rules[0].prefix = "Row ";
  rules[1].kind = GenerationRule::Kind::kCycle;
  rules[1].values = {"North", "East", "South", "West"};
  rules[2].kind = GenerationRule::Kind::kCycle;
  rules[2].values = {"2021", "2022", "2023", "2024"};
  rules[2].every = 4;
  rules[3].kind = GenerationRule::Kind::kSequence;
  rules[3].first = 10;
  rules[3].step = 0.25;
  rules[3].wrap = 1000;
  rules[4].kind = GenerationRule::Kind::kSequence;
  rules[4].first = 1;
  rules[4].step = 1;
  rules[4].wrap = 50;

  DataProvider provider;
  provider.id = "DP0";
  provider.name = "Query 1";
  provider.objects = {"DO1", "DO2", "DO3", "DO4", "DO5"};
  provider.query.objects = provider.objects;
  provider.rows = std::make_shared<GeneratedRows>(rows, std::move(rules));
  document.data_providers.push_back(std::move(provider));

  Report report;
  report.name = "Rows";
  report.id = "1";
  report.blocks.push_back(Block{BlockKind::kVerticalTable, {"DO1", "DO2", "DO3", "DO4", "DO5"}, true, true});
  document.reports.push_back(std::move(report));
  document.set_property(Property{"title", name, false, false});
  return document;
}

}  // namespace report_sim
