/*
 * Tests the helpers that convert text to numbers and back. The readers skip leading blanks, take
 * an optional sign and digits, and stop at the first byte that does not fit; they give 0 when
 * nothing was read. The integer readers clamp to the int range. The decimal reader follows double
 * overflow and underflow and ignores the process locale. is_numeric accepts only a whole signed
 * run of digits. px_ltoa writes in a given base and gives an empty text for bases 1 and 37.
 */
#include "lqtools/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(LQToolsNumberText, IntegerReaders) {
  struct Case {
    const char* text;
    int expected;
  };
  // Past the int range the result saturates: 2147483648 gives INT_MAX and -2147483649 gives
  // INT_MIN. Hexadecimal stops at the x, giving 0.
  const Case cases[] = {
      {"42", 42},
      {"  \t-17xyz", -17},
      {"+8", 8},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"1 2", 1},
      {"2147483647", 2147483647},
      {"2147483648", std::numeric_limits<int>::max()},
      {"-2147483648", std::numeric_limits<int>::min()},
      {"-2147483649", std::numeric_limits<int>::min()},
      {"99999999999999999999999", std::numeric_limits<int>::max()},
      {"0x1F", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(px_atoi(c.text), c.expected) << c.text;
    // px_atol must match px_atoi, clamping to the same 32-bit range.
    EXPECT_EQ(px_atol(c.text), static_cast<int32_t>(c.expected)) << c.text;
  }
}

TEST(LQToolsNumberText, DecimalReader) {
  struct Case {
    const char* text;
    double expected;
  };
  // An exponent with no digits is dropped, so 1e and 1e+ read as 1. inf, nan and hexadecimal give
  // 0, and a comma ends the number.
  const Case cases[] = {
      {"1.5", 1.5}, {" -2.5e3x", -2500.0}, {".5", 0.5},  {"5.", 5.0},     {"+7", 7.0}, {"1e", 1.0},
      {"1e+", 1.0}, {"2E-2", 0.02},        {"e5", 0.0},  {"", 0.0},       {".", 0.0},  {"inf", 0.0},
      {"nan", 0.0}, {"0x10", 0.0},         {"1,5", 1.0}, {"1e-400", 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(px_atof(c.text), c.expected) << c.text;
  EXPECT_TRUE(std::isinf(px_atof("1e999")));
  EXPECT_LT(px_atof("-1e999"), 0.0);
}

TEST(LQToolsNumberText, CountedDecimalReaderReadsOnlyItsBytes) {
  // A buffer that goes on past the counted bytes, as an attribute or a piece
  // of character data inside a larger text does.
  const char text[] = " -12.75e2xyz 99";
  struct Case {
    std::size_t length;
    double expected;
  };
  // On " -12.75e2xyz 99": length 3 reads " -1" as -1, length 8 ends on the e, which is dropped for
  // want of digits, giving -12.75, and length 9 adds the 2 for -1275. Bytes past the count never
  // matter.
  const Case cases[] = {
      {0, 0.0}, {2, 0.0}, {3, -1.0}, {5, -12.0}, {7, -12.75}, {8, -12.75}, {9, -1275.0}, {15, -1275.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(px_atof(text, c.length), c.expected) << c.length;
  EXPECT_DOUBLE_EQ(px_atof(nullptr, 4), 0.0);
  const char sevenNulFive[] = {'7', '\0', '5'};
  // The counted text stops at its embedded NUL, so only the 7 is read.
  EXPECT_DOUBLE_EQ(px_atof(zq_utf8string(sevenNulFive, sizeof sevenNulFive)), 7.0);
}

TEST(LQToolsNumberText, DecimalReaderAtTheEdgesOfTheRange) {
  // Subnormal values are kept, not flushed to 0; beyond the range the sign
  // stays with the infinity or the zero.
  EXPECT_DOUBLE_EQ(px_atof("1e-310"), 1e-310);
  EXPECT_DOUBLE_EQ(px_atof("4.9406564584124654e-324"), std::numeric_limits<double>::denorm_min());
  EXPECT_DOUBLE_EQ(px_atof("1.7976931348623157e308"), std::numeric_limits<double>::max());
  EXPECT_TRUE(std::isinf(px_atof("1.7976931348623159e308")));
  // An exponent too long for any integer still ends in infinity or zero.
  EXPECT_TRUE(std::isinf(px_atof("0.0001e99999999999999999999")));
  EXPECT_EQ(px_atof("100000e-99999999999999999999"), 0.0);
  EXPECT_TRUE(std::signbit(px_atof("-1e-400")));
  // The 30 fractional zeros pull e330 back down, giving 1e300.
  EXPECT_DOUBLE_EQ(px_atof("0.000000000000000000000000000001e330"), 1e300);
  // More digits than a double holds: correctly rounded.
  EXPECT_DOUBLE_EQ(px_atof("123456789012345678901234567890"), 1.2345678901234568e29);
}

TEST(LQToolsNumberText, DecimalReaderIgnoresTheProcessLocale) {
  // These locales use a comma as the decimal separator, so a locale-aware reader would stop at the
  // point and return 3.
  const char* chosen = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  if (chosen == nullptr) chosen = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  if (chosen == nullptr) {
    GTEST_SKIP() << "needs the locale fr_FR.UTF-8 or de_DE.UTF-8 (Debian: the package locales, then locale-gen)";
  }
  EXPECT_DOUBLE_EQ(px_atof("3.25"), 3.25);
  // Restores the C numeric locale so later tests are unaffected.
  std::setlocale(LC_NUMERIC, "C");
}

TEST(LQToolsNumberText, IsNumericMeansASignedRunOfDigits) {
  EXPECT_TRUE(is_numeric("0"));
  EXPECT_TRUE(is_numeric("12345"));
  EXPECT_TRUE(is_numeric("-1"));
  EXPECT_TRUE(is_numeric("+7"));
  EXPECT_FALSE(is_numeric(""));
  EXPECT_FALSE(is_numeric("-"));
  EXPECT_FALSE(is_numeric(" 1"));
  EXPECT_FALSE(is_numeric("1.5"));
  EXPECT_FALSE(is_numeric("AZLZ7jajGphFnR5mM7wP5mk"));
  // The embedded NUL makes the text non-numeric, so the whole counted length is checked, not just
  // the part before the NUL.
  EXPECT_FALSE(
      is_numeric(zq_utf8string("12\0"
                               "3",
                               4)));
}

TEST(LQToolsNumberText, NumbersToText) {
  EXPECT_EQ(itos(0), "0");
  EXPECT_EQ(itos(-42), "-42");
  EXPECT_EQ(px_ltoa(1234567890123LL), "1234567890123");
  // The most negative int64_t has no positive counterpart, a case where negating the value first
  // would overflow.
  EXPECT_EQ(px_ltoa(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(px_ltoa(255, 16), "ff");
  EXPECT_EQ(px_ltoa(-5, 2), "-101");
  EXPECT_EQ(px_ltoa(35, 36), "z");
  EXPECT_EQ(px_ltoa(5, 1), "");
  EXPECT_EQ(px_ltoa(5, 37), "");
}

}  // namespace
