/*
 * Parses date and time texts and converts one raw database value (null, integer, real or text)
 * into a fetch-typed Field for the driver cursors. ConvertInto first handles null, then picks a
 * branch by the target CType, and the Kind of the value decides how that branch reads it. When a
 * value does not fit, the branch records a conversion error on the field instead of throwing. The
 * anonymous helpers check only fixed-position layouts, and each one reports success through its
 * return value.
 */
#include "csex/cell.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace csex {
namespace {

using namespace ConnectionServer;

// Reads exactly n decimal digits into out and fails on an empty span or any non-digit. Callers
// pass at most 4 digits, so the sum stays small.
bool Digits(const char* s, std::size_t n, int& out) {
  out = 0;
  if (n == 0) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// Reads only the first 10 characters as YYYY-MM-DD, and any longer text is left to the caller.
// Ranges are checked per field only, so month 2 with day 31 passes.
bool ParseDate(const char* s, std::size_t n, Date& d) {
  int y, m, day;
  if (n < 10 || s[4] != '-' || s[7] != '-' || !Digits(s, 4, y) || !Digits(s + 5, 2, m) || !Digits(s + 8, 2, day))
    return false;
  if (m < 1 || m > 12 || day < 1 || day > 31) return false;
  d.year = static_cast<int16_t>(y);
  d.month = static_cast<uint16_t>(m);
  d.day = static_cast<uint16_t>(day);
  return true;
}

// Reads only the first 8 characters as HH:MM:SS. Second 60 is accepted.
bool ParseTime(const char* s, std::size_t n, Time& t) {
  int h, m, sec;
  if (n < 8 || s[2] != ':' || s[5] != ':' || !Digits(s, 2, h) || !Digits(s + 3, 2, m) || !Digits(s + 6, 2, sec))
    return false;
  if (h > 23 || m > 59 || sec > 60) return false;
  t.hour = static_cast<uint16_t>(h);
  t.minute = static_cast<uint16_t>(m);
  t.second = static_cast<uint16_t>(sec);
  return true;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or with 'T', and ".fraction".
bool ParseTimestamp(const char* s, std::size_t n, Timestamp& ts) {
  // On any failure ts may already hold part of the value, so callers use it only when this returns
  // true.
  Date d;
  if (!ParseDate(s, n, d)) return false;
  ts = Timestamp{};
  ts.year = d.year;
  ts.month = d.month;
  ts.day = d.day;
  // A bare date leaves the time and fraction at zero from the reset above.
  if (n == 10) return true;
  if (s[10] != ' ' && s[10] != 'T') return false;
  Time t;
  // s[10] exists because n > 10 here; ParseTime then needs n >= 19, which makes i = 19 the first
  // index after the seconds.
  if (!ParseTime(s + 11, n - 11, t)) return false;
  ts.hour = t.hour;
  ts.minute = t.minute;
  ts.second = t.second;
  std::size_t i = 19;
  if (i == n) return true;
  if (s[i] != '.') return false;
  uint32_t fraction = 0;
  int digits = 0;
  // Takes one to nine fraction digits, so ".1234567890" fails on the tenth.
  for (++i; i < n; ++i, ++digits) {
    if (s[i] < '0' || s[i] > '9' || digits >= 9) return false;
    fraction = fraction * 10 + static_cast<uint32_t>(s[i] - '0');
  }
  if (digits == 0) return false;
  // Scales the fraction to nine digits, so ".5" gives 5 and then 500000000 after eight
  // multiplications.
  for (; digits < 9; ++digits) fraction *= 10;
  ts.fraction = fraction;
  return true;
}

// std::to_chars with no format writes the shortest text that reads back as the same double.
void DoubleText(double v, std::string& out) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.assign(buffer, r.ptr);
}

// Quotes at most the first 40 characters of the text for error messages.
std::string Shown(const char* text, std::size_t length) {
  return "'" + std::string(text, length < 40 ? length : 40) + "'";
}

}  // namespace

// Only text and length are read for Kind::Text. For the other kinds, text may be null.
void ConvertInto(Field& field, CType type, std::size_t size, Cell::Kind kind, int64_t integer, double real,
                 const char* text, std::size_t length) {
  if (kind == Cell::Kind::Null) {
    field.SetNull(type);
    return;
  }
  switch (type) {
    case CT_LONG: {
      int64_t v = 0;
      if (kind == Cell::Kind::Integer) {
        v = integer;
      } else if (kind == Cell::Kind::Real && std::isfinite(real) && std::trunc(real) == real &&
                 std::fabs(real) < 9.2e18) {
        // The 9.2e18 bound keeps the cast within int64_t, and only whole finite reals get here, so
        // 2.5 becomes "not an integer".
        v = static_cast<int64_t>(real);
      } else if (kind == Cell::Kind::Text) {
        // std::from_chars takes no leading '+' or blanks, and the ptr check rejects trailing
        // characters, so "12x" and " 12" both fail.
        const auto r = std::from_chars(text, text + length, v);
        if (r.ec != std::errc() || r.ptr != text + length || length == 0) {
          field.SetConversionError(type, "not an integer: " + Shown(text, length));
          return;
        }
      } else {
        field.SetConversionError(type, "not an integer");
        return;
      }
      // Every integer kind must fit a 32-bit long, so 3000000000 gives "integer out of range:
      // 3000000000".
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        field.SetConversionError(type, "integer out of range: " + std::to_string(v));
        return;
      }
      field.SetLong(static_cast<int32_t>(v));
      return;
    }
    case CT_DOUBLE: {
      if (kind == Cell::Kind::Integer) {
        field.SetDouble(static_cast<double>(integer));
      } else if (kind == Cell::Kind::Real) {
        field.SetDouble(real);
      } else {
        // Only Kind::Text reaches this branch, because null returned earlier.
        double v = 0;
        const auto r = std::from_chars(text, text + length, v);
        if (r.ec != std::errc() || r.ptr != text + length || length == 0) {
          field.SetConversionError(type, "not a number: " + Shown(text, length));
          return;
        }
        field.SetDouble(v);
      }
      return;
    }
    case CT_DATE:
    case CT_TIME:
    case CT_TIMESTAMP: {
      if (kind != Cell::Kind::Text) {
        field.SetConversionError(type, "not a date or time text");
        return;
      }
      if (type == CT_DATE) {
        Date d;
        // A date column also takes a timestamp text: after YYYY-MM-DD and a space or 'T', the rest
        // is not read.
        if (ParseDate(text, length, d) && (length == 10 || text[10] == ' ' || text[10] == 'T')) {
          field.SetDate(d);
          return;
        }
      } else if (type == CT_TIME) {
        Time t;
        // A time column needs exactly HH:MM:SS, with no fraction or date.
        if (ParseTime(text, length, t) && length == 8) {
          field.SetTime(t);
          return;
        }
      } else {
        Timestamp ts;
        if (ParseTimestamp(text, length, ts)) {
          field.SetTimestamp(ts);
          return;
        }
      }
      field.SetConversionError(type, "not a valid date or time: " + Shown(text, length));
      return;
    }
    default: {
      if (kind == Cell::Kind::Text) {
        // Other types take the text, cut to size when size is non-zero; size 3 turns "abcdef" into
        // "abc".
        field.SetText(text, size != 0 && length > size ? size : length);
      } else {
        // A number for a text column is shown as its decimal text first, then cut the same way, so
        // 12345 with size 3 becomes "123".
        std::string shown;
        if (kind == Cell::Kind::Integer) {
          shown = std::to_string(integer);
        } else {
          DoubleText(real, shown);
        }
        field.SetText(shown.data(), size != 0 && shown.size() > size ? size : shown.size());
      }
      return;
    }
  }
}

}  // namespace csex
