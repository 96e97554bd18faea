// A measure cell's number is px_atof's value bit for bit, whichever way it is
// converted: plain decimals directly, long texts from their leading digits,
// every other text through px_atof.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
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

// A text read as it grows, in pieces, reads at every length as px_atof
// reads that much of it.
void ExpectGrowingReadsAsPxAtof(const std::string& text, std::mt19937_64& random) {
  report_parsing::GrowingTextNumber reader;
  std::size_t length = 0;
  while (true) {
    EXPECT_EQ(Bits(px_atof(text.data(), length)), Bits(reader.read(text.data(), length)))
        << '"' << text.substr(0, length) << "\" (" << length << " bytes)";
    if (length == text.size()) break;
    length = std::min(text.size(), length + 1 + static_cast<std::size_t>(random() % 300));
  }
}

std::string Digits(std::mt19937_64& random, std::size_t count) {
  // Runs of one digit (zeros and nines carry rounding far) and random digits.
  std::string digits;
  while (digits.size() < count) {
    const std::size_t run = 1 + static_cast<std::size_t>(random() % 200);
    const int kind = static_cast<int>(random() % 4);
    for (std::size_t i = 0; i < run && digits.size() < count; ++i) {
      digits += kind == 0 ? '0' : kind == 1 ? '9' : static_cast<char>('0' + random() % 10);
    }
  }
  return digits;
}

TEST(GrowingTextNumberTest, RandomLongTextsReadAsPxAtofAtEveryLength) {
  std::mt19937_64 random(20261214);
  const char* const kEnds[] = {"", " ", "x", ".", "e", "e+", "-", "1.5"};
  for (int i = 0; i < 1500; ++i) {
    std::string text = random() % 3 == 0 ? " \t" : "";
    if (random() % 2) text += random() % 2 ? "-" : "+";
    text += Digits(random, static_cast<std::size_t>(random() % 1200));
    if (random() % 2) text += "." + Digits(random, static_cast<std::size_t>(random() % 1200));
    if (random() % 2) {
      text += random() % 2 ? "e" : "E";
      if (random() % 2) text += random() % 2 ? "-" : "+";
      text += Digits(random, static_cast<std::size_t>(random() % 5));
    }
    text += kEnds[random() % std::size(kEnds)];
    ExpectGrowingReadsAsPxAtof(text, random);
    if (HasFailure()) break;
  }
}

// Exactly halfway between two subnormals (some 750 significant digits): ties
// to even, and a non-zero digit far beyond the kept ones rounds up.
TEST(GrowingTextNumberTest, HalfwayCasesRoundAsPxAtofRoundsThem) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 200; ++i) {
    const long double halfway =
        std::ldexp(static_cast<long double>(2 * (random() % (uint64_t{1} << 52)) + 1), -1075);
    char exact[1400];
    std::snprintf(exact, sizeof exact, "%.1200Lf", halfway);
    std::string text(exact);
    text.erase(text.find_last_not_of('0') + 1);
    for (const std::string& ending : {std::string(), std::string(300, '0') + "1", std::string(300, '0')}) {
      ExpectGrowingReadsAsPxAtof(text + ending, random);
      ExpectGrowingReadsAsPxAtof("-" + text + ending + "e-1", random);
    }
    if (HasFailure()) break;
  }
}

}  // namespace
