// A measure cell's number is px_atof's value bit for bit, whichever way it is
// converted: plain decimals directly, every other text through px_atof.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "lqtools/number_text.h"
#include "report/parser_support.h"

namespace {

uint64_t Bits(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

void ExpectSameAsPxAtof(const std::string& text) {
  EXPECT_EQ(Bits(px_atof(text.data(), text.size())),
            Bits(report_parsing::CellNumber(text.data(), text.size())))
      << '"' << text << '"';
}

TEST(CellNumberTest, EveryFormReadsAsPxAtofReadsIt) {
  for (const char* text :
       {"0",
        "-0",
        "-0.0",
        "7",
        "007",
        "12.5",
        "-12.5",
        "0.1",
        "0.3",
        "123456789012345",
        "-99999999999999.9",
        "1234567890123456",
        "0.000000000000001",
        "12345.678901234567",
        "12.",
        ".5",
        "-",
        "",
        "+5",
        " 5",
        "5 ",
        "1e3",
        "-1.5E-3",
        "1.2.3",
        "12a",
        "abc",
        "#EMPTY",
        "inf",
        "nan",
        "0x10",
        "9007199254740993",
        "179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000"
        "000000000000000000"}) {
    ExpectSameAsPxAtof(text);
  }
  EXPECT_EQ(0.0, report_parsing::CellNumber(nullptr, 3));
  EXPECT_TRUE(std::signbit(report_parsing::CellNumber("-0", 2)));
}

// Random plain decimals of every length and point position, where a
// conversion that rounds twice would differ in the last bit.
TEST(CellNumberTest, RandomDecimalsAreBitForBitPxAtofs) {
  std::mt19937_64 random(20261214);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string text = random() % 4 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    const int point = static_cast<int>(random() % (static_cast<uint64_t>(digits) + 1));
    if (point > 0 && point < digits) text.insert(text.size() - static_cast<std::size_t>(point), ".");
    ExpectSameAsPxAtof(text);
    if (HasFailure()) break;
  }
}

}  // namespace
