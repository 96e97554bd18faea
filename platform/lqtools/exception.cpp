/*
 * Builds what() once at construction as "ToolsException <code> at <source>:<line>", adding ":
 * text" only when the text is not empty.
 */
#include "lqtools/exception.h"

#ifdef TESSARAN_LINE32

ToolsException::ToolsException(int code, const SAExceptionThrowSiteInfo& site, const zq_utf8string& text)
    : code_(code), site_(site), text_(text) {
  description_ = "ToolsException " + std::to_string(code_) + " at " + site_.GetSource() + ":" +
                 std::to_string(site_.GetLine());
  if (!text_.empty()) description_ += ": " + text_.str();
}

#endif  // TESSARAN_LINE32
