#include "report/parser_support.h"

#include <cstddef>

#include "lqtools/log.h"
#include "lqtools/xml_text.h"

namespace report_parsing {

void AppendUnescapedText(zq_utf8string& buffer, const char* text, int len) {
  if (text == nullptr || len <= 0) return;
  const std::size_t length = static_cast<std::size_t>(len);
  // Nothing to unescape without an '&': skip the copy (most data is plain).
  if (std::memchr(text, '&', length) == nullptr) {
    buffer.append(text, length);
    return;
  }
  zq_utf8string piece(text, length);
  unescapeXMLFromOV(piece);
  buffer.append(piece);
}

bool ParseAnswer(XMLBasis& parser, const zq_utf8string& answer, const char* caption) {
  return ParseAnswer(parser, answer.data(), answer.length(), caption);
}

bool ParseAnswer(XMLBasis& parser, const char* bytes, std::size_t length, const char* caption) {
  if (parser.parseString(bytes, length)) return true;
  PXLogError(lqtools::kLogLevelStandard, caption, "Answer not read: %s (line %llu, column %llu)",
             parser.errorText().c_str(), static_cast<unsigned long long>(parser.errorLine()),
             static_cast<unsigned long long>(parser.errorColumn()));
  return false;
}

}  // namespace report_parsing
