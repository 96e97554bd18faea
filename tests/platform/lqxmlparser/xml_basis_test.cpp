/*
 * Checks XMLBasis, the expat-driven parser base, through RecordingParser, which turns each
 * callback into a text entry so that a whole parse can be compared against an expected event list.
 * The tests cover feeding long input to expat in pieces and growing the pieces for a long token,
 * delivery in document order, a fresh parser for each parseString while members persist, stopping
 * and exceptions from handlers, refusal of a nested parse, entity limits, tag-table lookup and the
 * object stack. lastPieceCounts, parsesBegun, setTagTable and textBuffer are lifted into public so
 * the tests can read them.
 */
#include "lqxmlparser/xml_basis.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records every event as text: "<name a=v ...>", "</name>" and the character
// data between events, merged into one "text" entry per run.
class RecordingParser : public XMLBasis {
 public:
  // One entry per callback in arrival order; neighbouring character data merges into one "text:"
  // entry, since expat may report one run of text in several calls.
  std::vector<std::string> events;
  std::string stopAt;   // stopParser when this element starts
  std::string throwAt;  // throw std::runtime_error("Unknown column") when it starts
  // Counts createParser calls, to be set against parsesBegun.
  int createParserCalls = 0;
  // When false the override skips the base, so no expat parser exists and the parse must fail.
  bool createBaseParser = true;

  using XMLBasis::lastPieceCounts;
  using XMLBasis::parsesBegun;
  using XMLBasis::setTagTable;
  using XMLBasis::textBuffer;

 protected:
  void createParser() override {
    ++createParserCalls;
    if (createBaseParser) XMLBasis::createParser();
  }

  void startElement(const char* name, const char** attributes) override {
    std::string event = std::string("<") + name;
    // expat passes attributes as a null-terminated array of name, value pairs, with values already
    // unescaped.
    for (const char** a = attributes; a[0] != nullptr; a += 2) event += std::string(" ") + a[0] + "=" + a[1];
    events.push_back(event + ">");
    // The event is pushed before stopping or throwing, so the element that ends the parse is the
    // last entry.
    if (stopAt == name) stopParser("element " + std::string(name) + " not allowed");
    if (throwAt == name) throw std::runtime_error("Unknown column");
  }

  void endElement(const char* name) override { events.push_back(std::string("</") + name + ">"); }

  // Also appends to the base's textBuffer; rfind with position 0 tests whether the last entry
  // begins with "text:".
  void characterData(const char* text, int len) override {
    textBuffer.append(text, static_cast<std::size_t>(len));
    if (!events.empty() && events.back().rfind("text:", 0) == 0) {
      events.back().append(text, static_cast<std::size_t>(len));
    } else {
      events.push_back("text:" + std::string(text, static_cast<std::size_t>(len)));
    }
  }
};

using Events = std::vector<std::string>;

// Long texts reach expat in pieces; names, attribute values, references and
// text cut at a piece's edge must come out whole.
TEST(XMLBasisTest, TokensAcrossThePiecesOfALongTextArriveWhole) {
  // Rows are added until the text passes 3 MiB plus 100 bytes, so it spans many pieces and some
  // rows' tokens must fall across a piece edge.
  std::string xml = "<R>";
  std::string expectedText;
  std::size_t rows = 0;
  while (xml.size() < 3u * 1024 * 1024 + 100) {
    const std::string value = "v&amp;" + std::to_string(rows);
    xml += "<Row attribute=\"" + value + "\">t" + std::to_string(rows) + "&lt;</Row>";
    ++rows;
  }
  xml += "</R>";
  RecordingParser parser;
  ASSERT_TRUE(parser.parseString(xml.data(), xml.size())) << parser.errorText();
  // Three events per row (start, text, end) plus <R> and </R>; each row's &amp; and &lt; must be
  // decoded wherever the piece edge fell.
  ASSERT_EQ(2 + 3 * rows, parser.events.size());
  for (std::size_t row = 0; row < rows; ++row) {
    const std::string n = std::to_string(row);
    ASSERT_EQ("<Row attribute=v&" + n + ">", parser.events[1 + 3 * row]);
    ASSERT_EQ("text:t" + n + "<", parser.events[2 + 3 * row]);
  }
  EXPECT_EQ("</R>", parser.events.back());
  // No token is longer than a piece: every piece but the last is kPieceBytes.
  EXPECT_EQ(parser.lastPieceCounts().pieces,
            (xml.size() + XMLBasis::kPieceBytes - 1) / XMLBasis::kPieceBytes);
}

// The trace label, the whole text, and the events RecordingParser must record for it.
struct LongTokenCase {
  const char* label;
  std::string xml;
  Events events;
};

// expat reads an unfinished token again from its start with every piece: a
// token of many pieces must make the pieces grow, so that it is read again
// only a bounded number of times, and still come out whole.
TEST(XMLBasisTest, OneLongTokenIsReadAgainABoundedNumberOfTimes) {
  constexpr std::size_t kTokenBytes = 5u * 1024 * 1024;
  const std::string value(kTokenBytes, 'v');
  std::string attributes;  // as written: a0="0" a1="1" ...
  std::string recorded;    // as RecordingParser writes them: a0=0 a1=1 ...
  // Attributes are added until the start tag alone reaches 5 MiB; recorded keeps the recorder's
  // form, without quotes.
  for (std::size_t i = 0; attributes.size() < kTokenBytes; ++i) {
    const std::string n = std::to_string(i);
    attributes += " a" + n + "=\"" + n + "\"";
    recorded += " a" + n + "=" + n;
  }
  // A long attribute value, a comment inside and before the root, a start tag of many attributes,
  // and a long element name; comments give no event in the recorder.
  const LongTokenCase cases[] = {
      {"attribute value", "<R><A v=\"" + value + "\"/></R>", {"<R>", "<A v=" + value + ">", "</A>", "</R>"}},
      {"comment", "<R><A/><!--" + value + "--><C/></R>", {"<R>", "<A>", "</A>", "<C>", "</C>", "</R>"}},
      {"comment before the root", "<?xml version=\"1.0\"?><!--" + value + "--><R/>", {"<R>", "</R>"}},
      {"start tag", "<R" + attributes + "></R>", {"<R" + recorded + ">", "</R>"}},
      {"element name", "<" + value + ">t</" + value + ">", {"<" + value + ">", "text:t", "</" + value + ">"}},
  };
  for (const LongTokenCase& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingParser parser;
    ASSERT_TRUE(parser.parseString(c.xml.data(), c.xml.size())) << parser.errorText();
    EXPECT_TRUE(parser.events == c.events);  // (EXPECT_EQ would print megabytes)
    // In pieces of kPieceBytes alone, expat would read about
    // size^2 / (2 * kPieceBytes) bytes, 40 times the text.
    EXPECT_LE(parser.lastPieceCounts().pieces, 10u);
    // At most three times the text read in all, so a long token is read again only a bounded
    // number of times.
    EXPECT_LE(parser.lastPieceCounts().bytesRead, 3 * c.xml.size());
  }
}

// Once the long token has ended, the text after it goes in pieces of
// kPieceBytes again. (The piece that completes the token may be as long as
// the token once more.)
TEST(XMLBasisTest, PiecesShrinkAgainAfterALongToken) {
  // A 512 KiB attribute value, then rows of <B> until 2 MiB more follow it.
  std::string xml = "<R><A v=\"" + std::string(512 * 1024, 'v') + "\"/>";
  const std::size_t tokenEnd = xml.size();
  std::size_t rows = 0;
  for (; xml.size() < tokenEnd + 2u * 1024 * 1024; ++rows) xml += "<B>row</B>";
  xml += "</R>";
  RecordingParser parser;
  ASSERT_TRUE(parser.parseString(xml.data(), xml.size())) << parser.errorText();
  EXPECT_EQ(parser.events.size(), 4 + 3 * rows);
  // Subtracting twice tokenEnd allows for the piece that completes the token being as long as the
  // token again; what is left must still go in pieces of kPieceBytes.
  EXPECT_GE(parser.lastPieceCounts().pieces, (xml.size() - 2 * tokenEnd) / XMLBasis::kPieceBytes);
  EXPECT_LE(parser.lastPieceCounts().bytesRead, 3 * xml.size());
}

TEST(XMLBasisTest, DeliversElementsAttributesAndTextInDocumentOrder) {
  RecordingParser parser;
  ASSERT_TRUE(parser.parseString(zq_utf8string(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<R a=\"1\" b=\"x &amp; &quot;y&quot;\"><C k=\"\"/>t&lt;1\nline2<![CDATA[<raw>&]]>\xC3\xA9</R>")));
  // The attribute's entities, and the text's &lt;, newline, CDATA section and UTF-8 bytes, all
  // merge into one text entry; the empty element C gives a start and an end.
  EXPECT_EQ(parser.events,
            (Events{"<R a=1 b=x & \"y\">", "<C k=>", "</C>", "text:t<1\nline2<raw>&\xC3\xA9", "</R>"}));
  EXPECT_TRUE(parser.errorText().empty());
}

// The array alternates name and value and ends at a null name; lookup is case-sensitive, returns
// the first of two equal names, and a null array gives null.
TEST(XMLBasisTest, FindAttributeReadsExpatsArray) {
  const char* attributes[] = {"NAME", "n1", "EMPTY", "", "NAME", "second", nullptr};
  EXPECT_STREQ(reinterpret_cast<const char*>(XMLBasis::FindAttribute("NAME", attributes)), "n1");
  EXPECT_STREQ(reinterpret_cast<const char*>(XMLBasis::FindAttribute("EMPTY", attributes)), "");
  EXPECT_EQ(XMLBasis::FindAttribute("name", attributes), nullptr);  // case counts
  EXPECT_EQ(XMLBasis::FindAttribute("MISSING", attributes), nullptr);
  EXPECT_EQ(XMLBasis::FindAttribute("NAME", nullptr), nullptr);
}

// Four parses, one of them failing, each call createParser once; the error of "<C>" is gone once
// the next parse succeeds.
TEST(XMLBasisTest, EachTextGetsAFreshParserWhileMembersPersist) {
  RecordingParser parser;
  ASSERT_TRUE(parser.parseString(zq_utf8string("<A>one</A>")));
  // A reused expat parser would call the second root "junk after document element".
  ASSERT_TRUE(parser.parseString(zq_utf8string("<B>two</B>")));
  EXPECT_FALSE(parser.parseString(zq_utf8string("<C>")));
  ASSERT_TRUE(parser.parseString(zq_utf8string("<D/>")));
  EXPECT_TRUE(parser.errorText().empty());
  EXPECT_EQ(parser.createParserCalls, 4);
  EXPECT_EQ(parser.parsesBegun(), 4u);
  EXPECT_EQ(parser.textBuffer, "onetwo");  // the base never empties the buffer
  EXPECT_EQ(parser.events.back(), "</D>");
}

// With no base parser the parse fails with an error text and no callback runs.
TEST(XMLBasisTest, OverrideThatSkipsTheBaseParserFailsTheParse) {
  RecordingParser parser;
  parser.createBaseParser = false;
  EXPECT_FALSE(parser.parseString(zq_utf8string("<A/>")));
  EXPECT_FALSE(parser.errorText().empty());
  EXPECT_TRUE(parser.events.empty());
}

TEST(XMLBasisTest, StopParserEndsTheParseWithNoFurtherCallbacks) {
  RecordingParser parser;
  parser.stopAt = "B";
  // stopParser makes parseString answer false with the handler's message as the error text, and
  // errorLine gives 3, the line of B after two newlines.
  EXPECT_FALSE(parser.parseString(zq_utf8string("<R>\n<A/>\n<B/><C>text</C></R>")));
  // expat would still report the end of the empty element B; it must not reach the handler.
  EXPECT_EQ(parser.events, (Events{"<R>", "text:\n", "<A>", "</A>", "text:\n", "<B>"}));
  EXPECT_EQ(parser.errorText(), "element B not allowed");
  EXPECT_EQ(parser.errorLine(), 3u);

  // A stop does not carry over: the next parse succeeds and clears the error text.
  parser.stopAt.clear();
  EXPECT_TRUE(parser.parseString(zq_utf8string("<R/>")));
  EXPECT_TRUE(parser.errorText().empty());
}

// Outside a parse stopParser is ignored: no error text is set and the next parse is not stopped.
TEST(XMLBasisTest, StopParserOutsideAParseDoesNothing) {
  class Idle : public RecordingParser {
   public:
    void stopNow() { stopParser("not parsing"); }
  } parser;
  parser.stopNow();
  EXPECT_TRUE(parser.errorText().empty());
  EXPECT_TRUE(parser.parseString(zq_utf8string("<A/>")));
}

struct MalformedCase {
  const char* label;
  std::string text;
  std::size_t eventsBeforeError;
};

// E.g. "<A><B></A>" records <A> and <B> before the wrong end tag fails, so 2; an attribute without
// quotes fails inside the first start tag, so 0. The NUL case is built with a count so the NUL
// lies inside the 10 bytes.
TEST(XMLBasisTest, MalformedTextFailsWithExpatsErrorAndKeepsEarlierEvents) {
  const MalformedCase cases[] = {
      {"empty text", "", 0},
      {"unclosed element", "<A><B></B>", 3},
      {"mismatched end tag", "<A><B></A>", 2},
      {"second root", "<A/><B/>", 2},
      {"undefined entity", "<A>&nope;</A>", 1},
      {"attribute without quotes", "<A x=1/>", 0},
      {"NUL inside the text", std::string("<A>x\0y</A>", 10), 1},
      {"byte that is not UTF-8", "<A>\xFF</A>", 1},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingParser parser;
    EXPECT_FALSE(parser.parseString(c.text.data(), c.text.size()));
    EXPECT_FALSE(parser.errorText().empty());
    // Lines count from 1, even for empty text.
    EXPECT_GE(parser.errorLine(), 1u);
    // Whatever the handlers did before the error stays done.
    std::size_t elementEvents = 0;
    for (const std::string& e : parser.events) elementEvents += e.rfind("text:", 0) == 0 ? 0 : 1;
    EXPECT_EQ(elementEvents, c.eventsBeforeError);
  }
}

// The exception thrown at COLUMN stops expat, so the later ROW is never reported; it is rethrown
// from parseString, its what() becomes the error text, and the next parse works.
TEST(XMLBasisTest, HandlerExceptionStopsExpatAndIsRethrownAfterIt) {
  RecordingParser parser;
  parser.throwAt = "COLUMN";
  try {
    parser.parseString(zq_utf8string("<R><ROW/><COLUMN NAME=\"x\"/><ROW/></R>"));
    FAIL() << "the handler's exception did not reach the caller";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unknown column");
  }
  EXPECT_EQ(parser.events, (Events{"<R>", "<ROW>", "</ROW>", "<COLUMN NAME=x>"}));
  EXPECT_EQ(parser.errorText(), "Unknown column");

  parser.throwAt.clear();
  EXPECT_TRUE(parser.parseString(zq_utf8string("<R/>")));
}

// An int, not derived from std::exception, comes out unchanged and still leaves a non-empty error
// text.
TEST(XMLBasisTest, ExceptionOfAnyTypeIsRethrownAsIs) {
  class ThrowsInt : public RecordingParser {
   protected:
    void characterData(const char*, int) override { throw 42; }
  } parser;
  EXPECT_THROW(parser.parseString(zq_utf8string("<A>text<B/></A>")), int);
  // Only <A>: the throw comes on the first text, before a text entry is pushed.
  EXPECT_EQ(parser.events, (Events{"<A>"}));
  EXPECT_FALSE(parser.errorText().empty());
}

TEST(XMLBasisTest, ParseFromInsideAHandlerIsRefusedAndLeavesTheOuterParseAlone) {
  class Reentrant : public RecordingParser {
   public:
    bool innerResult = true;

   protected:
    void startElement(const char* name, const char** attributes) override {
      RecordingParser::startElement(name, attributes);
      // The nested parseString answers false without beginning a parse, and the outer parse goes
      // on to record all its events.
      if (std::string(name) == "A") innerResult = parseString(zq_utf8string("<X/>"));
    }
  } parser;
  EXPECT_TRUE(parser.parseString(zq_utf8string("<A><B/></A>")));
  EXPECT_FALSE(parser.innerResult);
  EXPECT_EQ(parser.parsesBegun(), 1u);  // the refused parse never began
  EXPECT_EQ(parser.events, (Events{"<A>", "<B>", "</B>", "</A>"}));
}

// An internal entity is expanded; an external one makes the parse fail with none of its content,
// and nested expansion is stopped with textBuffer kept under 64 MiB.
TEST(XMLBasisTest, EntitiesAreBoundedAndNeverFetched) {
  RecordingParser internal;
  EXPECT_TRUE(internal.parseString(zq_utf8string("<!DOCTYPE r [<!ENTITY e \"v\">]><r>&e;</r>")));
  EXPECT_EQ(internal.textBuffer, "v");

  RecordingParser external;
  EXPECT_FALSE(external.parseString(
      zq_utf8string("<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><r>&e;</r>")));
  EXPECT_TRUE(external.textBuffer.empty());

  // Ten levels of tenfold expansion: 10^10 bytes if expat let it run.
  std::string laughs = "<!DOCTYPE r [<!ENTITY l0 \"laugh\">";
  for (int level = 1; level <= 10; ++level) {
    laughs += "<!ENTITY l" + std::to_string(level) + " \"";
    // Each level holds ten references to the level below.
    for (int i = 0; i < 10; ++i) laughs += "&l" + std::to_string(level - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><r>&l10;</r>";
  RecordingParser amplified;
  EXPECT_FALSE(amplified.parseString(zq_utf8string(laughs)));
  EXPECT_LT(amplified.textBuffer.size(), 64u * 1024 * 1024);
}

TEST(XMLBasisTest, TagTableLookupIsExactWhateverTheTableOrder) {
  // The table is not in name order and holds ALIAS twice; every name must still be found exactly,
  // the first ALIAS must win, and a longer name or a change of case is unknown.
  static const XMLBasis::TagEntry kTags[] = {
      {"ZQDIMENSION", 1}, {"ALIAS", 4}, {"MEASURE", 2}, {"COLUMN", 5}, {"COLUMNS", 6}, {"ALIAS", 99},
  };
  RecordingParser parser;
  parser.setTagTable(kTags, sizeof kTags / sizeof kTags[0]);
  EXPECT_EQ(parser.getTagType("ZQDIMENSION"), 1);
  EXPECT_EQ(parser.getTagType("COLUMN"), 5);
  EXPECT_EQ(parser.getTagType("COLUMNS"), 6);
  EXPECT_EQ(parser.getTagType("ALIAS"), 4);  // the first of equal names
  EXPECT_EQ(parser.getTagType("column"), XMLBasis::kUnknownTag);
  EXPECT_EQ(parser.getTagType("COLUMNSX"), XMLBasis::kUnknownTag);
  EXPECT_EQ(parser.getTagType(""), XMLBasis::kUnknownTag);

  // With no table set every name is unknown.
  RecordingParser withoutTable;
  EXPECT_EQ(withoutTable.getTagType("ALIAS"), XMLBasis::kUnknownTag);
}

TEST(XMLBasisTest, TagTableLookupGivesOneAnswerForBothNameForms) {
  static const XMLBasis::TagEntry kTags[] = {
      {"ROW", 7}, {"BAG", 15}, {"COLUMNS", 6}, {"CONTENT", 9}, {"TABLEROW", 8}, {"", 30},
  };
  RecordingParser parser;
  parser.setTagTable(kTags, sizeof kTags / sizeof kTags[0]);
  const char* const names[] = {"ROW", "BAG", "COLUMNS", "CONTENT",  "TABLEROW",
                               "",    "RO",  "ROWS",    "CONTENTS", "ZZZ"};
  // Each name is looked up as a C string and as a counted string; both forms must agree, including
  // the table's empty name and near misses such as RO and ROWS.
  for (const char* name : names) {
    EXPECT_EQ(parser.getTagType(name), parser.getTagType(zq_utf8string(name))) << name;
  }
  EXPECT_EQ(parser.getTagType("CONTENT"), 9);
  EXPECT_EQ(parser.getTagType(""), 30);
  // A null C string finds nothing, not even the empty-named entry.
  EXPECT_EQ(parser.getTagType(static_cast<const char*>(nullptr)), XMLBasis::kUnknownTag);
  // Counted names match byte for byte: a NUL does not end them.
  EXPECT_EQ(parser.getTagType(zq_utf8string("ROW\0X", 5)), XMLBasis::kUnknownTag);
}

// pushObj keeps a type with each pointer and getLastStacked searches down from the top for that
// type: after popping the type-7 entry the search for 7 fails, and after one more pop type 4 finds
// the earlier pointer.
TEST(XMLBasisTest, ObjectStackFindsTheMostRecentOfAType) {
  RecordingParser parser;
  int first = 1, second = 2, other = 3;
  EXPECT_EQ(parser.getLastStacked(4), nullptr);
  parser.popObj();  // empty: nothing happens
  parser.pushObj(4, &first);
  parser.pushObj(4, &second);
  parser.pushObj(7, &other);
  EXPECT_EQ(parser.getLastStacked(4), &second);
  EXPECT_EQ(parser.getLastStacked(7), &other);
  parser.popObj();
  EXPECT_EQ(parser.getLastStacked(7), nullptr);
  parser.popObj();
  EXPECT_EQ(parser.getLastStacked(4), &first);
}

}  // namespace
