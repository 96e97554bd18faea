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
    EXPECT_EQ(px_atol(c.text), static_cast<int32_t>(c.expected)) << c.text;
  }
}

TEST(LQToolsNumberText, DecimalReader) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"1.5", 1.5}, {" -2.5e3x", -2500.0}, {".5", 0.5},  {"5.", 5.0},     {"+7", 7.0}, {"1e", 1.0},
      {"1e+", 1.0}, {"2E-2", 0.02},        {"e5", 0.0},  {"", 0.0},       {".", 0.0},  {"inf", 0.0},
      {"nan", 0.0}, {"0x10", 0.0},         {"1,5", 1.0}, {"1e-400", 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(px_atof(c.text), c.expected) << c.text;
  EXPECT_TRUE(std::isinf(px_atof("1e999")));
  EXPECT_LT(px_atof("-1e999"), 0.0);
}

TEST(LQToolsNumberText, DecimalReaderIgnoresTheProcessLocale) {
  const char* chosen = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  if (chosen == nullptr) chosen = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  if (chosen == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_DOUBLE_EQ(px_atof("3.25"), 3.25);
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
  EXPECT_FALSE(
      is_numeric(zq_utf8string("12\0"
                               "3",
                               4)));
}

TEST(LQToolsNumberText, NumbersToText) {
  EXPECT_EQ(itos(0), "0");
  EXPECT_EQ(itos(-42), "-42");
  EXPECT_EQ(px_ltoa(1234567890123LL), "1234567890123");
  EXPECT_EQ(px_ltoa(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(px_ltoa(255, 16), "ff");
  EXPECT_EQ(px_ltoa(-5, 2), "-101");
  EXPECT_EQ(px_ltoa(35, 36), "z");
  EXPECT_EQ(px_ltoa(5, 1), "");
  EXPECT_EQ(px_ltoa(5, 37), "");
}

}  // namespace
