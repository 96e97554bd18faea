// Locale-neutral text forms of numbers and dates.
#include "com/detail/variant_text.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace com::detail {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Strips spaces and tabs from the ends only; all-blank text becomes empty, which both parsers
// reject.
std::string Trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// strtod in the "C" locale, whatever the process locale is.
double ParseDoubleC(const std::string& text, bool& overflow) {
  // The "C" locale object is created on the first call and kept from then on.
  static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  errno = 0;
  const double value = strtod_l(text.c_str(), nullptr, c_locale);
  // ERANGE with an infinite result is overflow; an underflow such as "1e-400" also sets ERANGE but
  // yields a tiny or zero value and is accepted.
  overflow = errno == ERANGE && std::isinf(value);
  return value;
}

// Days from 1970-01-01 to y-m-d (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years start in March so the leap day ends the year, and each 400-year era has 146097 days. For
  // 1970-01-01: y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 = 719468,
  // which the last line subtracts to give 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  // The inverse of DaysFromCivil: shift to the March-based count, split off eras, then year of
  // era, day of year and month.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Day 0 of the DATE count, 1899-12-30, in days from 1970-01-01.
const std::int64_t kDateEpoch = DaysFromCivil(1899, 12, 30);

unsigned DaysInMonth(std::int64_t y, unsigned m) {
  static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // m must be 1..12; ParseDate checks that before it calls.
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// Reads 1 to `max_digits` digits at text[pos]; advances pos.
bool ReadField(const std::string& text, std::size_t& pos, std::size_t max_digits, unsigned& out) {
  std::size_t n = 0;
  unsigned value = 0;
  // Stops at a non-digit or after max_digits, so "20240" read with 4 digits leaves pos on the last
  // 0.
  while (pos < text.size() && IsDigit(text[pos]) && n < max_digits) {
    value = value * 10 + static_cast<unsigned>(text[pos] - '0');
    ++pos;
    ++n;
  }
  out = value;
  return n > 0;
}

bool Expect(const std::string& text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// "HH:MM[:SS]" at pos; seconds of the day.
bool ReadTime(const std::string& text, std::size_t& pos, unsigned& seconds) {
  unsigned h = 0, mi = 0, s = 0;
  if (!ReadField(text, pos, 2, h) || !Expect(text, pos, ':') || !ReadField(text, pos, 2, mi)) return false;
  // Seconds are optional, but a second colon needs a digit after it. One-digit fields are allowed:
  // "9:05" gives 32700 seconds.
  if (pos < text.size() && text[pos] == ':' && !(++pos, ReadField(text, pos, 2, s))) return false;
  if (h > 23 || mi > 59 || s > 59) return false;
  seconds = h * 3600 + mi * 60 + s;
  return true;
}

}  // namespace

double Number::AsDouble() const {
  switch (kind) {
    case Kind::kSigned:
      return static_cast<double>(signed_value);
    case Kind::kUnsigned:
      return static_cast<double>(unsigned_value);
    case Kind::kReal:
      break;
  }
  return real_value;
}

HRESULT ParseNumber(const std::string& raw, Number& out) {
  const std::string text = Trimmed(raw);
  // [sign] digits [. digits] [(e|E) [sign] digits], at least one mantissa digit.
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  std::size_t mantissa_digits = 0;
  while (pos < text.size() && IsDigit(text[pos])) ++pos, ++mantissa_digits;
  bool integral = true;
  if (pos < text.size() && text[pos] == '.') {
    integral = false;
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return DISP_E_TYPEMISMATCH;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    integral = false;
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    std::size_t exponent_digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) ++pos, ++exponent_digits;
    if (exponent_digits == 0) return DISP_E_TYPEMISMATCH;
  }
  if (pos != text.size()) return DISP_E_TYPEMISMATCH;

  if (integral) {
    // text is non-empty because a mantissa digit was required. from_chars takes no '+', so it is
    // skipped. A '-' text is read as signed, any other as unsigned; "-0" gives Signed(0).
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    if (text[0] == '-') {
      std::int64_t value = 0;
      if (std::from_chars(first, last, value).ec == std::errc()) {
        out = Number::Signed(value);
        return S_OK;
      }
    } else {
      std::uint64_t value = 0;
      if (std::from_chars(first, last, value).ec == std::errc()) {
        out = Number::Unsigned(value);
        return S_OK;
      }
    }
    // Too wide for 64 bits: read it as a double below.
  }
  bool overflow = false;
  // Fractions, exponents and integers beyond 64 bits (18446744073709551616) become a double; only
  // an infinite result is an error.
  const double value = ParseDoubleC(text, overflow);
  if (overflow) return DISP_E_OVERFLOW;
  out = Number::Real(value);
  return S_OK;
}

std::string FormatReal(double value, int significant_digits) {
  char buffer[64];
  // %G picks plain or exponent form and drops trailing zeros: 12.5 gives "12.5", 1e20 gives
  // "1E+20".
  std::snprintf(buffer, sizeof buffer, "%.*G", significant_digits, value);
  // The process locale may use another decimal point; the form is fixed.
  for (char* c = buffer; *c != 0; ++c) {
    if (*c == ',') *c = '.';
  }
  return buffer;
}

bool FormatDate(DATE value, std::string& out) {
  if (!(value >= kMinDate && value < kMaxDateExclusive)) return false;
  // The whole part counts days (negative: before day 0); the fraction, taken
  // without its sign, is the time of day.
  std::int64_t day = static_cast<std::int64_t>(std::trunc(value));
  const double fraction = std::fabs(value - static_cast<double>(day));
  // A fraction that rounds to 86400 seconds rolls into the next day, so 1.9999999 prints as day 2
  // at 00:00:00.
  std::int64_t seconds = std::llround(fraction * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    day += 1;
  }
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(kDateEpoch + day, y, m, d);
  char buffer[48];
  const int h = static_cast<int>(seconds / 3600), mi = static_cast<int>(seconds / 60 % 60),
            s = static_cast<int>(seconds % 60);
  // A time alone on day 0 (0.25 gives "06:00:00"), a date alone at midnight (day 0 gives
  // "1899-12-30"), otherwise both (1.25 gives "1899-12-31 06:00:00").
  if (day == 0 && seconds != 0) {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", h, mi, s);
  } else if (seconds == 0) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(y), m, d);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(y), m, d, h, mi,
                  s);
  }
  out = buffer;
  return true;
}

HRESULT ParseDate(const std::string& raw, DATE& out) {
  const std::string text = Trimmed(raw);
  std::size_t pos = 0;
  std::int64_t day = 0;
  unsigned seconds = 0;
  // A colon at index 2 marks time-only text, which therefore needs a two-digit hour.
  if (text.size() >= 5 && text[2] == ':') {
    if (!ReadTime(text, pos, seconds)) return DISP_E_TYPEMISMATCH;
  } else {
    unsigned y = 0, m = 0, d = 0;
    const std::size_t year_start = pos;
    // The year needs exactly four digits and must be at least 100: "24-01-01" and "0099-01-01"
    // fail.
    if (!ReadField(text, pos, 4, y) || pos - year_start != 4) return DISP_E_TYPEMISMATCH;
    if (!Expect(text, pos, '-') || !ReadField(text, pos, 2, m) || !Expect(text, pos, '-') ||
        !ReadField(text, pos, 2, d)) {
      return DISP_E_TYPEMISMATCH;
    }
    // The month is tested first so DaysInMonth indexes 0..11; 2023-02-29 fails, 2024-02-29 passes.
    if (y < 100 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return DISP_E_TYPEMISMATCH;
    day = DaysFromCivil(y, m, d) - kDateEpoch;
    if (pos < text.size()) {
      if (text[pos] != ' ' && text[pos] != 'T') return DISP_E_TYPEMISMATCH;
      ++pos;
      if (!ReadTime(text, pos, seconds)) return DISP_E_TYPEMISMATCH;
    }
  }
  // Anything after the time, as in "2024-01-01 10:00x", fails.
  if (pos != text.size()) return DISP_E_TYPEMISMATCH;
  const double fraction = seconds / 86400.0;
  // Before day 0 the time of day counts away from zero (-1.25: 1899-12-29 06:00).
  out = day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
  return S_OK;
}

bool BstrToAscii(BSTR text, std::string& out) {
  const UINT length = SysStringLen(text);
  out.clear();
  out.reserve(length);
  for (UINT i = 0; i < length; ++i) {
    // A NUL or any code unit above 0x7F makes the whole text unreadable, so the callers report
    // DISP_E_TYPEMISMATCH.
    if (text[i] == 0 || text[i] > 0x7F) return false;
    out.push_back(static_cast<char>(text[i]));
  }
  return true;
}

BSTR AsciiToBstr(const std::string& text) {
  BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
  if (result == nullptr) return nullptr;
  for (std::size_t i = 0; i < text.size(); ++i) result[i] = static_cast<OLECHAR>(text[i]);
  return result;
}

}  // namespace com::detail
