/*
 * Tests SGUID creation, text output and parsing. Fresh identifiers are checked for format, for
 * uniqueness and for round trips through both string forms. The parser then gets one canonical
 * mixed-case text and a set of near misses, and each near miss must leave the identifier invalid
 * whether it arrives through the narrow or the wide constructor.
 */
#include "quastelw/guid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace q = QUASTEL_NS;

TEST(SGUID, NewIdentifiersAreDistinctAndRoundTripThroughText) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const q::SGUID guid = q::SGUID::create();
    const std::string text = guid.toUTF8String().str();
    // 36 characters are 32 hex digits plus four hyphens, so index 14 (8 + 1 + 4 + 1) is the first
    // digit of the third group.
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text.find('.'), std::string::npos);
    EXPECT_EQ(text[14], '4');  // version 4
    // insert reports false for a text already seen, so a duplicate among the 100 identifiers fails
    // here.
    EXPECT_TRUE(seen.insert(text).second);
    const q::SGUID parsed(guid.toString());
    EXPECT_TRUE(parsed.isValid());
    EXPECT_EQ(parsed, guid);
    EXPECT_EQ(q::SGUID(text.c_str()), guid);
  }
}

TEST(SGUID, ParsesOnlyTheCanonicalForm) {
  EXPECT_TRUE(q::SGUID("0a1B2c3D-4e5F-6789-abcd-EF0123456789").isValid());
  // Output is upper case whatever the case of the input.
  EXPECT_EQ(q::SGUID("0a1b2c3d-4e5f-6789-abcd-ef0123456789").toUTF8String(),
            "0A1B2C3D-4E5F-6789-ABCD-EF0123456789");
  const char* rejected[] = {
      "",
      "0A1B2C3D-4E5F-6789-ABCD-EF012345678",    // short
      "0A1B2C3D-4E5F-6789-ABCD-EF01234567890",  // long
      "{0A1B2C3D-4E5F-6789-ABCD-EF012345678}",  // braces
      "0A1B2C3D.4E5F-6789-ABCD-EF0123456789",   // '.' for a hyphen
      "0A1B2C3D-4E5F-6789-ABCD-EF012345678G",   // not hex
      "0A1B2C3D4E5F-6789-ABCD-EF0123456789-",   // hyphen misplaced
      "http://example/dashboard/page1",
  };
  for (const char* text : rejected) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(q::SGUID(text).isValid());
    EXPECT_FALSE(q::SGUID(q::SWCharString::fromUTF8String(text)).isValid());
  }
  EXPECT_FALSE(q::SGUID(static_cast<const char*>(nullptr)).isValid());
  // A wide character whose low byte is a hex digit is still rejected.
  std::u16string wide = u"0A1B2C3D-4E5F-6789-ABCD-EF0123456789";
  // U+0130 has 0x30, the digit '0', as its low byte, so the whole 16-bit unit must be checked for
  // the text to be rejected.
  wide[0] = static_cast<char16_t>(0x0130);
  EXPECT_FALSE(q::SGUID(q::SWCharString(wide)).isValid());
}

}  // namespace
