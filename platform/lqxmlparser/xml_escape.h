// Escaping for the serializer: turns arbitrary bytes into text that an XML
// 1.0 parser reads back as the same characters wherever XML 1.0 can carry
// them.
#ifndef LQXMLPARSER_XML_ESCAPE_H
#define LQXMLPARSER_XML_ESCAPE_H

#include <cstddef>
#include <string>

namespace zq_xml {
namespace detail {

// Where escaped text goes; the two differ in what must be escaped.
enum class EscapeContext {
  AttributeValue,  // between double quotes: also " and ', and tab/LF/CR (attribute normalisation)
  CharacterData,   // element content: & < > and CR (end-of-line normalisation)
};

// Appends `text` to `out`, escaped for `context`. Characters XML 1.0 cannot
// carry at all (NUL and the other C0 controls but tab, LF and CR, U+FFFE,
// U+FFFF) and bytes that are not UTF-8 are written as U+FFFD: the output is
// always well-formed, the loss is visible.
void appendEscaped(std::string& out, const char* text, std::size_t length, EscapeContext context);

// True when `name` is usable as an element or attribute name: a letter, '_',
// ':' or a non-ASCII character first, then also digits, '-' and '.'.
bool isXmlName(const std::string& name);

}  // namespace detail
}  // namespace zq_xml

#endif  // LQXMLPARSER_XML_ESCAPE_H
