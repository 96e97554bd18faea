/*
 * Splits a key such as "42-Sales.ovd" into id 42, name "Sales" and extension "ovd". Key::error
 * names the first part missing or wrong, and an id that outgrows int32_t stops the parse with the
 * default NoId.
 */
#include "report/document_key.h"

#include <limits>
#include <string>

namespace document_key {

Key Parse(const zq_utf8string& key) {
  Key parsed;
  const std::string text(key.c_str(), key.size());
  std::size_t at = 0;
  int64_t id = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    id = id * 10 + (text[at] - '0');
    // An id the 32 bits cannot hold names no document.
    if (id > std::numeric_limits<int32_t>::max()) return parsed;
    ++at;
  }
  if (at == 0 || at >= text.size() || text[at] != '-') return parsed;
  const std::size_t dot = text.find('.', at + 1);
  if (dot == std::string::npos) {
    parsed.error = Error::NoExtension;
    return parsed;
  }
  parsed.id = static_cast<int32_t>(id);
  parsed.name = text.substr(at + 1, dot - at - 1);
  parsed.ext = text.substr(dot + 1);
  // Example: "42-Sales.v1.ovd" splits at the first '.', giving name "Sales" and ext "v1.ovd", so
  // the error is NotReportServerDocument even though id and name are set.
  parsed.error = parsed.ext == "ovd" ? Error::None : Error::NotReportServerDocument;
  return parsed;
}

}  // namespace document_key
