/*
 * Converts UTF-16 to UTF-8 in four steps: check the input, size the result exactly, write into it,
 * then replace text_. A rejected input therefore leaves the string unchanged.
 */
#include "quastelw/ansistring.h"

#include <string>

#include "quastelw/swcharstring.h"
#include "talvoc/utf_codec.h"

namespace QUASTEL_NS {

bool SAnsiString::copyFrom(const char16_t* wide) {
  if (!wide) {
    text_.clear();
    return true;
  }
  // The length counts units up to the first NUL, which is left out.
  return assignWide(wide, std::char_traits<char16_t>::length(wide));
}

bool SAnsiString::copyFrom(const SWCharString& wide) { return assignWide(wide.c_str(), wide.length()); }

bool SAnsiString::assignWide(const char16_t* wide, std::size_t n) {
  if (!zq_utf::isWellFormedUtf16(wide, n)) return false;
  std::string converted(zq_utf::utf8Length(wide, n), '\0');
  zq_utf::writeUtf8(wide, n, &converted[0]);
  text_ = std::move(converted);
  return true;
}

}  // namespace QUASTEL_NS
