#include "lqxmlparser/expat_parser.h"

#include <expat.h>

namespace zq_xml {
namespace detail {
namespace {

// Documents reach us from servers and clients; an external entity would make
// the parser open a file or a URL on their say-so. Refusing the reference
// makes expat fail the parse with XML_ERROR_EXTERNAL_ENTITY_HANDLING.
extern "C" int refuseExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                    const XML_Char*) {
  return XML_STATUS_ERROR;
}

}  // namespace

void ExpatParserDeleter::operator()(XML_ParserStruct* parser) const noexcept { XML_ParserFree(parser); }

ExpatParserPtr createExpatParser() {
  ExpatParserPtr parser(XML_ParserCreate(nullptr));
  if (!parser) return parser;
  // Parameter entities (and with them an external DTD subset) are never
  // parsed; internal entities stay bounded by expat's amplification guard,
  // which is on by default since expat 2.4.
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetExternalEntityRefHandler(parser.get(), refuseExternalEntity);
  return parser;
}

}  // namespace detail
}  // namespace zq_xml
