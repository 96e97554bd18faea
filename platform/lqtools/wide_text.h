// Converting the base library's wide text (SWCharString, UTF-16) to UTF-8.
#ifndef LQTOOLS_WIDE_TEXT_H
#define LQTOOLS_WIDE_TEXT_H

#include "quastelw/swcharstring.h"
#include "talvoc/zq_utf8string.h"

namespace PX_QUASTEL_HELPER {

// Every code unit, NULs included; an unpaired surrogate becomes U+FFFD.
zq_utf8string sstring_to_px_string(const QUASTEL_NS::SWCharString& text);

}  // namespace PX_QUASTEL_HELPER

#endif  // LQTOOLS_WIDE_TEXT_H
