#include "lqtools/number_text.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <string>
#include <system_error>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads [blanks][sign]digits, saturating at the limits of T.
template <typename T>
T readInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulate towards the sign's own limit, which covers the most negative
  // value without overflow.
  T value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    const T digit = static_cast<T>(text[i] - '0');
    if (negative) {
      if (value < (std::numeric_limits<T>::min() + digit) / 10) return std::numeric_limits<T>::min();
      value = static_cast<T>(value * 10 - digit);
    } else {
      if (value > (std::numeric_limits<T>::max() - digit) / 10) return std::numeric_limits<T>::max();
      value = static_cast<T>(value * 10 + digit);
    }
  }
  return value;
}

std::size_t skipDigits(const std::string& text, std::size_t i) {
  while (i < text.size() && isDigit(text[i])) ++i;
  return i;
}

const char* skipDigits(const char* p, const char* end) {
  while (p < end && isDigit(*p)) ++p;
  return p;
}

// What a decimal number outside double's range reads as: infinity when it is
// too large, 0 when too small. `mantissa` to `integerEnd` are the integer
// digits, `mantissaEnd` ends the fraction, the exponent (if any) runs to
// `numberEnd`. Only called for numbers from_chars found out of range, whose
// decimal exponent is far from 0 either way: its sign decides.
double beyondDoubleRange(const char* mantissa, const char* integerEnd, const char* mantissaEnd,
                         const char* numberEnd) {
  // The decimal exponent of the leading non-zero digit, before the written
  // exponent: integer digits count up from it, fraction digits down.
  int64_t leadingExponent = 0;
  const char* firstNonZero = mantissa;
  while (firstNonZero < integerEnd && *firstNonZero == '0') ++firstNonZero;
  if (firstNonZero < integerEnd) {
    leadingExponent = static_cast<int64_t>(integerEnd - firstNonZero) - 1;
  } else {
    const char* fraction = integerEnd < mantissaEnd ? integerEnd + 1 : mantissaEnd;  // past the '.'
    const char* p = fraction;
    while (p < mantissaEnd && *p == '0') ++p;
    leadingExponent = -static_cast<int64_t>(p - fraction) - 1;
  }
  // The written exponent, held within a bound far beyond double's range so
  // that neither sum below can overflow.
  constexpr int64_t kExponentBound = int64_t{1} << 40;
  int64_t exponent = 0;
  if (mantissaEnd < numberEnd) {
    const char* p = mantissaEnd + 1;  // past the 'e'
    bool negativeExponent = false;
    if (*p == '+' || *p == '-') negativeExponent = *p++ == '-';
    for (; p < numberEnd && exponent < kExponentBound; ++p) exponent = exponent * 10 + (*p - '0');
    if (negativeExponent) exponent = -exponent;
  }
  return leadingExponent + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

int px_atoi(const zq_utf8string& text) { return readInteger<int>(text.str()); }

int32_t px_atol(const zq_utf8string& text) { return readInteger<int32_t>(text.str()); }

double px_atof(const zq_utf8string& text) { return px_atof(text.data(), text.length()); }

double px_atof(const char* text, std::size_t length) noexcept {
  if (text == nullptr) return 0.0;
  const char* const end = text + length;
  const char* p = text;
  while (p < end && isSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // The number's extent: digits [. digits] [e [sign] digits], with at least
  // one digit before the exponent. Scanning it here (rather than leaving it
  // to the converter) is what keeps "inf", "nan" and hexadecimal out.
  const char* const mantissa = p;
  const char* const integerEnd = skipDigits(mantissa, end);
  const char* mantissaEnd = integerEnd;
  bool anyDigit = integerEnd > mantissa;
  if (mantissaEnd < end && *mantissaEnd == '.') {
    const char* const fractionEnd = skipDigits(mantissaEnd + 1, end);
    anyDigit = anyDigit || fractionEnd > mantissaEnd + 1;
    mantissaEnd = fractionEnd;
  }
  if (!anyDigit) return 0.0;
  const char* numberEnd = mantissaEnd;
  if (numberEnd < end && (*numberEnd == 'e' || *numberEnd == 'E')) {
    const char* e = numberEnd + 1;
    if (e < end && (*e == '+' || *e == '-')) ++e;
    const char* const exponentEnd = skipDigits(e, end);
    if (exponentEnd > e) numberEnd = exponentEnd;
  }
  // from_chars reads this unsigned decimal form exactly as strtod does in
  // the "C" locale (correctly rounded, subnormals included), without
  // copying or allocating, and never looks at the process's locale.
  double magnitude = 0.0;
  const std::from_chars_result read =
      std::from_chars(mantissa, numberEnd, magnitude, std::chars_format::general);
  if (read.ec == std::errc::result_out_of_range) {
    magnitude = beyondDoubleRange(mantissa, integerEnd, mantissaEnd, numberEnd);
  } else if (read.ec != std::errc()) {
    magnitude = 0.0;  // cannot happen for the extent scanned above
  }
  return negative ? -magnitude : magnitude;
}

bool is_numeric(const zq_utf8string& text) {
  const std::string& s = text.str();
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  return i < s.size() && skipDigits(s, i) == s.size();
}

zq_utf8string itos(int value) { return zq_utf8string(std::to_string(value)); }

zq_utf8string px_ltoa(int64_t value, int radix) {
  if (radix < 2 || radix > 36) return zq_utf8string();
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Work on the magnitude as unsigned, which also holds the most negative value.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string reversed;
  do {
    reversed += kDigits[magnitude % static_cast<uint64_t>(radix)];
    magnitude /= static_cast<uint64_t>(radix);
  } while (magnitude != 0);
  if (value < 0) reversed += '-';
  return zq_utf8string(std::string(reversed.rbegin(), reversed.rend()));
}
