#include "lqtools/number_text.h"

#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>

#include "lqtools/process_lifetime.h"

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

// The "C" locale, so that '.' is the decimal point whatever the host set.
class CLocale {
 public:
  CLocale() : locale_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {}
  ~CLocale() {
    if (locale_ != static_cast<locale_t>(0)) freelocale(locale_);
  }
  CLocale(const CLocale&) = delete;
  CLocale& operator=(const CLocale&) = delete;
  locale_t get() const { return locale_; }

 private:
  locale_t locale_;
};

locale_t cLocale() {
  static lqtools::detail::ProcessLifetime<CLocale> instance;
  return instance.get().get();
}

std::size_t skipDigits(const std::string& text, std::size_t i) {
  while (i < text.size() && isDigit(text[i])) ++i;
  return i;
}

}  // namespace

int px_atoi(const zq_utf8string& text) { return readInteger<int>(text.str()); }

int32_t px_atol(const zq_utf8string& text) { return readInteger<int32_t>(text.str()); }

double px_atof(const zq_utf8string& text) {
  const std::string& s = text.str();
  std::size_t begin = 0;
  while (begin < s.size() && isSpace(s[begin])) ++begin;
  // The number's extent: [sign] digits [. digits] [e [sign] digits], with at
  // least one digit before the exponent.
  std::size_t i = begin;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t integerEnd = skipDigits(s, i);
  std::size_t end = integerEnd;
  bool anyDigit = integerEnd > i;
  if (end < s.size() && s[end] == '.') {
    const std::size_t fractionEnd = skipDigits(s, end + 1);
    anyDigit = anyDigit || fractionEnd > end + 1;
    end = fractionEnd;
  }
  if (!anyDigit) return 0.0;
  if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
    std::size_t e = end + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    const std::size_t exponentEnd = skipDigits(s, e);
    if (exponentEnd > e) end = exponentEnd;
  }
  const std::string number = s.substr(begin, end - begin);
  return strtod_l(number.c_str(), nullptr, cLocale());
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
