// Numbers to and from UTF-8 text.
//
// Readers take the longest number at the start of the text: leading ASCII
// white space is skipped, an optional sign is read, and reading stops at the
// first character that cannot continue the number. Text with no number gives
// 0. They never depend on the process's locale: the decimal point is '.'.
#ifndef LQTOOLS_NUMBER_TEXT_H
#define LQTOOLS_NUMBER_TEXT_H

#include <cstddef>
#include <cstdint>

#include "talvoc/zq_utf8string.h"

// Decimal integer; a value beyond the type's range gives its nearest limit.
int px_atoi(const zq_utf8string& text);
int32_t px_atol(const zq_utf8string& text);

// Decimal number with an optional fraction and exponent ("-1.5e3"); "inf",
// "nan" and hexadecimal forms are not numbers. A value too large gives
// +/-infinity, one too small 0. The counted form reads `length` bytes from
// `text` (which need not be NUL-terminated; null reads as no text); neither
// form copies the text or allocates.
double px_atof(const zq_utf8string& text);
double px_atof(const char* text, std::size_t length) noexcept;

// True when the whole text is an optional sign and one or more ASCII digits
// (no blanks, no fraction): the form of a repository id.
bool is_numeric(const zq_utf8string& text);

// Decimal text of a number.
zq_utf8string itos(int value);
// Text of a number in `radix` (2 to 36, lower-case digits, '-' before a
// negative value); an unsupported radix gives an empty text.
zq_utf8string px_ltoa(int64_t value, int radix = 10);

#endif  // LQTOOLS_NUMBER_TEXT_H
