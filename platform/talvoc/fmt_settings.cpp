// Locale preferences and settings.
#include "talvoc/fmt_locale_data.h"
#include "talvoc/fmtlib.h"

namespace FmtLib {
namespace {

// Copies the row's static names into ucs2string values held by the symbols.
LocaleSymbols SymbolsOf(const detail::LocaleData& data) {
  LocaleSymbols symbols;
  symbols.decimalSeparator = data.decimalSeparator;
  symbols.groupingSeparator = data.groupingSeparator;
  const detail::LanguageNames& names = *data.names;
  for (std::size_t i = 0; i < 12; ++i) {
    symbols.months[i] = names.months[i];
    symbols.monthsShort[i] = names.monthsShort[i];
  }
  for (std::size_t i = 0; i < 7; ++i) {
    symbols.days[i] = names.days[i];
    symbols.daysShort[i] = names.daysShort[i];
  }
  symbols.am = names.am;
  symbols.pm = names.pm;
  return symbols;
}

}  // namespace

ucs2string Settings::getText(int32_t id) const {
  const auto found = texts_.find(id);
  return found == texts_.end() ? ucs2string() : found->second;
}

int32_t CreatePreferences(const zq_locale& locale, std::unique_ptr<Preferences>& preferences) {
  // Reset first so every failure leaves it null; the failure switch is checked before the locale.
  preferences.reset();
  if (FailureIsOn(FailurePoint::CreatePreferences)) return E_SWITCHED_OFF;
  if (!locale.isWellFormed()) return E_BAD_LOCALE;
  preferences.reset(new Preferences(locale));
  return OK;
}

int32_t CreateSettings(const zq_locale& locale, const Preferences& preferences,
                       std::unique_ptr<Settings>& settings) {
  settings.reset();
  if (FailureIsOn(FailurePoint::CreateSettings)) return E_SWITCHED_OFF;
  if (!locale.isWellFormed()) return E_BAD_LOCALE;
  const detail::LocaleData* data = detail::FindLocaleData(locale.language(), locale.country());
  if (data == nullptr) return E_UNKNOWN_LOCALE;

  // For en-GB the combined text is "dd/MM/yyyy HH:mm:ss"; the number default is the same serial
  // text for every locale, and the locale's separators reach output through the symbols.
  const ucs2string date(data->datePattern);
  const ucs2string time(data->timePattern);
  std::map<int32_t, ucs2string> texts{
      {Settings::DEFAULT_DATE_PATTERN, date},
      {Settings::DEFAULT_TIME_PATTERN, time},
      {Settings::DEFAULT_DATE_TIME_PATTERN, date + ucs2string(u" ") + time},
      {Settings::DEFAULT_NUMBER_PATTERN, ucs2string(u"#,##0.###")},
  };
  // Preference texts overwrite defaults with the same id and add any other id as they are.
  for (const auto& choice : preferences.texts()) texts[choice.first] = choice.second;
  // The settings take the merged map, so later changes to the preferences do not reach them.
  settings.reset(new Settings(std::move(texts), SymbolsOf(*data)));
  return OK;
}

}  // namespace FmtLib
