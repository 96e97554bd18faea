// Small pieces the answer parsers share, and the one way the library parses a
// report-server answer and logs why it failed.
#ifndef TESSARAN_REPORT_PARSER_SUPPORT_H
#define TESSARAN_REPORT_PARSER_SUPPORT_H

#include <cstddef>
#include <cstring>

#include "lqxmlparser/xml_basis.h"
#include "talvoc/zq_utf8string.h"

namespace report_parsing {

// The value of an attribute of expat's array, or "" when the element lacks
// it: a server answer may omit attributes the rules read.
inline const char* AttributeOrEmpty(const char* name, const char** attributes) noexcept {
  const unsigned char* value = XMLBasis::FindAttribute(name, attributes);
  return value != nullptr ? reinterpret_cast<const char*>(value) : "";
}

// True when the attribute is present and equals `expected`.
inline bool AttributeEquals(const char* name, const char** attributes, const char* expected) noexcept {
  const unsigned char* value = XMLBasis::FindAttribute(name, attributes);
  return value != nullptr && std::strcmp(reinterpret_cast<const char*>(value), expected) == 0;
}

// Appends one piece of character data to `buffer` after the tool library's
// unescapeXMLFromOV: the server escapes some texts once more than XML needs.
void AppendUnescapedText(zq_utf8string& buffer, const char* text, int len);

// Parses one answer with `parser`. A failure (malformed XML, or a handler
// that rejected the answer) is logged at level 16 under `caption` with the
// parser's reason and place; the answer itself is never logged. Exceptions
// other than the parse's own (out of memory) pass to the caller.
bool ParseAnswer(XMLBasis& parser, const zq_utf8string& answer, const char* caption);
// The same for an answer given as its bytes (`length` of them from `bytes`;
// null reads as no bytes), parsed where they stand.
bool ParseAnswer(XMLBasis& parser, const char* bytes, std::size_t length, const char* caption);

}  // namespace report_parsing

#endif  // TESSARAN_REPORT_PARSER_SUPPORT_H
