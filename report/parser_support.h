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

// Asks for the memory of `bytes` bytes from `start` on, to be written soon.
// A large answer's cube is far larger than the caches: cells written one by
// one, between other work, would each wait for their memory in turn; asked
// for together, the fetches overlap.
inline void PrefetchForWriting(const void* start, std::size_t bytes) noexcept {
  constexpr std::size_t kCacheLine = 64;
  const char* const first = static_cast<const char*>(start);
  for (std::size_t offset = 0; offset < bytes; offset += kCacheLine) __builtin_prefetch(first + offset, 1);
}

// The number of a measure cell's text: px_atof's value, bit for bit. The
// plain decimals servers write ("-1234.56": at most 15 digits, no exponent,
// nothing around them) are converted directly, as one exact division of two
// exactly held values, which IEEE arithmetic rounds correctly; every other
// text goes to px_atof.
double CellNumber(const char* text, std::size_t length) noexcept;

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
