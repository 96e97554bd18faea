/*
 * Holds the fixed locale tables behind settings and Selvane writers: per-locale decimal and
 * grouping separators, default serial date and time patterns and a pointer to a shared set of
 * month, day and AM/PM names, plus per-language Selvane token letters. FindLocaleData and
 * FindSelvaneTokens scan these arrays from the top and return pointers to rows with static
 * lifetime, so callers may keep them as long as they like. Settings copy a found row's separators
 * and names into LocaleSymbols, while writers read separators and token letters from the rows
 * directly. Only three name sets exist, and most locale rows point at the English one.
 */
#include "talvoc/fmt_locale_data.h"

#include <cstring>

namespace FmtLib {
namespace detail {
namespace {

// Months run January first and days Sunday first, matching the indexes the date formatter derives
// from the calendar's fields.
const LanguageNames kEnglish = {
    {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September",
     u"October", u"November", u"December"},
    {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
    {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
    {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"},
    u"AM",
    u"PM"};

const LanguageNames kGerman = {
    {u"Januar", u"Februar", u"M\u00e4rz", u"April", u"Mai", u"Juni", u"Juli", u"August", u"September",
     u"Oktober", u"November", u"Dezember"},
    {u"Jan", u"Feb", u"M\u00e4r", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"},
    {u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"},
    {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"},
    u"AM",
    u"PM"};

// French short names keep their trailing period as part of the name, so the formatter emits it
// without any literal in the pattern.
const LanguageNames kFrench = {
    {u"janvier", u"f\u00e9vrier", u"mars", u"avril", u"mai", u"juin", u"juillet", u"ao\u00fbt", u"septembre",
     u"octobre", u"novembre", u"d\u00e9cembre"},
    {u"janv.", u"f\u00e9vr.", u"mars", u"avr.", u"mai", u"juin", u"juil.", u"ao\u00fbt", u"sept.", u"oct.",
     u"nov.", u"d\u00e9c."},
    {u"dimanche", u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi"},
    {u"dim.", u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam."},
    u"AM",
    u"PM"};

// The no-break space, used as the grouping separator by several locales below.
constexpr char16_t kNbsp = u'\u00a0';

// One row per language of the platform's locale list, plus the countries
// whose separators or dates differ from their language's.
const LocaleData kLocales[] = {
    {"en", "", u'.', u',', u"MM/dd/yyyy", u"h:mm:ss a", &kEnglish},
    {"en", "US", u'.', u',', u"MM/dd/yyyy", u"h:mm:ss a", &kEnglish},
    {"en", "GB", u'.', u',', u"dd/MM/yyyy", u"HH:mm:ss", &kEnglish},
    {"en", "AU", u'.', u',', u"d/MM/yyyy", u"h:mm:ss a", &kEnglish},
    {"en", "NZ", u'.', u',', u"d/MM/yyyy", u"h:mm:ss a", &kEnglish},
    {"en", "CA", u'.', u',', u"yyyy-MM-dd", u"h:mm:ss a", &kEnglish},
    {"en", "ZA", u'.', u',', u"yyyy/MM/dd", u"HH:mm:ss", &kEnglish},
    {"de", "", u',', u'.', u"dd.MM.yyyy", u"HH:mm:ss", &kGerman},
    {"de", "CH", u'.', u'\'', u"dd.MM.yyyy", u"HH:mm:ss", &kGerman},
    {"fr", "", u',', kNbsp, u"dd/MM/yyyy", u"HH:mm:ss", &kFrench},
    {"fr", "CA", u',', kNbsp, u"yyyy-MM-dd", u"HH:mm:ss", &kFrench},
    {"fr", "CH", u'.', u'\'', u"dd.MM.yyyy", u"HH:mm:ss", &kFrench},
    {"it", "", u',', u'.', u"dd/MM/yyyy", u"HH:mm:ss", &kEnglish},
    {"it", "CH", u'.', u'\'', u"dd.MM.yyyy", u"HH:mm:ss", &kEnglish},
    {"es", "", u',', u'.', u"dd/MM/yyyy", u"H:mm:ss", &kEnglish},
    {"es", "MX", u'.', u',', u"dd/MM/yyyy", u"H:mm:ss", &kEnglish},
    {"nl", "", u',', u'.', u"dd-MM-yyyy", u"HH:mm:ss", &kEnglish},
    {"pt", "", u',', u'.', u"dd/MM/yyyy", u"HH:mm:ss", &kEnglish},
    {"da", "", u',', u'.', u"dd-MM-yyyy", u"HH:mm:ss", &kEnglish},
    {"nb", "", u',', kNbsp, u"dd.MM.yyyy", u"HH:mm:ss", &kEnglish},
    {"nn", "", u',', kNbsp, u"dd.MM.yyyy", u"HH:mm:ss", &kEnglish},
    {"sv", "", u',', kNbsp, u"yyyy-MM-dd", u"HH:mm:ss", &kEnglish},
    {"fi", "", u',', kNbsp, u"d.M.yyyy", u"H:mm:ss", &kEnglish},
    {"pl", "", u',', kNbsp, u"dd.MM.yyyy", u"HH:mm:ss", &kEnglish},
    {"ru", "", u',', kNbsp, u"dd.MM.yyyy", u"H:mm:ss", &kEnglish},
    {"cs", "", u',', kNbsp, u"dd.MM.yyyy", u"H:mm:ss", &kEnglish},
    {"hu", "", u',', kNbsp, u"yyyy.MM.dd.", u"H:mm:ss", &kEnglish},
    {"th", "", u'.', u',', u"dd/MM/yyyy", u"H:mm:ss", &kEnglish},
    {"ja", "", u'.', u',', u"yyyy/MM/dd", u"H:mm:ss", &kEnglish},
    {"ko", "", u'.', u',', u"yyyy-MM-dd", u"a h:mm:ss", &kEnglish},
    {"zh", "", u'.', u',', u"yyyy-MM-dd", u"H:mm:ss", &kEnglish},
    {"zh", "TW", u'.', u',', u"yyyy/MM/dd", u"H:mm:ss", &kEnglish},
};

// Year and day letters follow the language's words; hour, minute, second,
// month and weekday letters are shared.
const SelvaneTokens kTokens[] = {
    {"en", u'Y', u'M', u'D', u'H', u'h', u'N', u'S', u'W', u"AM/PM"},
    {"de", u'J', u'M', u'T', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"nl", u'J', u'M', u'D', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"fr", u'A', u'M', u'J', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"es", u'A', u'M', u'D', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"it", u'A', u'M', u'G', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"pt", u'A', u'M', u'D', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"da", u'\u00c5', u'M', u'D', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"nb", u'\u00c5', u'M', u'D', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"nn", u'\u00c5', u'M', u'D', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"sv", u'\u00c5', u'M', u'D', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"fi", u'V', u'M', u'P', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"pl", u'R', u'M', u'D', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"cs", u'R', u'M', u'D', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"ru", u'\u0413', u'M', u'\u0414', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"hu", u'Y', u'M', u'D', u'H', u'h', u'N', u'S', u'W', nullptr},
    {"th", u'Y', u'M', u'D', u'H', u'h', u'N', u'S', u'W', u"AM/PM"},
    {"ja", u'Y', u'M', u'D', u'H', u'h', u'N', u'S', u'W', u"\u5348\u524d/\u5348\u5f8c"},
    {"ko", u'Y', u'M', u'D', u'H', u'h', u'N', u'S', u'W', u"\uc624\uc804/\uc624\ud6c4"},
    {"CS", u'Y', u'M', u'D', u'H', u'h', u'N', u'S', u'W', u"\u4e0a\u5348/\u4e0b\u5348"},
};

}  // namespace

// Scans every row of the language: an exact country match returns at once, otherwise the row with
// an empty country is remembered. ("de", "AT") has no row of its own and gets the "de" default,
// ("de", "CH") gets its own row, and a language with no rows gives null.
const LocaleData* FindLocaleData(const zq_utf8string& language, const zq_utf8string& country) {
  const LocaleData* fallback = nullptr;
  for (const LocaleData& row : kLocales) {
    if (language != row.language) continue;
    if (country == row.country) return &row;
    // For an empty country the default row already matched above; this branch serves countries
    // that have no row of their own.
    if (row.country[0] == '\0') fallback = &row;
  }
  // Were several default rows to share a language the last would win; each language in the table
  // has exactly one.
  return fallback;
}

// Only the language counts and the first equal row wins; a null result makes the date writer retry
// with its second language.
const SelvaneTokens* FindSelvaneTokens(const zq_utf8string& language) {
  for (const SelvaneTokens& row : kTokens) {
    if (language == row.language) return &row;
  }
  return nullptr;
}

}  // namespace detail
}  // namespace FmtLib
