// Universe prompt answers to and from their XML form:
//   <UNV_PROMP_LIST><UNV_PROMPT NAME="name" VALUE="value"/>...</UNV_PROMP_LIST>
#include <memory>

#include "lqxmlparser/xml_factory.h"
#include "tessaran/prompt_values.h"

// The root's name has always been spelt without the T; readers of the form
// depend on it.
const zq_utf8string UnvPromptValues::tagPROMPT_LIST("UNV_PROMP_LIST");
const zq_utf8string UnvPromptValues::tagPROMPT("UNV_PROMPT");
const zq_utf8string UnvPromptValues::propNAME("NAME");
const zq_utf8string UnvPromptValues::propVALUE("VALUE");

void UnvPromptValues::ToXML(zq_utf8string& xml) const {
  const std::unique_ptr<zq_xml::XMLSerializer> writer = zq_xml::XMLFactory::createXMLSerializer();
  writer->beginDocument();
  writer->startElement(tagPROMPT_LIST);
  for (const auto& [name, value] : *this) {
    writer->startElement(tagPROMPT);
    writer->addAttribute(propNAME, name);
    writer->addAttribute(propVALUE, value);
    writer->endElement(tagPROMPT);
  }
  writer->endElement(tagPROMPT_LIST);
  writer->endDocument();
  writer->write(xml);
}

void UnvPromptValues::FromXML(const zq_utf8string& xml) {
  zq_xml::XMLDocument document = zq_xml::XMLFactory::createDOMDocument();
  // Text that does not parse leaves an empty document, which holds no
  // prompts: the map stays as it was.
  document.parse(xml);
  for (const zq_xml::XMLNode* node : document.getElementsByTagName(tagPROMPT)) {
    const zq_xml::XMLElement* prompt = node->toElement();
    if (prompt == nullptr) break;
    zq_utf8string name;
    zq_utf8string value;
    prompt->getAttribute(propNAME, name);
    prompt->getAttribute(propVALUE, value);
    // A name already held keeps its value.
    emplace(name, value);
  }
  document.release();
}
