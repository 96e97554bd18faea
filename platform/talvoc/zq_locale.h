// zq_locale: a locale named by its text, language, underscore, country
// ("en_US"); "en" alone names a language without a country.
// Loc: the process's default locale text.
#ifndef TALVOC_ZQ_LOCALE_H
#define TALVOC_ZQ_LOCALE_H

#include "talvoc/zq_utf8string.h"

class zq_locale {
 public:
  // Splits the text at its first "_": language before it, country after it.
  explicit zq_locale(const zq_utf8string& name);

  const zq_utf8string& name() const noexcept { return name_; }
  const zq_utf8string& language() const noexcept { return language_; }
  const zq_utf8string& country() const noexcept { return country_; }

  // Well formed: a language of 2 to 8 ASCII letters and a country that is
  // empty or 2 to 3 ASCII letters or digits. Nothing is looked up here.
  bool isWellFormed() const noexcept;

 private:
  zq_utf8string name_;
  zq_utf8string language_;
  zq_utf8string country_;
};

namespace Loc {
// The locale text used where no user locale applies; "en_US" until changed.
// Safe to call from any thread.
zq_utf8string getDefaultLocale();
void setDefaultLocale(const zq_utf8string& name);
}  // namespace Loc

#endif  // TALVOC_ZQ_LOCALE_H
