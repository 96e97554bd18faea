/*
 * Looks up numbered texts of the "toolsmsg" catalogue for a locale's language, fills a "%1" insert
 * and joins error prefixes. get_msg_locale reduces the locale with languageOf, then calls findText
 * for that language and, when nothing matches, once more for "en".
 */
#include "lqtools/catalogue.h"

#include <cstring>
#include <string>

#include "lqtools/catalogue_texts.h"

namespace {

constexpr const char* kFallbackLanguage = "en";

// "fr_FR.UTF-8" -> "fr": the part before the first separator, in lower case.
std::string languageOf(const zq_utf8string& locale) {
  std::string language;
  for (const char c : locale.str()) {
    // The first '_', '-', '.' or '@' ends the language, so "fr-CA" and "FR" both give "fr".
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    language += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return language;
}

const char* findText(int number, const std::string& language) {
  for (std::size_t i = 0; i < lqtools::kToolsMessageCount; ++i) {
    const lqtools::CatalogueText& entry = lqtools::kToolsMessages[i];
    if (entry.number == number && language == entry.language) return entry.text;
  }
  return nullptr;
}

}  // namespace

bool get_msg_locale(const zq_utf8string& catalogue, const zq_utf8string& locale, int number,
                    zq_utf8string& text) {
  text.clear();
  if (catalogue != "toolsmsg") return false;
  const char* found = findText(number, languageOf(locale));
  if (found == nullptr) found = findText(number, kFallbackLanguage);
  if (found == nullptr) return false;
  text = found;
  return true;
}

void PXFormatMessage(zq_utf8string& text, const zq_utf8string& argument) {
  static const char kInsert[] = "%1";
  const std::size_t insertLength = std::strlen(kInsert);
  std::string& target = text.str();
  for (std::size_t at = target.find(kInsert); at != std::string::npos;
       at = target.find(kInsert, at + argument.length())) {
    target.replace(at, insertLength, argument.str());
  }
}

void CreateStringError(const zq_utf8string& prefix, const zq_utf8string& message, zq_utf8string& err) {
  err = prefix + message;
}
