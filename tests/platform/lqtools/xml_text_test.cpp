/*
 * Checks the XML text helpers: escaping and unescaping of the predefined entities, both in place
 * and in copying form, and reading attribute values out of answer text by name or from a position.
 * Escape and unescape are run as round trips over mixed texts, and the unescape tables set the
 * plain form against the FromOV form, which also decodes numeric references. A lookup that misses
 * is expected to reset its output, so each case starts the output with a stale value.
 */
#include "lqtools/xml_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(LQToolsXmlText, EscapeAndUnescapeRoundTrip) {
  const char* texts[] = {
      "plain",     "a & b < c > d \"e\" 'f'", "&amp; already escaped", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "",
      "&;&#;&#x;",
  };
  // For each text the in-place and copying escapes must agree, leave no <, " or ' behind, and
  // every unescape form must give the original back, so "&amp; already escaped" returns with its
  // entity undone only once.
  for (const char* text : texts) {
    zq_utf8string escaped = text;
    escapeXML(escaped);
    EXPECT_EQ(escaped, XMLEscaped(text)) << text;
    EXPECT_EQ(escaped.find('<'), zq_utf8string::npos) << text;
    EXPECT_EQ(escaped.find('"'), zq_utf8string::npos) << text;
    EXPECT_EQ(escaped.find('\''), zq_utf8string::npos) << text;
    EXPECT_EQ(XMLUnescaped(escaped), text) << text;
    zq_utf8string inPlace = escaped;
    unescapeXML(inPlace);
    EXPECT_EQ(inPlace, text) << text;
    inPlace = escaped;
    unescapeXMLFromOV(inPlace);
    EXPECT_EQ(inPlace, text) << text;
  }
  const zq_utf8string markup("<a href=\"x\">O'Neil & co</a>");
  zq_utf8string text = markup;
  escapeXML(text);
  EXPECT_EQ(text, "&lt;a href=&quot;x&quot;&gt;O&apos;Neil &amp; co&lt;/a&gt;");
  EXPECT_EQ(XMLEscaped(markup), text);
  EXPECT_EQ(markup, "<a href=\"x\">O'Neil & co</a>") << "the copying form leaves its argument alone";
}

TEST(LQToolsXmlText, UnescapeIsOnePassAndKeepsWhatItDoesNotKnow) {
  struct Case {
    const char* text;
    const char* plain;   // unescapeXML
    const char* fromOV;  // unescapeXMLFromOV
  };
  // One pass: "&amp;lt;" becomes "&lt;", not "<". Unknown names, a bare &, and "&amp" without its
  // ; stay as written. Only the FromOV form decodes decimal or hex references to UTF-8; references
  // to 0, a surrogate, a value above 0x10FFFF or with trailing non-digits are kept. In "&&amp;;"
  // the first & is left alone and the entity after it is decoded.
  const Case cases[] = {
      {"&amp;lt;", "&lt;", "&lt;"},
      {"&nbsp;x", "&nbsp;x", "&nbsp;x"},
      {"&#233;t&#xE9;", "&#233;t&#xE9;", "\xC3\xA9t\xC3\xA9"},
      {"&#x1F600;", "&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&#0;&#xD800;&#x110000;&#12a;", "&#0;&#xD800;&#x110000;&#12a;", "&#0;&#xD800;&#x110000;&#12a;"},
      {"a & b", "a & b", "a & b"},
      {"tail &amp", "tail &amp", "tail &amp"},
      {"&&amp;;", "&&;", "&&;"},
  };
  for (const Case& c : cases) {
    zq_utf8string text = c.text;
    unescapeXML(text);
    EXPECT_EQ(text, c.plain) << c.text;
    EXPECT_EQ(XMLUnescaped(c.text), c.plain) << c.text;
    text = c.text;
    unescapeXMLFromOV(text);
    EXPECT_EQ(text, c.fromOV) << c.text;
  }
}

TEST(LQToolsXmlText, AttributesMatchOnlyAsWholeNames) {
  const zq_utf8string answer =
      "<PROMPT DEFAULTVALUE=\"d\" VALUE=\"v1\" PID='p&amp;1'/><DOCTOKEN VALUE = \"t2\" NAME=\"n\"/>";
  struct Case {
    const char* name;
    bool found;
    const char* value;
  };
  // VALUE must not match inside DEFAULTVALUE, and ALUE matches nothing; the first VALUE in the
  // text wins, a single-quoted value is accepted and values come back with their entities as
  // written.
  const Case cases[] = {
      {"VALUE", true, "v1"}, {"DEFAULTVALUE", true, "d"}, {"PID", true, "p&amp;1"},  // as written, not
                                                                                     // unescaped
      {"NAME", true, "n"},   {"ALUE", false, ""},         {"MISSING", false, ""},   {"", false, ""},
  };
  for (const Case& c : cases) {
    zq_utf8string value = "stale";
    EXPECT_EQ(ReadParam(c.name, answer, value), c.found) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

// The offset chooses where the search begins: from the DOCTOKEN tag the second VALUE is found; 11
// bytes past it the search starts inside the name VALUE and finds nothing; past the end or npos
// gives empty text and found false.
TEST(LQToolsXmlText, GetAttributeStringReadsFromAPosition) {
  const zq_utf8string answer = "<A VALUE=\"first\"/><DOCTOKEN VALUE=\"second\"/>";
  bool found = false;
  EXPECT_EQ(GetAttributeString("VALUE", answer, 0, &found), "first");
  EXPECT_TRUE(found);
  EXPECT_EQ(GetAttributeString("VALUE", answer, answer.find("<DOCTOKEN "), &found), "second");
  EXPECT_EQ(GetAttributeString("VALUE", answer, answer.find("<DOCTOKEN ") + 11), "");
  EXPECT_EQ(GetAttributeString("VALUE", answer, answer.length() + 5, &found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(GetAttributeString("VALUE", answer, zq_utf8string::npos, &found), "");
  EXPECT_FALSE(found);
}

// A quote never closed, a missing value or a missing = all answer not found; an unquoted value is
// passed over and the later quoted one is read.
TEST(LQToolsXmlText, UnclosedValuesAreNotFound) {
  bool found = true;
  EXPECT_EQ(GetAttributeString("VALUE", " VALUE=\"never closed", 0, &found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(GetAttributeString("VALUE", " VALUE=", 0, &found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(GetAttributeString("VALUE", " VALUE", 0, &found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(GetAttributeString("VALUE", " VALUE=unquoted VALUE=\"q\"", 0, &found), "q");
  EXPECT_TRUE(found);
}

// The number form counts a non-numeric value as found but yields 0, and a missing name sets 0 and
// answers false.
TEST(LQToolsXmlText, ReadParamNumberForm) {
  const zq_utf8string descriptor = "<DOC REPOTYPE=\"C\" DOCID=\"4711\" BAD=\"x1\"/>";
  int32_t id = -1;
  EXPECT_TRUE(ReadParam("DOCID", descriptor, id));
  EXPECT_EQ(id, 4711);
  EXPECT_TRUE(ReadParam("BAD", descriptor, id));
  EXPECT_EQ(id, 0);
  id = -1;
  EXPECT_FALSE(ReadParam("MISSING", descriptor, id));
  EXPECT_EQ(id, 0);
}

}  // namespace
