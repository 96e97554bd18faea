// The documents, universes and server settings the simulated server answers
// from: read from a directory of store files, or built in code (tests and
// benchmarks add documents of generated rows of any size this way).
#ifndef REPORT_SIM_DOCUMENT_STORE_H
#define REPORT_SIM_DOCUMENT_STORE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report_sim/document_file.h"
#include "report_sim/model.h"

namespace report_sim {

class DocumentStore {
 public:
  // An empty store: no document, no universe, the default settings.
  DocumentStore();

  // Reads every "*.xml" file of `directory` (in name order; other files are
  // skipped). Throws StoreError naming the file for anything wrong, a second
  // document with the same id or a second universe with the same CUID included.
  static DocumentStore load_directory(const std::string& directory);

  // Adds or replaces (by id, by CUID) what a file would hold.
  void add(Document document);
  void add(Universe universe);
  void set_settings(ServerSettings settings);

  // The document with this repository id, or null.
  std::shared_ptr<const Document> document(std::int32_t id) const;
  // The first document (in id order) with this name, or null.
  std::shared_ptr<const Document> document_named(const std::string& name) const;
  std::vector<std::shared_ptr<const Document>> documents() const;  // in id order
  // The universe with this CUID; failing that, the first one with this name; or null.
  std::shared_ptr<const Universe> universe(const std::string& cuid, const std::string& name) const;
  // The groups and domains the server offers. Without a <server> file: the
  // group Everyone (id 1) and one domain per repository name of the documents
  // (or "Corporate" when they name none).
  ServerSettings settings() const;

 private:
  std::map<std::int32_t, std::shared_ptr<const Document>> documents_;
  std::map<std::string, std::shared_ptr<const Universe>> universes_;
  std::shared_ptr<const ServerSettings> settings_;
};

// A document of `rows` generated rows: dimensions Row ("Row 1", "Row 2", ...,
// unique), Region and Year, measures Amount and Quantity; one data provider
// "DP0" and one report "Rows" (id "1") showing every object in one vertical
// table. For tests and benchmarks that need large answers.
Document generated_document(std::int32_t id, const std::string& name, std::size_t rows);

// Where the sample documents of the source tree are (tools/report_sim/documents).
// For tests and benchmarks only: it lives in its own object file
// (sample_documents.cpp), so a program that never calls it (the installed
// report server) carries no path of the source tree.
std::string sample_documents_directory();

}  // namespace report_sim

#endif  // REPORT_SIM_DOCUMENT_STORE_H
