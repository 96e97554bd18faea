// SAnsiString: narrow text in the system code page, which is UTF-8 here.
//
// What callers rely on: copyFrom(wide) reports whether the wide text could be
// represented. Only well-formed UTF-16 can; text with an unpaired surrogate
// makes copyFrom return false and leaves the string as it was.
#ifndef QUASTELW_ANSISTRING_H
#define QUASTELW_ANSISTRING_H

#include <cstddef>
#include <string>
#include <utility>

#include "quastelw/namespace.h"

namespace QUASTEL_NS {

class SWCharString;

class SAnsiString {
 public:
  SAnsiString() = default;
  explicit SAnsiString(const char* text) : text_(text ? text : "") {}

  // Replace the content from wide text read up to its first NUL (null reads
  // as empty). False, content unchanged, when it holds an unpaired surrogate.
  bool copyFrom(const char16_t* wide);
  // Same for every unit of a wide string, NULs included.
  bool copyFrom(const SWCharString& wide);

  const char* c_str() const noexcept { return text_.c_str(); }
  const std::string& str() const noexcept { return text_; }
  std::size_t length() const noexcept { return text_.size(); }  // in bytes
  bool isEmpty() const noexcept { return text_.empty(); }

  friend bool operator==(const SAnsiString& a, const SAnsiString& b) noexcept { return a.text_ == b.text_; }
  friend bool operator!=(const SAnsiString& a, const SAnsiString& b) noexcept { return a.text_ != b.text_; }

 private:
  bool assignWide(const char16_t* wide, std::size_t n);

  std::string text_;
};

}  // namespace QUASTEL_NS

#endif  // QUASTELW_ANSISTRING_H
