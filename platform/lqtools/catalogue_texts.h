// The texts of the catalogue "toolsmsg", as data. Internal to the tool
// library: callers use get_msg_locale.
#ifndef LQTOOLS_CATALOGUE_TEXTS_H
#define LQTOOLS_CATALOGUE_TEXTS_H

#include <cstddef>

namespace lqtools {

struct CatalogueText {
  int number;
  const char* language;  // lower-case language code: "en", "fr"
  const char* text;      // UTF-8; "%1" marks the insert, where there is one
};

extern const CatalogueText kToolsMessages[];
extern const std::size_t kToolsMessageCount;

}  // namespace lqtools

#endif  // LQTOOLS_CATALOGUE_TEXTS_H
