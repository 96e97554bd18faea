/*
 * Checks the lqtools text helpers against tables of cases: byte and ASCII-case comparison, bounded
 * substring search, replacement, trimming of blanks, formatted printing, delimited tokens, URL
 * escaping, the string builder and wide-to-UTF-8 conversion. Each table-driven test builds a local
 * Case array and loops over it, and tags every failed expectation with the inputs so the failing
 * row can be told apart. The tests share no state and need no order among them.
 */
#include "lqtools/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lqtools/string_builder.h"
#include "lqtools/url_text.h"
#include "lqtools/wide_text.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, so a case states only the order and not the size of
// the difference; e.g. sign(-7) is 0 - 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(LQToolsText, ComparisonsFollowBytesAndAsciiCase) {
  struct Case {
    zq_utf8string a;
    zq_utf8string b;
    int strcmpSign;
    int stricmpSign;
  };
  // Rows with a NUL use the counted constructor, so 3 bytes are compared and the bytes after the
  // NUL decide. "Report" against "report" puts 'R' (0x52) before 'r' (0x72) bytewise but is equal
  // once ASCII case is folded.
  const Case cases[] = {
      {"REPO_INBOX", "REPO_INBOX", 0, 0},
      {"abc", "ABC", 1, 0},
      {"abc", "abd", -1, -1},
      {"ab", "abc", -1, -1},
      {"", "", 0, 0},
      {"z", "\xC3\xA9", -1, -1},       // é is two bytes above 0x7F: after every ASCII letter
      {"\xC3\xA9", "\xC3\x89", 1, 1},  // é and É differ: folding is ASCII only
      {zq_utf8string("a\0b", 3), zq_utf8string("a\0c", 3), -1, -1},  // bytes after a NUL count
      {"Report", "report", -1, 0},
  };
  // Each pair is checked both ways for px_strcmp: swapping the arguments must flip the sign, which
  // also covers prefixes such as "ab" against "abc".
  for (const Case& c : cases) {
    EXPECT_EQ(sign(px_strcmp(c.a, c.b)), c.strcmpSign) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(px_strcmp(c.b, c.a)), -c.strcmpSign) << c.b << " vs " << c.a;
    EXPECT_EQ(sign(px_stricmp(c.a, c.b)), c.stricmpSign) << c.a << " vs " << c.b;
  }
}

// The text is 23 bytes, with SERVER at offsets 6 and 17.
TEST(LQToolsText, FindHelperStaysInsideItsBounds) {
  const zq_utf8string text = "LOGON SERVER=cms SERVER";
  struct Case {
    const char* pattern;
    int start;
    int length;
    int expected;
  };
  // The length bounds the end of a match, not only its start: from 0 with length 11 the match at 6
  // would end at 12, past the 11 searched bytes, so -1, while length 12 admits it. A negative
  // start or length, or a start past 23, gives -1; an empty pattern is found at its start up to
  // and including offset 23.
  const Case cases[] = {
      {"SERVER", 0, 23, 6},
      {"SERVER", 7, 23, 17},
      {"SERVER", 18, 23, -1},
      {"server", 0, 23, -1},  // case counts
      {"SERVER", 0, 11, -1},  // the match must end inside the searched bytes
      {"SERVER", 0, 12, 6},
      {"SERVER", 0, 1000, 6},  // a length past the end means the whole text
      {"SERVER", -1, 23, -1},
      {"SERVER", 0, -1, -1},
      {"SERVER", 24, 23, -1},
      {"", 5, 23, 5},
      {"", 23, 23, 23},
      {"", 24, 23, -1},
      {"LONGER THAN THE WHOLE TEXT ITSELF", 0, 23, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_helper(text, c.pattern, c.start, c.length), c.expected)
        << c.pattern << " " << c.start << " " << c.length;
  }
}

TEST(LQToolsText, ReplaceAllReplacesLeftToRightWithoutRescanning) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  };
  // "aaa" with "aa" to "b" gives "ba": after the match at 0 the scan goes on at 2, past the
  // replaced bytes, so the overlapping match at 1 is not taken; likewise "b" to "bb" does not run
  // over its own output. An empty search text leaves the text as it was.
  const Case cases[] = {
      {"O'Brien's", "'", "''", "O''Brien''s"},
      {"aaa", "aa", "b", "ba"},
      {"abc", "b", "bb", "abbc"},
      {"abc", "x", "y", "abc"},
      {"abc", "", "y", "abc"},
      {"", "a", "b", ""},
      {"abab", "ab", "", ""},
  };
  for (const Case& c : cases) {
    zq_utf8string text = c.text;
    ReplaceAll(text, c.from, c.to);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

// Clean strips space, tab, CR and LF from both ends and CleanAfter only from the end, so the two
// leading blanks stay; an all-blank text becomes empty.
TEST(LQToolsText, CleanTrimsBothEndsAndCleanAfterTheEndOnly) {
  zq_utf8string both = " \t\r\n name with  blanks \n";
  Clean(both);
  EXPECT_EQ(both, "name with  blanks");
  zq_utf8string trailing = "  CHAR(10)   ";
  CleanAfter(trailing);
  EXPECT_EQ(trailing, "  CHAR(10)");
  zq_utf8string blank = " \t ";
  Clean(blank);
  EXPECT_EQ(blank, "");
  zq_utf8string nonAscii = "\xC2\xA0x\xC2\xA0";  // no-break spaces are text, not ASCII blanks
  Clean(nonAscii);
  EXPECT_EQ(nonAscii, "\xC2\xA0x\xC2\xA0");
}

// The 3000-byte argument checks that a long result comes out whole, and an empty result stays
// empty.
TEST(LQToolsText, SprintfGrowsToTheText) {
  EXPECT_EQ(px_sprintf("%d/%d/%d %d:%d:%d", 6, 3, 2011, 9, 5, 7), "6/3/2011 9:5:7");
  const std::string longText(3000, 'y');
  EXPECT_EQ(px_sprintf("<%s>", longText.c_str()), "<" + longText + ">");
  EXPECT_EQ(px_sprintf("%s", ""), "");
}

TEST(LQToolsText, GetNextTokenWalksDelimitedTokens) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"a;b;c", {"a", "b", "c"}}, {"a;;b", {"a", "", "b"}}, {"a;", {"a"}}, {";a", {"", "a"}}, {"", {}},
      {"single", {"single"}},
  };
  for (const Case& c : cases) {
    const zq_utf8string text = c.text;
    std::vector<std::string> tokens;
    zq_utf8string token;
    // The return is taken as the offset where the token ends; the loop goes on one byte after it
    // and stops at a negative return. So "a;" yields only "a", with no empty token after the last
    // delimiter, while ";a" yields an empty first token.
    for (int from = 0;;) {
      const int end = GetNextToken(text, from, ';', token);
      if (end < 0) break;
      tokens.push_back(token.str());
      from = end + 1;
    }
    EXPECT_EQ(tokens, c.tokens) << c.text;
  }
  // A negative start answers -1 and empties the token instead of leaving the stale value.
  zq_utf8string token = "stale";
  EXPECT_EQ(GetNextToken("abc", -1, ';', token), -1);
  EXPECT_TRUE(token.empty());
}

// Only letters, digits and -_.~ stay; every other byte, including each byte of a multibyte
// character and an embedded NUL, becomes % and two upper-case hex digits.
TEST(LQToolsText, EscapeUrlEncodesAllButUnreserved) {
  EXPECT_EQ(EscapeURL("AZaz09-_.~"), "AZaz09-_.~");
  EXPECT_EQ(EscapeURL("a b/c?d=e&f"), "a%20b%2Fc%3Fd%3De%26f");
  EXPECT_EQ(EscapeURL("\xC3\xA9"), "%C3%A9");
  EXPECT_EQ(EscapeURL("%"), "%25");
  EXPECT_EQ(EscapeURL(zq_utf8string("a\0b", 3)), "a%00b");
}

TEST(LQToolsText, StringBuilderAppendsPieces) {
  px_string_builder b;
  b << "id=" << 42 << ';' << zq_utf8string("x") << static_cast<unsigned long>(7) << -3LL;
  // append takes a count, so only "tail" is added; with the numbers in decimal the text is
  // 3+2+1+1+1+2+4 = 14 bytes.
  b.append("tail\0ignored", 4);
  EXPECT_EQ(b.str(), "id=42;x7-3tail");
  EXPECT_EQ(b.length(), 14u);
  b.clear();
  EXPECT_TRUE(b.empty());
}

// é becomes two UTF-8 bytes and € three; a counted wide string keeps its inner NUL, and an empty
// one gives empty text.
TEST(LQToolsText, WideStringsBecomeUtf8) {
  EXPECT_EQ(PX_QUASTEL_HELPER::sstring_to_px_string(QUASTEL_NS::SWCharString(u"h\u00e9llo \u20ac")),
            "h\xC3\xA9llo \xE2\x82\xAC");
  const char16_t withNul[] = {u'a', 0, u'b'};
  EXPECT_EQ(PX_QUASTEL_HELPER::sstring_to_px_string(QUASTEL_NS::SWCharString(withNul, 3)),
            zq_utf8string("a\0b", 3));
  EXPECT_EQ(PX_QUASTEL_HELPER::sstring_to_px_string(QUASTEL_NS::SWCharString()), "");
}

}  // namespace
