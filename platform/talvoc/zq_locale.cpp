/*
 * Splits a locale name into language and country and checks only the shape of each part. The
 * process-wide default locale text and its mutex are function-local statics, so both are built on
 * first use. Every read and write of that text holds the mutex, and the getter returns a copy.
 */
#include "talvoc/zq_locale.h"

#include <mutex>

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::mutex& DefaultLocaleMutex() {
  static std::mutex m;
  return m;
}

zq_utf8string& DefaultLocaleText() {
  static zq_utf8string text("en_US");
  return text;
}

}  // namespace

zq_locale::zq_locale(const zq_utf8string& name) : name_(name) {
  // Only the first underscore splits: in "zh_Hant_TW" the country is "Hant_TW", which then fails
  // the length check.
  const std::size_t cut = name.find('_');
  if (cut == zq_utf8string::npos) {
    language_ = name;
  } else {
    language_ = name.substr(0, cut);
    country_ = name.substr(cut + 1);
  }
}

bool zq_locale::isWellFormed() const noexcept {
  if (language_.length() < 2 || language_.length() > 8) return false;
  for (std::size_t i = 0; i < language_.length(); ++i) {
    if (!IsAsciiLetter(language_[i])) return false;
  }
  // With no country, the name must hold no underscore, so "en" is well formed and "en_" is not.
  if (country_.empty()) return name_.find('_') == zq_utf8string::npos;
  if (country_.length() < 2 || country_.length() > 3) return false;
  for (std::size_t i = 0; i < country_.length(); ++i) {
    if (!IsAsciiLetter(country_[i]) && !IsAsciiDigit(country_[i])) return false;
  }
  return true;
}

namespace Loc {

zq_utf8string getDefaultLocale() {
  std::lock_guard<std::mutex> lock(DefaultLocaleMutex());
  return DefaultLocaleText();
}

void setDefaultLocale(const zq_utf8string& name) {
  std::lock_guard<std::mutex> lock(DefaultLocaleMutex());
  DefaultLocaleText() = name;
}

}  // namespace Loc
