// LQxmlparser: the platform's XML library, over expat (the real parser).
//
// What it provides, type by type:
//
// XMLBasis (xml_basis.h) -- SAX base class. Subclasses implement, in this
//   virtual-slot order after the destructor:
//     createParser()            optional override; must call the base form
//     startElement(name, atts)  atts = expat's {name, value, ..., null}
//     endElement(name)
//     characterData(text, len)  not NUL-terminated; a run may come in pieces
//   and parse with parseString(text) / parseString(bytes, length) -> bool.
//   - Owns its expat parser; every parseString starts on a fresh one, while
//     the subclass's members, `textBuffer` and the object stack carry over.
//   - `textBuffer` (zq_utf8string) is the subclasses' character-data buffer;
//     the base never changes it.
//   - A handler rejects a document with stopParser(message): expat stops, no
//     handler runs again for that text, parseString returns false and
//     errorText() holds the message. On malformed XML errorText() holds
//     expat's message and errorLine()/errorColumn() the place.
//   - A handler exception never unwinds through expat: the callback catches
//     it, stops the parser, and parseString rethrows it once expat has
//     returned (errorText() then holds its what()).
//   - FindAttribute(name, atts) -> value or null; getTagType(name) -> id from
//     the table installed with setTagTable, or kUnknownTag (name as
//     zq_utf8string or as the handlers' C string; no copy, no allocation);
//     pushObj(type, obj) / popObj() / getLastStacked(type) -> obj or null, a
//     stack that never owns what it holds.
//   - One object is used by one thread at a time; distinct objects are
//     independent.
//
// zq_xml::XMLDocument, XMLNode, XMLElement, XMLText (xml_dom.h) -- read-only
//   DOM. parse(utf8) -> bool; a failed parse leaves an empty document that
//   answers every query (no element) and reports errorText()/line/column.
//   getElementsByTagName(name) -> XMLNodeList in document order at any
//   depth; XMLNode::toElement() -> element or null (the element test);
//   XMLElement::getAttribute(name, value) -> bool, `value` untouched when the
//   attribute is absent; childCount()/child(i); textContent(). release()
//   frees the nodes now (the destructor does too); node pointers die with it.
//
// zq_xml::XMLSerializer (xml_serializer.h) -- writer: beginDocument,
//   startElement, addAttribute(name, value), characterData, endElement(name),
//   endDocument, write(out) -> bool (replaces `out`). Escaping is its job:
//   attribute values get & < > " ' and tab, LF, CR as references; character
//   data gets & < > and CR. What XML 1.0 cannot carry at all (NUL, other C0
//   controls, U+FFFE/U+FFFF, bytes that are not UTF-8) becomes U+FFFD. Empty
//   elements are written as <name/>; no white space is added.
//
// zq_xml::XMLFactory (xml_factory.h) -- createDOMDocument() -> XMLDocument
//   (by value, owns its nodes); createXMLSerializer() ->
//   std::unique_ptr<XMLSerializer>.
//
// Every parser of the library, SAX or DOM, refuses external entities (no file
// or network access; a reference fails the parse), never parses parameter
// entities, and keeps expat's bound on entity expansion.
#ifndef LQXMLPARSER_LQXMLPARSER_H
#define LQXMLPARSER_LQXMLPARSER_H

#include "lqxmlparser/xml_basis.h"
#include "lqxmlparser/xml_dom.h"
#include "lqxmlparser/xml_factory.h"
#include "lqxmlparser/xml_serializer.h"

#endif  // LQXMLPARSER_LQXMLPARSER_H
