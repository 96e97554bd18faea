// XMLSerializer: writes a document event by event, escaping each value for
// where it lands, and hands the text over as UTF-8.
#ifndef LQXMLPARSER_XML_SERIALIZER_H
#define LQXMLPARSER_XML_SERIALIZER_H

#include <string>
#include <vector>

#include "talvoc/zq_utf8string.h"

namespace zq_xml {

// The calls must come in document order: beginDocument, then one root
// element (startElement, its addAttribute calls, its content, endElement),
// then endDocument. A call out of that order, a name XML does not allow, a
// repeated attribute or an endElement that does not close the innermost open
// element puts the serializer in error: later calls are ignored and write()
// hands out no text. Values may hold any bytes; see the escaping rules in
// lqxmlparser.h.
class XMLSerializer {
 public:
  XMLSerializer() = default;
  XMLSerializer(const XMLSerializer&) = delete;
  XMLSerializer& operator=(const XMLSerializer&) = delete;

  // Writes the declaration <?xml version="1.0" encoding="UTF-8"?>.
  void beginDocument();
  void startElement(const zq_utf8string& name);
  // Only between startElement and the element's first content.
  void addAttribute(const zq_utf8string& name, const zq_utf8string& value);
  void characterData(const zq_utf8string& text);
  // `name` must be that of the innermost open element. An element without
  // content is written as an empty-element tag.
  void endElement(const zq_utf8string& name);
  void endDocument();

  // Replaces `xml` with the document and returns true once endDocument has
  // completed it; otherwise empties `xml` and returns false.
  bool write(zq_utf8string& xml) const;

  // Why the serializer is in error; empty while it is not.
  const zq_utf8string& errorText() const noexcept { return errorText_; }

 private:
  enum class State { Initial, Prolog, StartTagOpen, Content, AfterRoot, Ended, Failed };

  bool expect(bool condition, const char* problem);
  void closeStartTag();

  State state_ = State::Initial;
  std::string text_;
  std::vector<std::string> openElements_;
  std::vector<std::string> attributeNames_;  // of the start tag still open
  zq_utf8string errorText_;
};

}  // namespace zq_xml

#endif  // LQXMLPARSER_XML_SERIALIZER_H
