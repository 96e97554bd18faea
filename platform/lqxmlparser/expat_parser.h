// The one place where expat parsers are made: every parser of this library
// (the SAX base and the DOM reader) comes from here, so they all share the
// same limits on what a document may make the parser do.
#ifndef LQXMLPARSER_EXPAT_PARSER_H
#define LQXMLPARSER_EXPAT_PARSER_H

#include <memory>

struct XML_ParserStruct;  // expat's opaque parser; XML_Parser is a pointer to it

namespace zq_xml {
namespace detail {

struct ExpatParserDeleter {
  void operator()(XML_ParserStruct* parser) const noexcept;
};

// Owns one expat parser; frees it with XML_ParserFree.
using ExpatParserPtr = std::unique_ptr<XML_ParserStruct, ExpatParserDeleter>;

// A new parser that takes its encoding from the document (UTF-8 by default),
// never reads an external entity (no file or network access: a reference to
// one fails the parse) and keeps expat's guard against entity amplification
// ("billion laughs"). Null only when memory runs out.
ExpatParserPtr createExpatParser();

}  // namespace detail
}  // namespace zq_xml

#endif  // LQXMLPARSER_EXPAT_PARSER_H
