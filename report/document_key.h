// The key that names a report-server document to the document reads:
// "<decimal id>-<name>.<extension>", split at the first '.', the extension
// exactly "ovd".
#ifndef TESSARAN_REPORT_DOCUMENT_KEY_H
#define TESSARAN_REPORT_DOCUMENT_KEY_H

#include <cstdint>

#include "talvoc/zq_utf8string.h"

namespace document_key {

enum class Error {
  None,
  NoId,                     // no digits, no '-' after them, or an id beyond 32 bits
  NoExtension,              // no '.' after the id
  NotReportServerDocument,  // an extension other than "ovd"
};

struct Key {
  Error error = Error::NoId;
  int32_t id = 0;
  zq_utf8string name;
  zq_utf8string ext;
};

Key Parse(const zq_utf8string& key);

}  // namespace document_key

#endif  // TESSARAN_REPORT_DOCUMENT_KEY_H
