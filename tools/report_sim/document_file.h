// Reading one file of the document store. The format is described in
// documents/README.md; every file holds one <document>, <universe> or
// <server> element.
#ifndef REPORT_SIM_DOCUMENT_FILE_H
#define REPORT_SIM_DOCUMENT_FILE_H

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "report_sim/model.h"

namespace report_sim {

// A store file that cannot be read; the text names the file and the element.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct StoreFile {
  std::optional<Document> document;
  std::optional<Universe> universe;
  std::optional<ServerSettings> settings;
};

// Reads the text of one store file; `file_name` only serves the error texts.
// Throws StoreError for anything the format does not allow.
StoreFile read_store_file(std::string_view text, const std::string& file_name);

}  // namespace report_sim

#endif  // REPORT_SIM_DOCUMENT_FILE_H
