/*
 * Tests XMLSerializer, where beginDocument, startElement, addAttribute, characterData, endElement
 * and endDocument build the text in call order. write hands that text back only when the document
 * is complete and no call was misused. writeAndRead sends one value through the serializer and
 * back through the DOM parser, so escaping is checked both in the written text and in what a
 * reader recovers. The misuse cases check that the first error sets errorText, sticks, and blocks
 * all later output.
 */
#include "lqxmlparser/xml_serializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "lqxmlparser/xml_factory.h"

namespace {

using zq_xml::XMLFactory;
using zq_xml::XMLSerializer;

// A one-element document <V a="value">value</V>, written and read back.
struct RoundTrip {
  // The text as written, followed by the attribute and the text content a parser reads back from
  // it.
  std::string written;
  std::string attribute;
  std::string text;
};

RoundTrip writeAndRead(const std::string& value) {
  std::unique_ptr<XMLSerializer> writer = XMLFactory::createXMLSerializer();
  writer->beginDocument();
  writer->startElement("V");
  // The same bytes go into the attribute and the text, with an explicit length so that embedded
  // NUL bytes are kept.
  writer->addAttribute("a", zq_utf8string(value.data(), value.size()));
  writer->characterData(zq_utf8string(value.data(), value.size()));
  writer->endElement("V");
  writer->endDocument();
  zq_utf8string xml;
  // If write fails, errorText is shown with the failure.
  EXPECT_TRUE(writer->write(xml)) << writer->errorText();

  // The placeholders stay when parsing yields no root or no attribute, so such failures appear as
  // mismatches.
  RoundTrip result{xml.str(), "<no attribute>", "<no element>"};
  zq_xml::XMLDocument doc = XMLFactory::createDOMDocument();
  EXPECT_TRUE(doc.parse(xml)) << doc.errorText() << " in " << xml;
  if (zq_xml::XMLElement* root = doc.documentElement()) {
    zq_utf8string attribute;
    if (root->getAttribute("a", attribute)) result.attribute = attribute.str();
    result.text = root->textContent().str();
  }
  return result;
}

TEST(XMLSerializerTest, WritesTheDocumentInCallOrder) {
  std::unique_ptr<XMLSerializer> writer = XMLFactory::createXMLSerializer();
  writer->beginDocument();
  writer->startElement("UNV_PROMP_LIST");
  writer->startElement("UNV_PROMPT");
  writer->addAttribute("NAME", "a");
  writer->addAttribute("VALUE", "");
  // An element with no content closes as an empty-element tag, and an empty attribute value is
  // still written as "".
  writer->endElement("UNV_PROMPT");
  writer->startElement("NOTE");
  writer->characterData("t");
  // Successive characterData calls append without a separator, giving "tu".
  writer->characterData("u");
  writer->endElement("NOTE");
  writer->endElement("UNV_PROMP_LIST");
  writer->endDocument();
  // write replaces what the output held before; it does not append to it.
  zq_utf8string xml("previous content");
  ASSERT_TRUE(writer->write(xml));
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<UNV_PROMP_LIST><UNV_PROMPT NAME=\"a\" VALUE=\"\"/><NOTE>tu</NOTE></UNV_PROMP_LIST>");
  EXPECT_TRUE(writer->errorText().empty());

  std::unique_ptr<XMLSerializer> empty = XMLFactory::createXMLSerializer();
  empty->beginDocument();
  empty->startElement("UNV_PROMP_LIST");
  empty->endElement("UNV_PROMP_LIST");
  empty->endDocument();
  ASSERT_TRUE(empty->write(xml));
  // A root with nothing in it is written self-closing, right after the declaration.
  EXPECT_EQ(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UNV_PROMP_LIST/>");
}

struct EscapeCase {
  const char* label;
  std::string value;
  std::string writtenAttribute;  // between the quotes
  std::string readBack;          // what a parser returns, attribute and text alike
};

TEST(XMLSerializerTest, EscapedValuesComeBackAsWritten) {
  // kReplacement is what the serializer writes in place of input it cannot write as XML. The cases
  // show one per byte for overlong, surrogate and truncated forms, but only one for a whole
  // noncharacter.
  const std::string kReplacement = "\xEF\xBF\xBD";
  const EscapeCase cases[] = {
      {"markup", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f", "a&b<c>d\"e'f"},
      {"entity-like text", "&amp; &#65;", "&amp;amp; &amp;#65;", "&amp; &#65;"},
      {"white space", "t\tl\nc\rcl\r\n", "t&#9;l&#10;c&#13;cl&#13;&#10;", "t\tl\nc\rcl\r\n"},
      {"CDATA end", "]]>", "]]&gt;", "]]>"},
      {"UTF-8", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"DEL and C1 are XML characters", "\x7F\xC2\x85", "\x7F\xC2\x85", "\x7F\xC2\x85"},
      {"NUL", std::string("a\0b", 3), "a" + kReplacement + "b", "a" + kReplacement + "b"},
      {"C0 control", std::string("a\x01\x1F") + "b", "a" + kReplacement + kReplacement + "b",
       "a" + kReplacement + kReplacement + "b"},
      {"not UTF-8", std::string("a\xFF") + "b", "a" + kReplacement + "b", "a" + kReplacement + "b"},
      {"overlong form", "\xC0\xAF", kReplacement + kReplacement, kReplacement + kReplacement},
      {"surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement,
       kReplacement + kReplacement + kReplacement},
      {"truncated sequence", "x\xE2\x82", "x" + kReplacement + kReplacement,
       "x" + kReplacement + kReplacement},
      {"noncharacter U+FFFE", "\xEF\xBF\xBE", kReplacement, kReplacement},
      {"empty", "", "", ""},
  };
  // For each case the exact escaped attribute must appear in the output, and both the attribute
  // and the text must read back as readBack.
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.label);
    const RoundTrip trip = writeAndRead(c.value);
    EXPECT_NE(trip.written.find("a=\"" + c.writtenAttribute + "\""), std::string::npos) << trip.written;
    EXPECT_EQ(trip.attribute, c.readBack);
    EXPECT_EQ(trip.text, c.readBack);
  }
  // Character data keeps quotes, tab and LF literal; CR needs a reference to survive.
  EXPECT_NE(writeAndRead("\"'\t\n\r").written.find(">\"'\t\n&#13;</V>"), std::string::npos);
}

struct MisuseCase {
  const char* label;
  // A sequence of calls that ends in the misuse named by label.
  std::function<void(XMLSerializer&)> calls;
};

TEST(XMLSerializerTest, MisuseYieldsNoTextAndSaysWhy) {
  const MisuseCase cases[] = {
      {"element before the document", [](XMLSerializer& w) { w.startElement("A"); }},
      {"document begun twice",
       [](XMLSerializer& w) {
         w.beginDocument();
         // A second beginDocument is an error even though nothing has been written yet.
         w.beginDocument();
       }},
      {"text before the root",
       [](XMLSerializer& w) {
         w.beginDocument();
         w.characterData("x");
       }},
      {"attribute after content",
       [](XMLSerializer& w) {
         w.beginDocument();
         w.startElement("A");
         w.characterData("x");
         // An attribute is refused once the element has content.
         w.addAttribute("n", "v");
       }},
      {"repeated attribute",
       [](XMLSerializer& w) {
         w.beginDocument();
         w.startElement("A");
         w.addAttribute("n", "1");
         // A repeated name is refused even when its value differs.
         w.addAttribute("n", "2");
       }},
      {"end tag of another element",
       [](XMLSerializer& w) {
         w.beginDocument();
         w.startElement("A");
         w.startElement("B");
         // The end tag must name the innermost open element, here B.
         w.endElement("A");
       }},
      {"end tag with nothing open",
       [](XMLSerializer& w) {
         w.beginDocument();
         w.endElement("A");
       }},
      {"second root",
       [](XMLSerializer& w) {
         w.beginDocument();
         w.startElement("A");
         w.endElement("A");
         // Once the root is closed, no other element may start.
         w.startElement("B");
       }},
      {"document ended with an open element",
       [](XMLSerializer& w) {
         w.beginDocument();
         w.startElement("A");
         // endDocument requires every element to be closed first.
         w.endDocument();
       }},
      {"empty element name",
       [](XMLSerializer& w) {
         w.beginDocument();
         w.startElement("");
       }},
      {"element name with a blank",
       [](XMLSerializer& w) {
         w.beginDocument();
         // Names are checked rather than escaped, so a blank makes the name invalid.
         w.startElement("A B");
       }},
      {"attribute name starting with a digit",
       [](XMLSerializer& w) {
         w.beginDocument();
         w.startElement("A");
         w.addAttribute("1n", "v");
       }},
      {"attribute name with markup",
       [](XMLSerializer& w) {
         w.beginDocument();
         w.startElement("A");
         // A name containing a quote and an equals sign is refused instead of being written as
         // given.
         w.addAttribute("n=\"x\" o", "v");
       }},
  };
  for (const MisuseCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Built directly rather than through the factory, so each case starts fresh.
    XMLSerializer writer;
    c.calls(writer);
    EXPECT_FALSE(writer.errorText().empty());
    // Later calls change nothing, even a complete document.
    writer.beginDocument();
    writer.startElement("Z");
    writer.endElement("Z");
    writer.endDocument();
    zq_utf8string xml("previous content");
    // After an error, write fails and also clears the output, so old contents cannot pass for a
    // document.
    EXPECT_FALSE(writer.write(xml));
    EXPECT_TRUE(xml.empty());
  }
}

TEST(XMLSerializerTest, UnfinishedDocumentIsNotWritten) {
  XMLSerializer writer;
  zq_utf8string xml("previous content");
  // write fails before beginDocument as well, and it still empties the output.
  EXPECT_FALSE(writer.write(xml));
  EXPECT_TRUE(xml.empty());
  writer.beginDocument();
  writer.startElement("A");
  writer.endElement("A");
  EXPECT_FALSE(writer.write(xml));  // endDocument not yet called
  writer.endDocument();
  EXPECT_TRUE(writer.write(xml));
  EXPECT_TRUE(writer.errorText().empty());
}

}  // namespace
