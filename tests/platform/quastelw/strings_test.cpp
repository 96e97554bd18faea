/*
 * Tests conversion between UTF-16 SWCharString and UTF-8. It covers byte counts and encoding for
 * every sequence length and replacement of unpaired surrogates with U+FFFD on output. It also
 * covers decoding that reports failure on ill-formed input while keeping what it could read,
 * embedded NULs, null pointers, searching, splitting, comparison and concatenation. SAnsiString
 * instead refuses UTF-16 input with an unpaired surrogate and keeps its old text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quastelw/ansistring.h"
#include "quastelw/swcharstring.h"

namespace {

using QUASTEL_NS::SAnsiString;
using QUASTEL_NS::SWCharString;

std::string toUtf8(const SWCharString& s) {
  // One '#' sentinel sits beyond getNBytesForUTF8(). Any extra byte, including a terminating NUL,
  // would overwrite it and fail the check below.
  std::string out(s.getNBytesForUTF8() + 1, '#');
  s.toUTF8(&out[0]);
  EXPECT_EQ(out.back(), '#') << "toUTF8 wrote past getNBytesForUTF8()";
  out.pop_back();
  return out;
}

struct Utf8Case {
  const char16_t* wide;
  std::size_t units;
  const char* utf8;
};

// Well-formed text in every UTF-8 length class, both directions.
TEST(SWCharString, Utf8RoundTripsEveryEncodedLength) {
  const Utf8Case cases[] = {
      {u"", 0, ""},
      {u"plain ascii", 11, "plain ascii"},
      {u"\u00e9t\u00e9", 3, "\xc3\xa9t\xc3\xa9"},                        // 2-byte
      {u"\u20ac\uffff", 2, "\xe2\x82\xac\xef\xbf\xbf"},                  // 3-byte, top of the BMP
      {u"\U0001F600x", 3, "\xf0\x9f\x98\x80x"},                          // surrogate pair -> 4-byte
      {u"\U00010000\U0010FFFF", 4, "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},  // first and last supplementary
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const SWCharString wide(c.wide);
    EXPECT_EQ(wide.length(), c.units);
    EXPECT_EQ(wide.getNBytesForUTF8(), std::char_traits<char>::length(c.utf8));
    EXPECT_EQ(toUtf8(wide), c.utf8);
    SWCharString back(u"old content");
    // back starts non-empty, so the comparison also shows that fromUTF8 replaces the content
    // rather than appending to it.
    EXPECT_TRUE(back.fromUTF8(c.utf8));
    EXPECT_EQ(back, wide);
    EXPECT_EQ(SWCharString::fromUTF8String(wide.toUTF8String()), wide);
  }
}

TEST(SWCharString, UnpairedSurrogatesBecomeReplacementCharacters) {
  const char16_t text[] = {u'a', 0xD800, u'b', 0xDC00, 0xDBFF};  // lone high, lone low, high at the end
  const SWCharString wide(text, 5);
  // 'a' and 'b' take one byte each, and each of the three unpaired surrogates becomes U+FFFD,
  // three bytes in UTF-8: 2 + 9 = 11.
  EXPECT_EQ(wide.getNBytesForUTF8(), 2 + 3 * 3u);
  EXPECT_EQ(toUtf8(wide),
            "a\xef\xbf\xbd"
            "b\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(SWCharString, IllFormedUtf8FailsAndKeepsTheReadablePart) {
  struct Case {
    const char* utf8;
    std::u16string expected;
  };
  // Each maximal ill-formed subpart becomes one U+FFFD. A lead byte that can never start a valid
  // sequence is replaced byte by byte, while a valid but truncated prefix is replaced once.
  const Case cases[] = {
      {"a\x80z", u"a\uFFFDz"},                            // stray continuation byte
      {"\xc0\xafz", u"\uFFFD\uFFFDz"},                    // overlong '/'
      {"\xed\xa0\x80z", u"\uFFFD\uFFFD\uFFFDz"},          // encoded surrogate
      {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xe2\x82z", u"\uFFFDz"},                          // truncated 3-byte sequence is one subpart
      {"ok\xf0\x9f\x98", u"ok\uFFFD"},                    // truncated at the end of the input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    SWCharString wide;
    EXPECT_FALSE(wide.fromUTF8(c.utf8));
    EXPECT_EQ(wide.str(), c.expected);
  }
}

TEST(SWCharString, LengthConstructorKeepsEmbeddedNuls) {
  const char16_t text[] = {u'a', 0, u'b'};
  const SWCharString wide(text, 3);
  EXPECT_EQ(wide.length(), 3u);
  // The NUL encodes as one byte, so three units give three bytes and the round trip through the
  // UTF-8 string keeps all of them.
  EXPECT_EQ(wide.getNBytesForUTF8(), 3u);
  EXPECT_EQ(toUtf8(wide), std::string("a\0b", 3));
  EXPECT_EQ(wide.toUTF8String().length(), 3u);
  EXPECT_EQ(SWCharString::fromUTF8String(wide.toUTF8String()), wide);
  EXPECT_EQ(SWCharString(text).length(), 1u);  // the C-string form stops at the NUL
}

TEST(SWCharString, NullInputsReadAsEmpty) {
  EXPECT_TRUE(SWCharString(static_cast<const char16_t*>(nullptr)).isEmpty());
  EXPECT_TRUE(SWCharString(nullptr, 4).isEmpty());
  SWCharString s(u"x");
  // A null pointer succeeds and empties the string, unlike ill-formed input, which fails.
  EXPECT_TRUE(s.fromUTF8(nullptr));
  EXPECT_TRUE(s.isEmpty());
  s = SWCharString(u"x");
  EXPECT_TRUE(s.copyFrom(nullptr));
  EXPECT_TRUE(s.isEmpty());
}

// The split a caller makes of "token\naffinity" at the last newline.
TEST(SWCharString, FindAndSplitAtAPosition) {
  const SWCharString s(u"ab\ncd\nef");
  // The last newline is at 5, and before and after both exclude the character at that position.
  const std::size_t last = s.rfind(u'\n');
  EXPECT_EQ(last, 5u);
  EXPECT_EQ(s.before(last), SWCharString(u"ab\ncd"));
  EXPECT_EQ(s.after(last), SWCharString(u"ef"));
  EXPECT_EQ(s.find(u'\n'), 2u);
  EXPECT_EQ(s.find(SWCharString(u"cd")), 3u);
  EXPECT_EQ(s.find(u'z'), SWCharString::npos);
  // With npos, after gives nothing and before gives the whole string, so a missing separator
  // leaves everything in the first part.
  EXPECT_TRUE(s.after(SWCharString::npos).isEmpty());
  EXPECT_TRUE(s.after(s.length() - 1).isEmpty());
  EXPECT_EQ(s.before(SWCharString::npos), s);
  EXPECT_TRUE(s.substr(100).isEmpty());
}

TEST(SWCharString, ComparesAndConcatenates) {
  SWCharString s(u"ab");
  s += u"c";
  s += u'd';
  EXPECT_EQ(s + SWCharString(u"e"), SWCharString(u"abcde"));
  EXPECT_TRUE(s == u"abcd");
  EXPECT_LT(SWCharString(u"abc"), SWCharString(u"abd"));
  // A proper prefix orders before the longer string.
  EXPECT_LT(SWCharString(u"ab"), SWCharString(u"abc"));
  EXPECT_EQ(SWCharString(u"b").compare(SWCharString(u"a")) > 0, true);
}

TEST(SWCharString, CopyFromReadsTheUtf8CodePage) {
  SWCharString s;
  EXPECT_TRUE(s.copyFrom("gr\xc3\xbc\xc3\x9f"));
  EXPECT_EQ(s, SWCharString(u"gr\u00fc\u00df"));
}

TEST(SAnsiString, CopyFromConvertsWellFormedText) {
  SAnsiString s;
  // Two ASCII letters, one two-byte letter, v, e and a space, then one four-byte supplementary
  // character: 2 + 2 + 3 + 4 = 11 bytes.
  EXPECT_TRUE(s.copyFrom(u"na\u00efve \U0001F600"));
  EXPECT_STREQ(s.c_str(), "na\xc3\xafve \xf0\x9f\x98\x80");
  EXPECT_EQ(s.length(), 11u);
  EXPECT_TRUE(s.copyFrom(static_cast<const char16_t*>(nullptr)));
  EXPECT_TRUE(s.isEmpty());
}

TEST(SAnsiString, UnpairedSurrogateFailsAndKeepsTheOldText) {
  const std::vector<std::u16string> bad = {std::u16string{0xD800}, std::u16string{u'a', 0xDC00},
                                           std::u16string{0xDBFF, u'b'},
                                           std::u16string{0xDC00, 0xD800}};  // reversed pair
  for (const std::u16string& text : bad) {
    SAnsiString s("before");
    // Both the pointer form and the SWCharString form must fail without touching "before".
    EXPECT_FALSE(s.copyFrom(text.c_str()));
    EXPECT_STREQ(s.c_str(), "before");
    EXPECT_FALSE(s.copyFrom(SWCharString(text)));
    EXPECT_STREQ(s.c_str(), "before");
  }
}

}  // namespace
