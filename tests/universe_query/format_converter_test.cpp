// Format descriptors and the serial-to-Selvane conversion of their patterns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessaran/vsk_format_converter.h"

namespace {

// A descriptor with the given kind and pattern fields; `fields` fields in all
// (14 is complete), with text around it that must be ignored.
std::string Descriptor(const std::string& kind, const std::string& f8, const std::string& f9 = "",
                       const std::string& f10 = "", const std::string& f11 = "", int fields = 14,
                       bool closeTag = true) {
  // Slot 0 is the kind and slots 7 to 10 hold the pattern fields; the other slots carry their
  // one-based position as filler. With the default of 14 fields the loop stops before the final
  // "15". A `fields` value above 15 would read past the vector.
  std::vector<std::string> f = {kind, "2", "3", "4", "5", "6", "7", f8, f9, f10, f11, "12", "13", "14", "15"};
  // Text ahead of the descriptor proper, ending in the element that the "no open tag" case lacks;
  // a conversion has to skip this prefix.
  std::string d = "lead~&text_NF~&";
  for (int i = 0; i < fields; ++i) d += f[i] + "~&";
  // The trailing element is the one the "no close tag" case drops by passing false.
  if (closeTag) d += "NF_trailing~&";
  return d;
}

struct Case {
  const char* name;
  std::string descriptor;
  const char* locale;
  bool ok;
  const char* number;  // expected numberFormat (initially "N")
  const char* date;    // expected dateFormat (initially "D")
};

// Failing rows expect both outputs still at "N" and "D". Number parts are joined with ';', and an
// empty middle part keeps its place: "#,##0.00", "" and "0.0" under de_DE give "#.##0,00;;0,0".
// For dates only the first and fourth pattern fields count: "dd.MM.yy" and "HH:mm" become
// "TT.MM.JJ;HH:NN", and the "ignored" fields between them leave no trace.
const Case kCases[] = {
    {"number en", Descriptor("1", "#,##0.00"), "en_US", true, "#,##0.00", "D"},
    {"number de, first;;third", Descriptor("1", "#,##0.00", "", "0.0"), "de_DE", true, "#.##0,00;;0,0", "D"},
    {"number first;second", Descriptor("0", "0", "0.00"), "de_DE", true, "0;0,00", "D"},
    {"number all three", Descriptor("2", "0", "0.0", "0.00"), "en_US", true, "0;0.0;0.00", "D"},
    {"number literal loses its escapes", Descriptor("1", "'USD' 0.00"), "en_US", true, "USD 0.00", "D"},
    {"date en, one part", Descriptor("5", "dd/MM/yyyy"), "en_US", true, "N", "DD/MM/YYYY"},
    {"date de, two parts", Descriptor("5", "dd.MM.yy", "ignored", "ignored", "HH:mm"), "de_DE", true, "N",
     "TT.MM.JJ;HH:NN"},
    {"zh converts as CS with English", Descriptor("5", "yyyy-MM-dd a"), "zh_CN", true, "N",
     "YYYY-MM-DD \u4e0a\u5348/\u4e0b\u5348"},
    {"locale without underscore", Descriptor("5", "dd.MM.yyyy"), "de", true, "N", "TT.MM.JJJJ"},
    {"empty date pattern stays empty", Descriptor("5", ""), "en_US", true, "N", ""},
    {"13 fields", Descriptor("1", "0", "", "", "", 13), "en_US", false, "N", "D"},
    {"no close tag", Descriptor("1", "0", "", "", "", 14, false), "en_US", false, "N", "D"},
    {"no open tag", "NF~&1~&NF_", "en_US", false, "N", "D"},
    {"unbalanced quote", Descriptor("1", "'USD 0.00"), "en_US", false, "N", "D"},
    {"second part fails", Descriptor("1", "0", "'x"), "en_US", false, "N", "D"},
    {"token the locale lacks", Descriptor("5", "h:mm a", "", "", ""), "de_DE", false, "N", "D"},
    {"unknown language", Descriptor("5", "yyyy"), "xx_XX", false, "N", "D"},
};

TEST(VskFormatConverterTest, DescriptorsAndPatterns) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // These starting values are ones no conversion produces, so each row can tell whether an
    // output was written.
    zq_utf8string number = "N", date = "D";
    EXPECT_EQ(vskFormatConverter::convertFormat(c.descriptor, number, date, c.locale), c.ok);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(date, c.date);
  }
}

// On success the output takes the converted pattern, even an empty one. On failure it takes the
// input text unchanged, as "'x" and "qq" show. Under fr_FR the grouping comma becomes a no-break
// space and the decimal point becomes a comma.
TEST(VskFormatConverterTest, SinglePatternsKeepTheirTextOnFailure) {
  zq_utf8string out = "old";
  EXPECT_TRUE(vskFormatConverter::convertNumFormat("#,##0.0", out, "fr_FR"));
  EXPECT_EQ(out, "#\u00a0##0,0");
  EXPECT_TRUE(vskFormatConverter::convertNumFormat("", out, "fr_FR"));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(vskFormatConverter::convertNumFormat("'x", out, "en_US"));
  EXPECT_EQ(out, "'x");
  EXPECT_TRUE(vskFormatConverter::convertDateFormat("EEEE d MMMM yyyy", out, "fr_FR"));
  EXPECT_EQ(out, "WWWW J MMMM AAAA");
  EXPECT_FALSE(vskFormatConverter::convertDateFormat("qq", out, "en_US"));  // no such field
  EXPECT_EQ(out, "qq");
}

TEST(VskFormatConverterTest, DefaultNumberFormatOfALocale) {
  zq_utf8string out = "untouched";
  EXPECT_TRUE(vskFormatConverter::getDefaultNumFormat(out, "en_US"));
  EXPECT_EQ(out, "#,##0.###");
  EXPECT_TRUE(vskFormatConverter::getDefaultNumFormat(out, "de_DE"));
  EXPECT_EQ(out, "#.##0,###");
  out = "untouched";
  EXPECT_FALSE(vskFormatConverter::getDefaultNumFormat(out, "xx_XX"));
  EXPECT_EQ(out, "untouched");
  {
    // Creating preferences fails only while this guard lives, so the block limits the failure to
    // one call; the output must still be untouched afterwards.
    FmtLib::ScopedFailure off(FmtLib::FailurePoint::CreatePreferences);
    EXPECT_FALSE(vskFormatConverter::getDefaultNumFormat(out, "en_US"));
  }
  EXPECT_EQ(out, "untouched");
}

}  // namespace
