// SResString: one of the base library's own texts, looked up by numeric id.
//
// The texts mark their parameters with the marker character given at
// construction followed by a digit ("%1" with the marker '%'); format()
// fills them in. An id the library does not know gives an empty text and
// isFound() false.
#ifndef QUASTELW_RESSTRING_H
#define QUASTELW_RESSTRING_H

#include <cstdint>
#include <initializer_list>

#include "quastelw/namespace.h"
#include "quastelw/swcharstring.h"

namespace QUASTEL_NS {

class SResString {
 public:
  explicit SResString(int32_t id, char16_t marker = u'%');

  bool isFound() const noexcept { return found_; }
  const SWCharString& str() const noexcept { return text_; }
  operator const SWCharString&() const noexcept { return text_; }  // NOLINT: used where a wide text is wanted

  // The text with marker+n replaced by the n-th argument (1-based) and a
  // doubled marker by one marker; other markers are kept.
  SWCharString format(std::initializer_list<SWCharString> args) const;

 private:
  SWCharString text_;
  char16_t marker_;
  bool found_ = false;
};

}  // namespace QUASTEL_NS

#endif  // QUASTELW_RESSTRING_H
