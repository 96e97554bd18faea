// Reading separated fields from a NUL-terminated UTF-8 text.
//
// Fields are separated by kFieldSeparator, a horizontal tab; a line feed or
// the end of the text also ends a field. Each reader returns a pointer to the
// character that ended the field (the separator, the line feed or the
// terminating NUL), so a caller steps over that character when it is not the
// NUL and reads on; a reader never moves past the terminating NUL. A null text
// reads as an empty one.
#ifndef LQTOOLS_FIELDS_H
#define LQTOOLS_FIELDS_H

#include "talvoc/zq_utf8string.h"

constexpr char kFieldSeparator = '\t';

// `field` := the bytes from `text` up to the end of the field.
const unsigned char* ExtractString(const unsigned char* text, zq_utf8string& field);

// `c` := the first byte of the field, or '\0' when the field is empty; the
// rest of the field is passed over, so the caller stays on the field bounds.
const unsigned char* ExtractChar(const unsigned char* text, char& c);

#endif  // LQTOOLS_FIELDS_H
