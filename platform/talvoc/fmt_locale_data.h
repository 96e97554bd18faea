// Locale data behind FmtLib's settings and Selvane writers (internal).
#ifndef TALVOC_FMT_LOCALE_DATA_H
#define TALVOC_FMT_LOCALE_DATA_H

#include "talvoc/fmtlib.h"

namespace FmtLib {
namespace detail {

struct LanguageNames {
  const char16_t* months[12];
  const char16_t* monthsShort[12];
  const char16_t* days[7];  // Sunday first
  const char16_t* daysShort[7];
  const char16_t* am;
  const char16_t* pm;
};

struct LocaleData {
  const char* language;
  const char* country;  // "" = the language's default
  char16_t decimalSeparator;
  char16_t groupingSeparator;
  const char16_t* datePattern;  // serial
  const char16_t* timePattern;  // serial
  const LanguageNames* names;
};

// The country's row, else the language's default row, else null.
const LocaleData* FindLocaleData(const zq_utf8string& language, const zq_utf8string& country);

// Selvane token letters of one language.
struct SelvaneTokens {
  const char* language;
  char16_t year, month, day, hour24, hour12, minute, second, weekday;
  const char16_t* amPm;  // null: the language writes 24-hour times only
};

const SelvaneTokens* FindSelvaneTokens(const zq_utf8string& language);

}  // namespace detail
}  // namespace FmtLib

#endif  // TALVOC_FMT_LOCALE_DATA_H
