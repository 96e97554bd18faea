// The view read sends a report's own definition back to the server as the
// report specification, with every measure cell given the fixed number
// format, so that numbers come back as plain decimals the cube can read.
#ifndef TESSARAN_REPORT_NUMBER_FORMAT_REWRITE_H
#define TESSARAN_REPORT_NUMBER_FORMAT_REWRITE_H

#include "talvoc/zq_utf8string.h"
#include "tessaran/report_parsers.h"

namespace report_request {

// The number format every measure cell of a view specification gets.
constexpr const char* kViewNumberFormat = "T[0]T[ds]T[0]T[0]";

// `documentBlock` (a <DOCUMENT ...>...</DOCUMENT> block cut from an answer)
// with each CONTENT element whose formula names a measure (through the
// parser's `aliases` and `dictionary`) given FORMATNUMBER="T[0]T[ds]T[0]T[0]":
// an existing FORMATNUMBER value is replaced (the new attribute then follows
// two blanks), otherwise the attribute is added at the end of the start tag.
// Every other byte is copied unchanged. A CONTENT element without a closing
// "</CONTENT>" (self-closed, or a cut block) ends the rewrite: the rest of the
// block is copied as it is.
zq_utf8string RewriteNumberFormats(const zq_utf8string& documentBlock, const DocViewparser& dictionary);

}  // namespace report_request

#endif  // TESSARAN_REPORT_NUMBER_FORMAT_REWRITE_H
