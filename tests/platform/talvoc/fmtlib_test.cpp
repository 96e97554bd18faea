/*
 * Tests FmtLib's pattern pipeline. A serial reader parses pattern text into a Pattern; a Selvane
 * writer turns that Pattern back into locale-specific pattern text, while Settings built from
 * Preferences for a locale let a NumberFormat or DateFormat format values with it. Parse and
 * SettingsFor wrap the two creation steps. Table-driven cases cover conversions, parse errors and
 * number and date output, and the remaining tests cover locale defaults and fallbacks, formatter
 * lifetimes and the ScopedFailure switches that force single steps to fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "talvoc/talvoc.h"

namespace {

// Picks the number or date reader by kind; success gives FmtLib::OK and a pattern, while a
// malformed text gives a negative code and leaves the pattern null.
std::unique_ptr<FmtLib::Pattern> Parse(FmtLib::PatternKind kind, const std::u16string& text, int32_t& code) {
  auto reader = kind == FmtLib::PatternKind::Number ? FmtLib::CreateSerialStringFormatNumber()
                                                    : FmtLib::CreateSerialStringFormatDate();
  std::unique_ptr<FmtLib::Pattern> pattern;
  code = reader->parse(ucs2string(text), pattern);
  return pattern;
}

// Builds Preferences and then Settings for the same locale; a negative code marks the test failed
// but the function carries on, so it returns null settings when either step failed.
std::unique_ptr<FmtLib::Settings> SettingsFor(const char* locale) {
  std::unique_ptr<FmtLib::Preferences> preferences;
  EXPECT_GE(FmtLib::CreatePreferences(zq_locale(locale), preferences), 0) << locale;
  std::unique_ptr<FmtLib::Settings> settings;
  if (preferences) {
    EXPECT_GE(FmtLib::CreateSettings(zq_locale(locale), *preferences, settings), 0) << locale;
  }
  return settings;
}

using Kind = FmtLib::PatternKind;

// One serial-to-Selvane conversion: language and secondLanguage go to the writer, written is the
// return expected from write, and selvane is the text it should leave.
struct ConversionCase {
  const char* name;
  Kind kind;
  std::u16string serial;
  const char* language;
  const char* secondLanguage;
  const char* country;
  bool written;
  std::u16string selvane;
};

// Examples: German swaps the separators, so #,##0.00 becomes #.##0,00; Swiss German groups with an
// apostrophe; literals come out as one backslash-escaped character each; date letters follow the
// language, as German TT and JJ for day and year. An unknown language converts only patterns that
// need no language symbol, such as 0 or a quoted literal, unless a known second language stands in
// for it.
const ConversionCase kConversions[] = {
    {"en number", Kind::Number, u"#,##0.00", "en", "en", "US", true, u"#,##0.00"},
    {"de number separators", Kind::Number, u"#,##0.00", "de", "de", "DE", true, u"#.##0,00"},
    {"de_CH grouping", Kind::Number, u"#,##0.0#", "de", "de", "CH", true, u"#'##0.0#"},
    {"fr no-break space", Kind::Number, u"#,##0", "fr", "fr", "FR", true, u"#\u00a0##0"},
    {"literals escaped", Kind::Number, u"'USD' 0.00", "en", "en", "US", true, u"\\U\\S\\D\\ 0.00"},
    {"percent", Kind::Number, u"0%", "en", "en", "US", true, u"0%"},
    {"zero padding kept", Kind::Number, u"0,000", "en", "en", "US", true, u"0,000"},
    {"integer digit kept", Kind::Number, u".00", "en", "en", "US", true, u"#.00"},
    {"unknown language no separators", Kind::Number, u"0.0", "xx", "xx", "XX", false, u""},
    {"unknown language digits only", Kind::Number, u"0", "xx", "xx", "XX", true, u"0"},
    {"second language stands in", Kind::Number, u"#,##0.0", "xx", "de", "DE", true, u"#.##0,0"},
    {"en date", Kind::Date, u"dd/MM/yyyy", "en", "en", "US", true, u"DD\\/MM\\/YYYY"},
    {"de date", Kind::Date, u"dd.MM.yy", "de", "de", "DE", true, u"TT\\.MM\\.JJ"},
    {"fr date names", Kind::Date, u"EEEE d MMMM yyyy", "fr", "fr", "FR", true, u"WWWW\\ J\\ MMMM\\ AAAA"},
    {"quoted quote", Kind::Date, u"'o''clock' H", "en", "en", "US", true, u"\\o\\'\\c\\l\\o\\c\\k\\ H"},
    {"12-hour time en", Kind::Date, u"h:mm a", "en", "en", "US", true, u"h\\:NN\\ AM/PM"},
    {"no AM/PM in German", Kind::Date, u"h:mm a", "de", "de", "DE", false, u""},
    {"CS with English second", Kind::Date, u"HH:mm a", "CS", "en", "CN", true,
     u"HH\\:NN\\ \u4e0a\u5348/\u4e0b\u5348"},
    {"unknown language", Kind::Date, u"yyyy", "xx", "xx", "XX", false, u""},
    {"literal only, unknown language", Kind::Date, u"'Q'", "xx", "xx", "XX", true, u"\\Q"},
};

TEST(FmtLibTest, ConvertsSerialPatternsToSelvane) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(c.name);
    int32_t code = 0;
    auto pattern = Parse(c.kind, c.serial, code);
    ASSERT_EQ(code, FmtLib::OK);
    ASSERT_TRUE(pattern);
    auto writer =
        c.kind == Kind::Number
            ? FmtLib::CreateSelvaneStringFormatNumber(c.language, c.secondLanguage, c.country, false)
            : FmtLib::CreateSelvaneStringFormatDate(c.language, c.secondLanguage, c.country);
    ASSERT_TRUE(writer);
    // text starts as "untouched" so a failed write can be seen to leave it unchanged.
    ucs2string text(u"untouched");
    EXPECT_EQ(writer->write(*pattern, text), c.written);
    EXPECT_EQ(text.str(), c.written ? c.selvane : u"untouched");
  }
}

TEST(FmtLibTest, NeutralSeparatorsIgnoreTheLocale) {
  int32_t code = 0;
  auto pattern = Parse(Kind::Number, u"#,##0.00", code);
  ASSERT_TRUE(pattern);
  ucs2string text;
  // The last argument true keeps comma grouping and point decimals whatever the language, and lets
  // the unknown language xx write a separator pattern that fails without it.
  EXPECT_TRUE(FmtLib::CreateSelvaneStringFormatNumber("de", "de", "DE", true)->write(*pattern, text));
  EXPECT_EQ(text.str(), u"#,##0.00");
  EXPECT_TRUE(FmtLib::CreateSelvaneStringFormatNumber("xx", "xx", "XX", true)->write(*pattern, text));
}

TEST(FmtLibTest, WriterRefusesAPatternOfTheOtherKind) {
  int32_t code = 0;
  auto date = Parse(Kind::Date, u"yyyy", code);
  ucs2string text;
  EXPECT_FALSE(FmtLib::CreateSelvaneStringFormatNumber("en", "en", "US", false)->write(*date, text));
}

struct ParseFailure {
  const char* name;
  Kind kind;
  std::u16string text;
  int32_t code;
};

// Examples: in a number pattern # may not follow 0 in the integer part and 0 may not follow # in
// the fraction; a second point, or a second digit run after a space, is also rejected.
const ParseFailure kParseFailures[] = {
    {"empty", Kind::Number, u"", FmtLib::E_EMPTY_PATTERN},
    {"unbalanced quote", Kind::Number, u"'abc 0", FmtLib::E_UNBALANCED_QUOTE},
    {"no digit", Kind::Number, u"abc", FmtLib::E_BAD_NUMBER_PATTERN},
    {"hash after zero", Kind::Number, u"0#", FmtLib::E_BAD_NUMBER_PATTERN},
    {"zero after hash in fraction", Kind::Number, u"0.#0", FmtLib::E_BAD_NUMBER_PATTERN},
    {"two points", Kind::Number, u"0.0.0", FmtLib::E_BAD_NUMBER_PATTERN},
    {"two number parts", Kind::Number, u"0 0", FmtLib::E_BAD_NUMBER_PATTERN},
    {"date unbalanced quote", Kind::Date, u"yyyy 'at", FmtLib::E_UNBALANCED_QUOTE},
    {"unknown letter", Kind::Date, u"dd/qq", FmtLib::E_UNKNOWN_FIELD},
};

TEST(FmtLibTest, ReaderReportsMalformedPatternsWithNegativeCodes) {
  for (const ParseFailure& c : kParseFailures) {
    SCOPED_TRACE(c.name);
    int32_t code = 0;
    auto pattern = Parse(c.kind, c.text, code);
    EXPECT_EQ(code, c.code);
    // Each failure leaves the pattern null as well as giving its code.
    EXPECT_FALSE(pattern);
  }
}

struct NumberCase {
  const char* locale;
  std::u16string pattern;
  double value;
  std::u16string text;
};

// Examples: 3.14159 with up to three fraction digits gives 3.142; -0.0001 rounds to 0 and drops
// its sign; 0% multiplies by 100, so 0.256 becomes 25.6 and then 26; 2.25 to one digit is an exact
// tie and goes to the even 2.2; #.## prints 0.5 with no integer digit but prints 0 as "0".
const NumberCase kNumbers[] = {
    {"en_US", u"#,##0.00", 1234567.5, u"1,234,567.50"},
    {"de_DE", u"#,##0.00", 1234567.5, u"1.234.567,50"},
    {"fr_FR", u"#,##0.00", -1234567.5, u"-1\u00a0234\u00a0567,50"},
    {"en_US", u"#,##0.###", 3.14159, u"3.142"},
    {"en_US", u"#,##0.###", 3.1, u"3.1"},
    {"en_US", u"#,##0.###", -0.0001, u"0"},  // rounds to zero: no sign
    {"en_US", u"#.##", 0.5, u".5"},
    {"en_US", u"#.##", 0.0, u"0"},
    {"en_US", u"0000", 42, u"0042"},
    {"en_US", u"0%", 0.256, u"26%"},
    {"en_US", u"'EUR' 0.0", 2.25, u"EUR 2.2"},  // exact tie: to even
    {"en_US", u"#,##0", 1e15, u"1,000,000,000,000,000"},
};

TEST(FmtLibTest, FormatsNumbersWithTheLocaleSymbols) {
  for (const NumberCase& c : kNumbers) {
    // The pattern is converted to UTF-8 only for the trace message.
    SCOPED_TRACE(std::string(c.locale) + " " + ucs2string(c.pattern).toUtf8().str());
    int32_t code = 0;
    auto pattern = Parse(Kind::Number, c.pattern, code);
    ASSERT_TRUE(pattern);
    auto settings = SettingsFor(c.locale);
    ASSERT_TRUE(settings);
    auto format = FmtLib::CreateNumberFormat(*settings, *pattern);
    ASSERT_TRUE(format);
    ucs2string text;
    EXPECT_TRUE(format->format(c.value, text));
    EXPECT_EQ(text.str(), c.text);
  }
}

TEST(FmtLibTest, NumberThatIsNotFiniteIsNotFormatted) {
  int32_t code = 0;
  auto pattern = Parse(Kind::Number, u"0.00", code);
  auto format = FmtLib::CreateNumberFormat(*SettingsFor("en_US"), *pattern);
  // NaN and both infinities are refused, and text keeps what it held before.
  for (double value :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -HUGE_VAL}) {
    ucs2string text(u"untouched");
    EXPECT_FALSE(format->format(value, text));
    EXPECT_EQ(text.str(), u"untouched");
  }
}

struct DateCase {
  const char* locale;
  std::u16string pattern;
  std::u16string text;
};

// 2024-02-29 13:05:09, a Thursday.
const DateCase kDates[] = {
    {"en_US", u"dd/MM/yyyy", u"29/02/2024"},
    {"en_US", u"yy-M-d", u"24-2-29"},
    {"en_US", u"EEEE d MMMM yyyy", u"Thursday 29 February 2024"},
    {"de_DE", u"EEE, d. MMM yyyy", u"Do, 29. Feb 2024"},
    {"fr_FR", u"d MMMM", u"29 f\u00e9vrier"},
    {"en_US", u"h:mm a", u"1:05 PM"},
    {"en_US", u"HH:mm:ss", u"13:05:09"},
    {"en_US", u"'at' HH 'o''clock'", u"at 13 o'clock"},
};

TEST(FmtLibTest, FormatsCalendarFields) {
  zqCalendarTime time(zqTimeZone::utc());
  // Month 1 is February; this one instant feeds every row of kDates.
  time.setDateTime(2024, 1, 29, 13, 5, 9);
  for (const DateCase& c : kDates) {
    SCOPED_TRACE(std::string(c.locale) + " " + ucs2string(c.pattern).toUtf8().str());
    int32_t code = 0;
    auto pattern = Parse(Kind::Date, c.pattern, code);
    ASSERT_TRUE(pattern);
    auto format = FmtLib::CreateDateFormat(*SettingsFor(c.locale), *pattern);
    ASSERT_TRUE(format);
    ucs2string text;
    EXPECT_TRUE(format->format(time, text));
    EXPECT_EQ(text.str(), c.text);
  }
}

TEST(FmtLibTest, MidnightAndNoonInTwelveHourTime) {
  int32_t code = 0;
  auto format = FmtLib::CreateDateFormat(*SettingsFor("en_US"), *Parse(Kind::Date, u"h a", code));
  zqCalendarTime time(zqTimeZone::utc());
  ucs2string text;
  // Hour 0 prints as 12 AM and hour 12 as 12 PM, never as 0.
  time.setDateTime(2024, 0, 1, 0, 0, 0);
  ASSERT_TRUE(format->format(time, text));
  EXPECT_EQ(text.str(), u"12 AM");
  // text is reused, and the expected "12 PM" shows that format replaces its contents instead of
  // appending.
  time.set(zqCalendarTime::HOUR_OF_DAY, 12);
  ASSERT_TRUE(format->format(time, text));
  EXPECT_EQ(text.str(), u"12 PM");
}

TEST(FmtLibTest, SettingsGiveTheLocaleDefaultPatterns) {
  auto us = SettingsFor("en_US");
  ASSERT_TRUE(us);
  EXPECT_EQ(us->getText(FmtLib::Settings::DEFAULT_DATE_PATTERN).str(), u"MM/dd/yyyy");
  EXPECT_EQ(us->getText(FmtLib::Settings::DEFAULT_TIME_PATTERN).str(), u"h:mm:ss a");
  EXPECT_EQ(us->getText(FmtLib::Settings::DEFAULT_DATE_TIME_PATTERN).str(), u"MM/dd/yyyy h:mm:ss a");
  EXPECT_EQ(us->getText(FmtLib::Settings::DEFAULT_NUMBER_PATTERN).str(), u"#,##0.###");
  // An id with no text gives an empty string rather than failing.
  EXPECT_TRUE(us->getText(99).empty());

  auto swiss = SettingsFor("de_CH");
  EXPECT_EQ(swiss->symbols().groupingSeparator, u'\'');
  auto austrian = SettingsFor("de_AT");  // no row of its own: the language's
  EXPECT_EQ(austrian->getText(FmtLib::Settings::DEFAULT_DATE_PATTERN).str(), u"dd.MM.yyyy");
  // months[2] is März, so month names are indexed from 0 like calendar months.
  EXPECT_EQ(austrian->symbols().months[2].str(), u"M\u00e4rz");
}

TEST(FmtLibTest, PreferencesOverrideTheLocaleTexts) {
  std::unique_ptr<FmtLib::Preferences> preferences;
  ASSERT_EQ(FmtLib::CreatePreferences(zq_locale("en_GB"), preferences), FmtLib::OK);
  // The override is set on the preferences before CreateSettings reads them; ids not overridden
  // still come from the locale, as the en_GB date pattern shows.
  preferences->setText(FmtLib::Settings::DEFAULT_NUMBER_PATTERN, ucs2string(u"0.0"));
  std::unique_ptr<FmtLib::Settings> settings;
  ASSERT_EQ(FmtLib::CreateSettings(zq_locale("en_GB"), *preferences, settings), FmtLib::OK);
  EXPECT_EQ(settings->getText(FmtLib::Settings::DEFAULT_NUMBER_PATTERN).str(), u"0.0");
  EXPECT_EQ(settings->getText(FmtLib::Settings::DEFAULT_DATE_PATTERN).str(), u"dd/MM/yyyy");
}

TEST(FmtLibTest, UnknownOrMalformedLocalesFail) {
  std::unique_ptr<FmtLib::Preferences> preferences;
  // An empty locale text fails already in CreatePreferences, while xx_XX passes there and fails
  // only when CreateSettings looks up its data.
  EXPECT_EQ(FmtLib::CreatePreferences(zq_locale(""), preferences), FmtLib::E_BAD_LOCALE);
  EXPECT_FALSE(preferences);
  ASSERT_EQ(FmtLib::CreatePreferences(zq_locale("xx_XX"), preferences), FmtLib::OK);
  std::unique_ptr<FmtLib::Settings> settings;
  EXPECT_EQ(FmtLib::CreateSettings(zq_locale("xx_XX"), *preferences, settings), FmtLib::E_UNKNOWN_LOCALE);
  EXPECT_FALSE(settings);
}

// Every locale text a session can produce has settings whose default
// patterns read, make formatters, and write in the locale's own Selvane form.
TEST(FmtLibTest, EverySessionLocaleHasUsableDefaults) {
  const char* const locales[] = {
      "zh_TW", "da_DA", "de_DE", "es_ES", "fi_FI", "fr_FR", "it_IT", "ja_JP", "ko_KR", "nl_NL", "nb_NO",
      "pl_PL", "pt_BR", "ru_RU", "sv_SE", "th_TH", "zh_CN", "de_CH", "en_GB", "es_MX", "fr_BE", "it_CH",
      "nl_BE", "nn_NO", "pt_PT", "sv_FI", "zh_HK", "de_AT", "en_AU", "fr_CA", "zh_SG", "de_LU", "en_CA",
      "es_GT", "fr_CH", "zh_MO", "en_NZ", "es_CR", "en_JE", "es_PA", "fr_MC", "en_ZA", "es_DO", "en_JM",
      "es_VE", "en",    "es_CO", "en_BZ", "es_PE", "en_TT", "es_AR", "en_ZW", "es_EC", "en_PH", "es_CL",
      "es_UY", "es_PY", "es_BO", "es_SV", "es_HN", "es_NI", "es_PR", "en_US", "cs_CZ", "hu_HU",
  };
  for (const char* name : locales) {
    SCOPED_TRACE(name);
    auto settings = SettingsFor(name);
    ASSERT_TRUE(settings);
    const zq_locale locale(name);
    // The Selvane writer's language for Chinese is "CS" with English behind it.
    const bool chinese = locale.language() == "zh";
    // For zh locales the writer gets CS with en as its second language, matching the CS conversion
    // case; every other locale passes its own language twice.
    const zq_utf8string language = chinese ? zq_utf8string("CS") : locale.language();
    const zq_utf8string second = chinese ? zq_utf8string("en") : locale.language();
    // Text ids 12, 13 and 14 are read as date patterns and 20 as a number pattern; each must
    // parse, make a formatter and convert with the writer for the locale's language.
    for (int32_t id : {12, 13, 14}) {
      int32_t code = 0;
      auto pattern = Parse(Kind::Date, settings->getText(id).str(), code);
      ASSERT_TRUE(pattern) << id;
      EXPECT_TRUE(FmtLib::CreateDateFormat(*settings, *pattern));
      ucs2string text;
      EXPECT_TRUE(
          FmtLib::CreateSelvaneStringFormatDate(language, second, locale.country())->write(*pattern, text))
          << id;
    }
    int32_t code = 0;
    auto number = Parse(Kind::Number, settings->getText(20).str(), code);
    ASSERT_TRUE(number);
    EXPECT_TRUE(FmtLib::CreateNumberFormat(*settings, *number));
    ucs2string text;
    EXPECT_TRUE(FmtLib::CreateSelvaneStringFormatNumber(language, second, locale.country(), false)
                    ->write(*number, text));
  }
}

TEST(FmtLibTest, FormatterOfTheWrongKindIsNotMade) {
  auto settings = SettingsFor("en_US");
  int32_t code = 0;
  EXPECT_FALSE(FmtLib::CreateNumberFormat(*settings, *Parse(Kind::Date, u"yyyy", code)));
  EXPECT_FALSE(FmtLib::CreateDateFormat(*settings, *Parse(Kind::Number, u"0", code)));
}

TEST(FmtLibTest, FormattersOutliveTheirSettingsAndPattern) {
  std::unique_ptr<FmtLib::NumberFormat> format;
  {
    int32_t code = 0;
    auto pattern = Parse(Kind::Number, u"#,##0.0", code);
    // The settings and pattern are destroyed at the end of this block, so the formatter must keep
    // whatever it needs from them.
    format = FmtLib::CreateNumberFormat(*SettingsFor("de_DE"), *pattern);
  }
  ucs2string text;
  ASSERT_TRUE(format->format(1234.5, text));
  EXPECT_EQ(text.str(), u"1.234,5");
}

TEST(FmtLibTest, FailureSwitchesMakeEachStepFail) {
  using FmtLib::FailurePoint;
  int32_t code = 0;
  auto number = Parse(Kind::Number, u"0", code);
  auto date = Parse(Kind::Date, u"yyyy", code);
  auto settings = SettingsFor("en_US");
  zqCalendarTime time(zqTimeZone::utc());
  std::unique_ptr<FmtLib::Preferences> preferences;
  std::unique_ptr<FmtLib::Settings> made;
  ucs2string text;
  {
    // Each ScopedFailure switches one step off for its scope only; the calls after the blocks show
    // the steps work again.
    FmtLib::ScopedFailure off(FailurePoint::CreatePreferences);
    EXPECT_EQ(FmtLib::CreatePreferences(zq_locale("en_US"), preferences), FmtLib::E_SWITCHED_OFF);
  }
  ASSERT_EQ(FmtLib::CreatePreferences(zq_locale("en_US"), preferences), FmtLib::OK);
  {
    FmtLib::ScopedFailure off(FailurePoint::CreateSettings);
    EXPECT_EQ(FmtLib::CreateSettings(zq_locale("en_US"), *preferences, made), FmtLib::E_SWITCHED_OFF);
  }
  {
    FmtLib::ScopedFailure off(FailurePoint::CreateReader);
    EXPECT_FALSE(FmtLib::CreateSerialStringFormatNumber());
    EXPECT_FALSE(FmtLib::CreateSerialStringFormatDate());
  }
  {
    FmtLib::ScopedFailure off(FailurePoint::CreateWriter);
    EXPECT_FALSE(FmtLib::CreateSelvaneStringFormatNumber("en", "en", "US", false));
    EXPECT_FALSE(FmtLib::CreateSelvaneStringFormatDate("en", "en", "US"));
  }
  {
    FmtLib::ScopedFailure off(FailurePoint::CreateNumberFormat);
    EXPECT_FALSE(FmtLib::CreateNumberFormat(*settings, *number));
    // The number-format switch leaves date formats working, so each switch covers one step alone.
    EXPECT_TRUE(FmtLib::CreateDateFormat(*settings, *date));
  }
  {
    FmtLib::ScopedFailure off(FailurePoint::CreateDateFormat);
    EXPECT_FALSE(FmtLib::CreateDateFormat(*settings, *date));
  }
  auto numberFormat = FmtLib::CreateNumberFormat(*settings, *number);
  auto dateFormat = FmtLib::CreateDateFormat(*settings, *date);
  {
    FmtLib::ScopedFailure off(FailurePoint::Format);
    // The Format switch hits both formatter kinds, even though they were built before it was
    // turned on.
    EXPECT_FALSE(numberFormat->format(1.0, text));
    EXPECT_FALSE(dateFormat->format(time, text));
  }
  EXPECT_TRUE(numberFormat->format(1.0, text));
  EXPECT_TRUE(dateFormat->format(time, text));
}

}  // namespace
