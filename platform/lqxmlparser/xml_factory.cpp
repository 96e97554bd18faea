/*
 * Hands out empty DOM documents by value and new serializers as caller-owned unique pointers.
 */
#include "lqxmlparser/xml_factory.h"

namespace zq_xml {

XMLDocument XMLFactory::createDOMDocument() { return XMLDocument(); }

std::unique_ptr<XMLSerializer> XMLFactory::createXMLSerializer() { return std::make_unique<XMLSerializer>(); }

}  // namespace zq_xml
