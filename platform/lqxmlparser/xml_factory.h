// XMLFactory: where callers get their DOM documents and serializers.
#ifndef LQXMLPARSER_XML_FACTORY_H
#define LQXMLPARSER_XML_FACTORY_H

#include <memory>

#include "lqxmlparser/xml_dom.h"
#include "lqxmlparser/xml_serializer.h"

namespace zq_xml {

class XMLFactory {
 public:
  XMLFactory() = delete;

  // An empty document, ready for parse(); it frees its nodes when released
  // or destroyed.
  static XMLDocument createDOMDocument();
  // A serializer in its initial state, owned by the caller.
  static std::unique_ptr<XMLSerializer> createXMLSerializer();
};

}  // namespace zq_xml

#endif  // LQXMLPARSER_XML_FACTORY_H
