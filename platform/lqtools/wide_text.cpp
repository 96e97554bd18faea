/*
 * Converts wide text by delegating to SWCharString::toUTF8String.
 */
#include "lqtools/wide_text.h"

namespace PX_QUASTEL_HELPER {

zq_utf8string sstring_to_px_string(const QUASTEL_NS::SWCharString& text) { return text.toUTF8String(); }

}  // namespace PX_QUASTEL_HELPER
