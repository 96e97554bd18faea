/*
 * Checks the text layer: counted strings that keep NULs and sort by bytes, UTF-8/UTF-16 conversion
 * with U+FFFD for bad input, the one-step UTF-8 codec, and locale names. Case tables run under
 * SCOPED_TRACE, so a failure names its case.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "talvoc/talvoc.h"

namespace {

// The counted constructor keeps all five bytes, NULs included, and still puts a terminator after
// them. The C-string constructor stops at the first NUL, which leaves "PK".
TEST(Utf8StringTest, KeepsEmbeddedNulsOnlyWhenCounted) {
  const char bytes[] = {'P', 'K', '\0', '\x03', '\0'};
  const zq_utf8string counted(bytes, sizeof bytes);
  EXPECT_EQ(counted.length(), 5u);
  EXPECT_EQ(counted.str(), std::string(bytes, sizeof bytes));
  EXPECT_EQ(counted.c_str()[5], '\0');

  const zq_utf8string fromCString(bytes);
  EXPECT_EQ(fromCString.length(), 2u);
  EXPECT_EQ(fromCString, "PK");

  // Appending gives ten bytes, with the second copy starting at offset 5. The \x03 bytes sit at
  // offsets 3 and 8, so a search from offset 4 skips the first one and finds 8.
  zq_utf8string joined = counted;
  joined.append(counted);
  EXPECT_EQ(joined.length(), 10u);
  EXPECT_EQ(joined.substr(5), counted);
  EXPECT_EQ(joined.find(zq_utf8string("\x03", 1), 4), 8u);
}

// Keys compare as unsigned bytes: "B" (0x42) comes before "a" (0x61), and the e-acute lead byte
// comes after all ASCII. A prefix sorts before its extensions, and "a\0b" sorts before "ab"
// because 0x00 is below 'b'.
TEST(Utf8StringTest, OrdersMapKeysByBytes) {
  std::map<zq_utf8string, int> keys;
  keys[zq_utf8string("a")] = 0;
  keys[zq_utf8string("B")] = 0;
  keys[zq_utf8string("\xc3\xa9")] = 0;  // e acute: lead byte above every ASCII byte
  keys[zq_utf8string("ab")] = 0;
  keys[zq_utf8string("a\0b", 3)] = 0;  // differs from "a" and "ab" only after a NUL
  keys[zq_utf8string("")] = 0;

  std::vector<std::string> order;
  for (const auto& entry : keys) order.push_back(entry.first.str());
  const std::vector<std::string> expected = {"", "B", "a", std::string("a\0b", 3), "ab", "\xc3\xa9"};
  EXPECT_EQ(order, expected);
}

struct RoundTrip {
  const char* name;
  std::u16string wide;
  std::string utf8;
};

// Each pair must convert both ways. The surrogate-pair case is two UTF-16 units against four UTF-8
// bytes, and the NUL case checks that counted lengths survive the conversion.
const RoundTrip kRoundTrips[] = {
    {"empty", u"", ""},
    {"ascii", u"SELECT 1", "SELECT 1"},
    {"latin", u"D\u00e9p\u00f4t", "D\xc3\xa9p\xc3\xb4t"},
    {"cjk", u"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac"},
    {"surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
    {"embedded nul", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
};

TEST(Ucs2StringTest, ConvertsBothWaysForATableOfTexts) {
  for (const RoundTrip& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    const zq_utf8string utf8(c.utf8.data(), c.utf8.size());
    EXPECT_EQ(ucs2string::fromUtf8(utf8).str(), c.wide);
    EXPECT_EQ(ucs2string(c.wide).toUtf8().str(), c.utf8);
  }
}

struct Malformed {
  const char* name;
  std::string utf8;
  std::u16string wide;
};

// Every malformed byte becomes one U+FFFD; the text around it survives.
const Malformed kMalformed[] = {
    {"stray continuation", "a\x80z", u"a\ufffdz"},
    {"truncated at end", "a\xe6\x97", u"a\ufffd\ufffd"},
    {"overlong slash", "\xc0\xaf", u"\ufffd\ufffd"},
    {"encoded surrogate", "\xed\xa0\x80!", u"\ufffd\ufffd\ufffd!"},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
    {"lead without continuation", "\xe6x", u"\ufffdx"},
};

// The expected texts count one U+FFFD per bad byte. So a truncated three-byte sequence gives two
// replacements, and the 'x' after a lone lead byte is kept.
TEST(Ucs2StringTest, ReplacesMalformedUtf8) {
  for (const Malformed& c : kMalformed) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ucs2string::fromUtf8(zq_utf8string(c.utf8)).str(), c.wide);
  }
}

// Three cases each become EF BF BD, the UTF-8 form of U+FFFD: a high surrogate not followed by a
// low one, a lone low surrogate, and a high surrogate at the end.
TEST(Ucs2StringTest, ReplacesLoneSurrogatesWhenWritingUtf8) {
  EXPECT_EQ(ucs2string(std::u16string(u"x\xd800y")).toUtf8().str(), "x\xef\xbf\xbdy");
  EXPECT_EQ(ucs2string(std::u16string(u"\xdc00")).toUtf8().str(), "\xef\xbf\xbd");
  EXPECT_EQ(ucs2string(std::u16string(u"\xd83d")).toUtf8().str(), "\xef\xbf\xbd");
}

struct DecodeStep {
  const char* name;
  std::string bytes;
  char32_t codePoint;
  std::size_t length;
  bool wellFormed;
};

// One decoding step: a well-formed sequence, or U+FFFD over the maximal
// ill-formed subpart (the lead byte and the continuation bytes that fitted).
const DecodeStep kDecodeSteps[] = {
    {"ascii", "A", U'A', 1, true},
    {"two bytes", "\xc3\xa9", U'\u00e9', 2, true},
    {"four bytes", "\xf4\x8f\xbf\xbf", U'\U0010FFFF', 4, true},
    {"stray continuation", "\x80", 0xFFFD, 1, false},
    {"overlong lead", "\xc0\xaf", 0xFFFD, 1, false},
    {"encoded surrogate", "\xed\xa0\x80", 0xFFFD, 1, false},
    {"truncated", "\xe6\x97", 0xFFFD, 2, false},
    {"bad third byte", "\xf0\x9f\x41", 0xFFFD, 2, false},
};

// decodeUtf8Step sees only the given count of bytes. For "bad third byte" the F0 9F pair fits but
// 0x41 is not a continuation byte, so the step covers 2 bytes and reports U+FFFD as ill-formed.
TEST(UtfCodecTest, DecodesOneStepAtATime) {
  for (const DecodeStep& c : kDecodeSteps) {
    SCOPED_TRACE(c.name);
    const zq_utf::Utf8Step step =
        zq_utf::decodeUtf8Step(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(step.codePoint, c.codePoint);
    EXPECT_EQ(step.length, c.length);
    EXPECT_EQ(step.wellFormed, c.wellFormed);
  }
}

// Each pair straddles a length boundary: 0x7F/0x80 go from one byte to two, 0x7FF/0x800 from two
// to three, and 0xFFFF/0x10000 from three to four. encodeUtf8 returns the count it wrote into the
// four-byte buffer.
TEST(UtfCodecTest, EncodesOneCodePointAtEachLengthBoundary) {
  const std::pair<char32_t, std::string> cases[] = {
      {0x7F, "\x7f"}, {0x80, "\xc2\x80"}, {0x7FF, "\xdf\xbf"}, {0x800, "\xe0\xa0\x80"},
      {0xFFFF, "\xef\xbf\xbf"}, {0x10000, "\xf0\x90\x80\x80"}};
  for (const auto& c : cases) {
    char out[4];
    EXPECT_EQ(std::string(out, zq_utf::encodeUtf8(c.first, out)), c.second);
  }
}

// Only the first underscore splits, so "sr_Latn_RS" gets the country "Latn_RS" and is not well
// formed. An empty name, an empty country or a digit in the language also fail.
TEST(LocaleTest, SplitsAtTheFirstUnderscoreAndChecksTheShape) {
  const zq_locale us("en_US");
  EXPECT_EQ(us.language(), "en");
  EXPECT_EQ(us.country(), "US");
  EXPECT_TRUE(us.isWellFormed());
  EXPECT_TRUE(zq_locale("en").isWellFormed());
  EXPECT_FALSE(zq_locale("").isWellFormed());
  EXPECT_FALSE(zq_locale("en_").isWellFormed());
  EXPECT_FALSE(zq_locale("e1_US").isWellFormed());
  EXPECT_EQ(zq_locale("sr_Latn_RS").country(), "Latn_RS");
  EXPECT_FALSE(zq_locale("sr_Latn_RS").isWellFormed());
}

// Expects the process default to start as "en_US" and puts it back, since later tests share it.
TEST(LocaleTest, DefaultLocaleIsSettable) {
  const zq_utf8string before = Loc::getDefaultLocale();
  EXPECT_EQ(before, "en_US");
  Loc::setDefaultLocale("de_DE");
  EXPECT_EQ(Loc::getDefaultLocale(), "de_DE");
  Loc::setDefaultLocale(before);
}

}  // namespace
