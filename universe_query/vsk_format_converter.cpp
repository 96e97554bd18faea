// Universe display formats: descriptor reading, serial-to-Selvane pattern
// conversion, and the context's default formatters.
#include "tessaran/vsk_format_converter.h"

#include <vector>

#include "lqtools/exception.h"
#include "lqtools/number_text.h"
#include "talvoc/ucs2string.h"
#include "talvoc/zq_calendar_time.h"
#include "talvoc/zq_locale.h"
#include "vskcl/vsk_context.h"

const char16_t* const vskFormatConverter::TOK_SEPARATOR = u"~&";
const char16_t* const vskFormatConverter::TOK_TAG = u"_";
const char16_t* const vskFormatConverter::TOK_NUMBERFORMAT = u"NF";

namespace {

// convertFormat fails unless the descriptor holds at least this many fields, each ended by a
// separator.
constexpr int kFieldCount = 14;
// The inner text starts after the open tag's three characters and the two of
// the separator that follows it.
constexpr std::size_t kInnerOffset = 5;

// Pattern conversion shared by numbers and dates.
bool ConvertPattern(zq_utf8string& io, bool isDate, const char* language, const char* secondLanguage,
                    const char* country) {
  // An empty pattern stays empty and counts as success.
  if (io.empty()) return true;
  try {
    const std::unique_ptr<FmtLib::PatternReader> reader =
        isDate ? FmtLib::CreateSerialStringFormatDate() : FmtLib::CreateSerialStringFormatNumber();
    const std::unique_ptr<FmtLib::PatternWriter> writer =
        isDate ? FmtLib::CreateSelvaneStringFormatDate(language, secondLanguage, country)
               : FmtLib::CreateSelvaneStringFormatNumber(language, secondLanguage, country, false);
    if (!reader || !writer) return false;
    std::unique_ptr<FmtLib::Pattern> pattern;
    // On every failure path io is left untouched, because it is assigned only once writing has
    // succeeded.
    if (reader->parse(ucs2string::fromUtf8(io), pattern) < 0 || !pattern) return false;
    ucs2string written;
    if (!writer->write(*pattern, written)) return false;
    // When the writer produces nothing, io keeps its original serial pattern and the call still
    // succeeds.
    if (written.empty()) return true;
    std::u16string shown;
    shown.reserve(written.size());
    // Drops every backslash from the written pattern, so "a\b" becomes "ab".
    for (const char16_t c : written.str()) {
      if (c != u'\\') shown += c;
    }
    io = ucs2string(std::move(shown)).toUtf8();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

// Examples: "fr_FR" gives fr, fr, FR; "de" gives de, de, de, because with no underscore the whole
// locale is also the country; exactly "zh_CN" gives CS, en, CN. Always returns true.
bool vskFormatConverter::splitLocale(const zq_utf8string& locale, zq_utf8string& language,
                                     zq_utf8string& secondLanguage, zq_utf8string& country) {
  const std::size_t bar = locale.find('_');
  if (bar == zq_utf8string::npos) {
    language = locale;
    country = locale;
  } else {
    language = locale.substr(0, bar);
    country = locale.substr(bar + 1);
  }
  secondLanguage = language;
  if (language == "zh") {
    language = "CS";
    secondLanguage = "en";
  }
  return true;
}

bool vskFormatConverter::convertNumFormat(zq_utf8string& io, const char* language, const char* secondLanguage,
                                          const char* country) {
  return ConvertPattern(io, false, language, secondLanguage, country);
}

bool vskFormatConverter::convertDateFormat(zq_utf8string& io, const char* language, const char* secondLanguage,
                                           const char* country) {
  return ConvertPattern(io, true, language, secondLanguage, country);
}

// The input is copied first, so on failure out still holds the unconverted input.
bool vskFormatConverter::convertNumFormat(const zq_utf8string& in, zq_utf8string& out, const zq_utf8string& locale) {
  out = in;
  zq_utf8string language, secondLanguage, country;
  splitLocale(locale, language, secondLanguage, country);
  return convertNumFormat(out, language.c_str(), secondLanguage.c_str(), country.c_str());
}

bool vskFormatConverter::convertDateFormat(const zq_utf8string& in, zq_utf8string& out,
                                           const zq_utf8string& locale) {
  out = in;
  zq_utf8string language, secondLanguage, country;
  splitLocale(locale, language, secondLanguage, country);
  return convertDateFormat(out, language.c_str(), secondLanguage.c_str(), country.c_str());
}

std::size_t vskFormatConverter::findToken(const std::u16string& text, std::size_t position,
                                          const std::u16string& token) {
  // A start past the end gives npos; a start equal to the length can still match an empty token.
  if (position > text.size()) return std::u16string::npos;
  return text.find(token, position);
}

// Example: for "_NF~&a~&b~&NF_" the open tag is at 0, the inner text starts at 5, the close tag
// "NF_" is found at 11, and out becomes "a~&b~&". Finding the close tag starts from the inner
// text, so a field containing "NF_" ends the inner text early.
bool vskFormatConverter::getStringInToken(const std::u16string& text, std::size_t position,
                                          const std::u16string& keyword, std::u16string& out) {
  const std::u16string open = std::u16string(TOK_TAG) + keyword;
  const std::u16string close = keyword + TOK_TAG;
  const std::size_t tag = findToken(text, position, open);
  if (tag == std::u16string::npos) return false;
  // The fixed offset fits only a two-character keyword and skips the separator after the open tag
  // without checking that it is there.
  const std::size_t inner = tag + kInnerOffset;
  if (inner > text.size()) return false;
  const std::size_t end = findToken(text, inner, close);
  if (end == std::u16string::npos) return false;
  out = text.substr(inner, end - inner);
  return true;
}

// Continuing the example above, a start of 0 yields "a" and moves to 3, then yields "b" and moves
// to 6; text after the last separator is never returned.
bool vskFormatConverter::nextString(std::u16string& out, const std::u16string& text, std::size_t& position) {
  const std::size_t separator = findToken(text, position, TOK_SEPARATOR);
  if (separator == std::u16string::npos) return false;
  out = text.substr(position, separator - position);
  position = separator + std::char_traits<char16_t>::length(TOK_SEPARATOR);
  return true;
}

// Converts one display-format descriptor into either a date pattern or a number pattern, writing
// only the matching output and leaving the other untouched. Each failure returns false before
// anything is written.
bool vskFormatConverter::convertFormat(const zq_utf8string& descriptor, zq_utf8string& numberFormat,
                                       zq_utf8string& dateFormat, const zq_utf8string& locale) {
  zq_utf8string language, secondLanguage, country;
  splitLocale(locale, language, secondLanguage, country);

  std::u16string inner;
  if (!getStringInToken(ucs2string::fromUtf8(descriptor).str(), 0, TOK_NUMBERFORMAT, inner)) return false;
  std::vector<zq_utf8string> fields;
  std::size_t position = 0;
  for (int i = 0; i < kFieldCount; ++i) {
    std::u16string field;
    if (!nextString(field, inner, position)) return false;
    fields.push_back(ucs2string(field).toUtf8());
  }

  // A first field of 5 selects the date path, which uses fields 7 and 10; every other value uses
  // fields 7, 8 and 9 as number patterns.
  if (px_atoi(fields[0]) == 5) {
    zq_utf8string first = fields[7];
    zq_utf8string second = fields[10];
    if (!convertDateFormat(first, language.c_str(), secondLanguage.c_str(), country.c_str())) return false;
    if (!convertDateFormat(second, language.c_str(), secondLanguage.c_str(), country.c_str())) return false;
    // Date result: "A;B", or just "A" when the second pattern converts to empty.
    if (!second.empty()) first += ";" + second;
    dateFormat = first;
    return true;
  }
  zq_utf8string first = fields[7];
  zq_utf8string second = fields[8];
  zq_utf8string third = fields[9];
  for (zq_utf8string* part : {&first, &second, &third}) {
    if (!convertNumFormat(*part, language.c_str(), secondLanguage.c_str(), country.c_str())) return false;
  }
  // Empty middle parts keep their slot: parts A, "", C give "A;;C"; A, B, "" give "A;B"; A, "", ""
  // give just "A".
  if (!second.empty() || !third.empty()) first += ";";
  if (!second.empty()) first += second;
  if (!third.empty()) first += ";" + third;
  numberFormat = first;
  return true;
}

// Fetches the locale's default number pattern and converts it the same way as descriptor patterns;
// out is assigned only on success.
bool vskFormatConverter::getDefaultNumFormat(zq_utf8string& out, const zq_utf8string& locale) {
  zq_utf8string language, secondLanguage, country;
  splitLocale(locale, language, secondLanguage, country);
  try {
    const zq_locale loc(locale);
    std::unique_ptr<FmtLib::Preferences> preferences;
    if (FmtLib::CreatePreferences(loc, preferences) < 0 || !preferences) return false;
    std::unique_ptr<FmtLib::Settings> settings;
    if (FmtLib::CreateSettings(loc, *preferences, settings) < 0 || !settings) return false;
    zq_utf8string pattern = settings->getText(FmtLib::Settings::DEFAULT_NUMBER_PATTERN).toUtf8();
    if (!convertNumFormat(pattern, language.c_str(), secondLanguage.c_str(), country.c_str())) return false;
    out = pattern;
    return true;
  } catch (...) {
    return false;
  }
}

// ---- vskFormatHelper ----------------------------------------------------------

namespace {

[[noreturn]] void Throw(int code, int line) {
  throw ToolsException(code, SAExceptionThrowSiteInfo("vsk_format_converter", line), "");
}

// With no current context the value is empty, which the vskFormatHelper constructor treats as
// failure.
zq_utf8string CurrentValue(const char* key) {
  vskContext* context = vskContext::getCurrent();
  return context ? context->GetProperty(key) : zq_utf8string();
}

std::unique_ptr<FmtLib::DateFormat> MakeDateFormat(const FmtLib::PatternReader& reader,
                                                   const FmtLib::Settings& settings, const zq_utf8string& text,
                                                   int parseLine, int makeLine) {
  std::unique_ptr<FmtLib::Pattern> pattern;
  if (reader.parse(ucs2string::fromUtf8(text), pattern) < 0 || !pattern) Throw(136, parseLine);
  std::unique_ptr<FmtLib::DateFormat> format = FmtLib::CreateDateFormat(settings, *pattern);
  if (!format) Throw(136, makeLine);
  return format;
}

}  // namespace

// Needs a current context holding the user locale and all four default-format properties, all
// non-empty, and builds one number formatter and three date formatters from them. ToolsException
// passes through unchanged, and anything else becomes code 136.
vskFormatHelper::vskFormatHelper() {
  // The members are unique_ptrs: whatever was made before a throw is deleted
  // with the half-built object.
  try {
    const zq_utf8string locale = CurrentValue(g_CurrentUserLocale);
    const zq_utf8string numberText = CurrentValue(g_CurrentDefaultNumberFormat);
    const zq_utf8string dateTimeText = CurrentValue(g_CurrentDefaultDateTimeFormat);
    const zq_utf8string dateText = CurrentValue(g_CurrentDefaultDateFormat);
    const zq_utf8string timeText = CurrentValue(g_CurrentDefaultTimeFormat);
    if (locale.empty() || numberText.empty() || dateTimeText.empty() || dateText.empty() || timeText.empty())
      Throw(136, 408);

    const zq_locale loc(locale);
    std::unique_ptr<FmtLib::Preferences> preferences;
    if (FmtLib::CreatePreferences(loc, preferences) < 0 || !preferences) Throw(136, 420);
    std::unique_ptr<FmtLib::Settings> settings;
    if (FmtLib::CreateSettings(loc, *preferences, settings) < 0 || !settings) Throw(136, 425);

    const std::unique_ptr<FmtLib::PatternReader> numberReader = FmtLib::CreateSerialStringFormatNumber();
    if (!numberReader) Throw(136, 432);
    std::unique_ptr<FmtLib::Pattern> numberPattern;
    if (numberReader->parse(ucs2string::fromUtf8(numberText), numberPattern) < 0 || !numberPattern)
      Throw(136, 437);
    number = FmtLib::CreateNumberFormat(*settings, *numberPattern);
    if (!number) Throw(136, 442);

    const std::unique_ptr<FmtLib::PatternReader> dateReader = FmtLib::CreateSerialStringFormatDate();
    if (!dateReader) Throw(136, 449);
    // One date reader parses all three date patterns; each pair of numbers names the sites
    // reported for a parse failure and for a creation failure.
    dateTime = MakeDateFormat(*dateReader, *settings, dateTimeText, 456, 461);
    date = MakeDateFormat(*dateReader, *settings, dateText, 468, 473);
    time = MakeDateFormat(*dateReader, *settings, timeText, 480, 485);
  } catch (const ToolsException&) {
    throw;
  } catch (...) {
    Throw(136, 496);
  }
}

// Releases the formatters in this fixed order, before the members' own destruction runs.
vskFormatHelper::~vskFormatHelper() {
  date.reset();
  time.reset();
  dateTime.reset();
  number.reset();
}

// Needs a fully built helper; a formatter failure throws code 146 and leaves out unchanged.
void vskFormatHelper::FormatNum(const double& value, zq_utf8string& out) {
  ucs2string text;
  if (!number->format(value, text)) Throw(146, 511);
  out = text.toUtf8();
}

void vskFormatHelper::FormatDate(const CDateEx& value, zq_utf8string& out) {
  // A month of zero or less is rejected, because the calendar below takes a zero-based month:
  // month 3 is passed as 2.
  if (value.GetMonth() <= 0) Throw(147, 529);
  // Uses a UTC calendar so that no time-zone offset moves the date, and sets the time to midnight,
  // so only the date fields matter.
  zqCalendarTime calendar(zqTimeZone::utc());
  calendar.setDateTime(value.GetYear(), value.GetMonth() - 1, value.GetDay(), 0, 0, 0);
  ucs2string text;
  if (!date->format(calendar, text)) Throw(147, 537);
  out = text.toUtf8();
}

void vskFormatHelper::FormatDateTime(const CDateEx& value, zq_utf8string& out) {
  // Same checks as FormatDate, but the hour, minute and second are kept.
  if (value.GetMonth() <= 0) Throw(147, 554);
  zqCalendarTime calendar(zqTimeZone::utc());
  calendar.setDateTime(value.GetYear(), value.GetMonth() - 1, value.GetDay(), value.GetHour(), value.GetMinute(),
                       value.GetSecond());
  ucs2string text;
  if (!dateTime->format(calendar, text)) Throw(147, 565);
  out = text.toUtf8();
}
