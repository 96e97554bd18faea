/*
 * Tests conversions between UTF-16 wide text, the SWChar string type, ANSI, UTF-8 and BSTR. A
 * table of texts is converted each way and compared, then the 1024-byte scratch-buffer boundary,
 * embedded NULs, lone surrogates and BSTR allocation failure are checked. Each test frees every
 * BSTR it receives with SysFreeString.
 */
#include "session/text_conversion.h"

#include <gtest/gtest.h>

#include "com/test_hooks.h"

#include <string>

namespace {

std::u16string Utf8ToBstrRoundTrip(const zq_utf8string& utf8) {
  BSTR b = Utf8ToBstr(utf8);
  // A null BSTR gives an empty string, and it is still passed to SysFreeString.
  std::u16string wide = b ? std::u16string(b, SysStringLen(b)) : std::u16string();
  SysFreeString(b);
  return wide;
}

struct Case {
  const char* name;
  std::u16string wide;
  std::string utf8;
};

// The last row is one character outside the basic plane: a surrogate pair of two UTF-16 units that
// becomes four UTF-8 bytes.
const Case kCases[] = {
    {"empty", u"", ""},
    {"ascii", u"Sales by region", "Sales by region"},
    {"latin", u"D\u00e9p\u00f4t", "D\xc3\xa9p\xc3\xb4t"},
    {"cjk", u"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac"},
    {"surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
};

TEST(TextConversionTest, ConvertsEveryWayForATableOfTexts) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WideToUtf8(c.wide.c_str()), zq_utf8string(c.utf8));
    EXPECT_EQ(SWCharToUtf8(WideToSWChar(c.wide.c_str())), zq_utf8string(c.utf8));
    // For every row, the ANSI bytes are expected to equal the UTF-8 bytes.
    EXPECT_EQ(std::string(WideToAnsi(c.wide.c_str()).c_str()), c.utf8);

    BSTR b = Utf8ToBstr(zq_utf8string(c.utf8));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::u16string(b, SysStringLen(b)), c.wide);
    SysFreeString(b);

    BSTR again = SWCharToBstr(WideToSWChar(c.wide.c_str()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::u16string(again, SysStringLen(again)), c.wide);
    SysFreeString(again);
  }
}

TEST(TextConversionTest, NullWideTextIsEmpty) {
  EXPECT_EQ(WideToUtf8(nullptr), zq_utf8string(""));
}

// Up to 1024 bytes of UTF-8 the scratch buffer is on the stack; from 1025 on
// the heap. Both give the same text.
TEST(TextConversionTest, ScratchBufferBoundaryIsAt1024Bytes) {
  // Worked sizes: 512 copies of é at two bytes each make 1024 bytes and stay on the stack, while
  // one more "x" makes 1025 and needs one heap buffer.
  const struct {
    std::u16string wide;
    std::size_t bytes;
    std::size_t heapBuffers;
  } rows[] = {
      {std::u16string(1024, u'a'), 1024, 0},
      {std::u16string(1025, u'a'), 1025, 1},
      {std::u16string(512, u'\u00e9'), 1024, 0},          // two bytes each
      {std::u16string(512, u'\u00e9') + u"x", 1025, 1},
  };
  for (const auto& row : rows) {
    for (int viaSWChar = 0; viaSWChar < 2; ++viaSWChar) {
      // Only the difference is compared, so heap buffers counted by earlier conversions do not
      // matter.
      const std::size_t before = text_conversion_detail::HeapScratchCount();
      zq_utf8string out = viaSWChar ? SWCharToUtf8(WideToSWChar(row.wide.c_str()))
                                    : WideToUtf8(row.wide.c_str());
      EXPECT_EQ(out.length(), row.bytes);
      EXPECT_EQ(text_conversion_detail::HeapScratchCount() - before, row.heapBuffers);
      EXPECT_EQ(Utf8ToBstrRoundTrip(out), row.wide);
    }
  }
}

TEST(TextConversionTest, EmbeddedNulEndsTheText) {
  const char16_t withNul[] = {u'a', u'b', 0, u'c', u'd', 0};
  EXPECT_EQ(WideToUtf8(withNul), zq_utf8string("ab"));
  // The length of 5 reaches past the NUL at index 2, yet the result still stops at "ab".
  EXPECT_EQ(SWCharToUtf8(QUASTEL_NS::SWCharString(withNul, 5)), zq_utf8string("ab"));
}

// A lone surrogate has no form in the code page: the whole ANSI result is "?",
// while the UTF-8 conversion still goes through (with a replacement character).
TEST(TextConversionTest, UnrepresentableTextGivesQuestionMarkOnlyForAnsi) {
  // 0xD800 is a high surrogate with no low surrogate after it.
  const char16_t lone[] = {u'x', 0xD800, u'y', 0};
  EXPECT_STREQ(WideToAnsi(lone).c_str(), "?");
  EXPECT_EQ(WideToUtf8(lone), zq_utf8string("x\xef\xbf\xbdy"));
}

}  // namespace

namespace {

TEST(TextConversionTest, BstrAllocationFailureGivesNull) {
  // Both conversions are expected to return nullptr while this scope object lives.
  com_test::ScopedAllocationFailure failNext(0);
  EXPECT_EQ(Utf8ToBstr(zq_utf8string("query text")), nullptr);
  EXPECT_EQ(SWCharToBstr(QUASTEL_NS::SWCharString(u"x")), nullptr);
}

}  // namespace
