/*
 * Looks up one of the library's built-in texts by id, rewriting each '%' to the caller's marker,
 * and format fills its numbered placeholders with arguments. found_ is set only when an entry
 * matches, and an unknown id leaves text_ empty.
 */
#include "quastelw/resstring.h"

#include <iterator>

namespace QUASTEL_NS {
namespace {

struct ResourceText {
  int32_t id;
  const char16_t* text;
};

// The library's own texts. Placeholders are written with '%' and rewritten to
// the caller's marker on lookup.
constexpr ResourceText kTexts[] = {
    {50213, u"An unknown error occurred while reconnecting to the server."},
    {50214, u"The server %1 could not be reached."},
};

}  // namespace

SResString::SResString(int32_t id, char16_t marker) : marker_(marker) {
  for (const ResourceText& entry : kTexts) {
    if (entry.id != id) continue;
    std::u16string text(entry.text);
    for (char16_t& c : text) {
      if (c == u'%') c = marker;
    }
    text_ = SWCharString(std::move(text));
    found_ = true;
    return;
  }
}

SWCharString SResString::format(std::initializer_list<SWCharString> args) const {
  const std::u16string& text = text_.str();
  SWCharString out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A doubled marker yields one marker; a marker and digit 1 to 9 with that many arguments
    // yields the argument; anything else is copied as it stands, so "%2" with one argument, "%0"
    // or a trailing marker stay unchanged.
    if (text[i] == marker_ && i + 1 < text.size()) {
      const char16_t next = text[i + 1];
      if (next == marker_) {
        out += marker_;
        ++i;
        continue;
      }
      if (next >= u'1' && next <= u'9' && static_cast<std::size_t>(next - u'1') < args.size()) {
        out += *std::next(args.begin(), next - u'1');
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace QUASTEL_NS
