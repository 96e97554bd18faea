// Number and date formatters.
#include <cmath>
#include <cstdio>
#include <string>

#include "talvoc/fmtlib.h"

namespace FmtLib {
namespace {

// Widens each ASCII char to one UTF-16 unit; callers pass only digits and a minus sign.
ucs2string Digits(const std::string& ascii) {
  ucs2string out;
  for (char c : ascii) out += static_cast<char16_t>(c);
  return out;
}

// Pads the absolute value with zeros, then prefixes the sign: Padded(-5, 3) gives "-005"; values
// longer than width are never cut.
ucs2string Padded(int64_t value, int width) {
  std::string text = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  if (value < 0) text.insert(0, 1, '-');
  return Digits(text);
}

// The digits of |value| rounded to maxFraction places (as printf rounds the
// binary value), trimmed to minFraction, the integer part padded to
// minInteger and grouped.
ucs2string FormatDigits(double magnitude, const NumberLayout& layout, const LocaleSymbols& symbols,
                        bool& allZero) {
  // The first call only measures; the buffer gets one extra char for snprintf's terminating null,
  // which the resize removes again.
  const int length = std::snprintf(nullptr, 0, "%.*f", layout.maxFraction, magnitude);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(&text[0], text.size(), "%.*f", layout.maxFraction, magnitude);
  text.resize(static_cast<std::size_t>(length));

  const std::size_t point = text.find('.');
  std::string integer = text.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  // Trims trailing zeros beyond minFraction: with "#,##0.###", 1234.5 prints as "1234.500" and the
  // fraction becomes "5".
  while (static_cast<int>(fraction.size()) > layout.minFraction && !fraction.empty() &&
         fraction.back() == '0') {
    fraction.pop_back();
  }
  // Taken from the rounded text, so format drops the sign of values such as -0.0004 at three
  // places.
  allZero = integer.find_first_not_of('0') == std::string::npos &&
            fraction.find_first_not_of('0') == std::string::npos;

  // Strips printf's leading "0" for values below one, then pads back to minInteger: 0.5 gives ".5"
  // for ".##" and "00.5" for "00.0".
  std::size_t firstSignificant = integer.find_first_not_of('0');
  integer = firstSignificant == std::string::npos ? std::string() : integer.substr(firstSignificant);
  if (static_cast<int>(integer.size()) < layout.minInteger) {
    integer.insert(0, static_cast<std::size_t>(layout.minInteger) - integer.size(), '0');
  }
  // Keeps a visible zero when minInteger is 0 and no fraction digit survives, as for 0 under
  // ".##".
  if (integer.empty() && fraction.empty()) integer = "0";

  ucs2string out;
  // A separator follows each digit whose remaining count minus one is a multiple of groupingSize,
  // so "1234567" in groups of three becomes "1,234,567".
  for (std::size_t i = 0; i < integer.size(); ++i) {
    const std::size_t remaining = integer.size() - i;
    out += static_cast<char16_t>(integer[i]);
    if (layout.groupingSize > 0 && remaining > 1 &&
        (remaining - 1) % static_cast<std::size_t>(layout.groupingSize) == 0) {
      out += symbols.groupingSeparator;
    }
  }
  if (!fraction.empty()) {
    out += symbols.decimalSeparator;
    out += Digits(fraction);
  }
  return out;
}

ucs2string FieldText(const PatternElement& element, const zqCalendarTime& time,
                     const LocaleSymbols& symbols) {
  const int width = element.width;
  switch (element.field) {
    case DateField::Year: {
      const int32_t year = time.get(zqCalendarTime::YEAR);
      // Two-letter years keep the last two digits, made non-negative: 2024 gives "24", -1 gives
      // "99".
      if (width == 2) return Padded(((year % 100) + 100) % 100, 2);
      return Padded(year, width);
    }
    case DateField::Month: {
      // Months count from zero, as the +1 shows, and index the name arrays directly; four or more
      // letters give the full name, three the short one.
      const int32_t month = time.get(zqCalendarTime::MONTH);
      if (width >= 4) return symbols.months[static_cast<std::size_t>(month)];
      if (width == 3) return symbols.monthsShort[static_cast<std::size_t>(month)];
      return Padded(month + 1, width);
    }
    case DateField::Day:
      return Padded(time.get(zqCalendarTime::DAY_OF_MONTH), width);
    case DateField::Hour24:
      return Padded(time.get(zqCalendarTime::HOUR_OF_DAY), width);
    case DateField::Hour12: {
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      const int32_t hour = time.get(zqCalendarTime::HOUR_OF_DAY) % 12;
      return Padded(hour == 0 ? 12 : hour, width);
    }
    case DateField::Minute:
      return Padded(time.get(zqCalendarTime::MINUTE), width);
    case DateField::Second:
      return Padded(time.get(zqCalendarTime::SECOND), width);
    case DateField::AmPm:
      return time.get(zqCalendarTime::HOUR_OF_DAY) < 12 ? symbols.am : symbols.pm;
    case DateField::Weekday: {
      // DAY_OF_WEEK is treated as one on Sunday, matching the Sunday-first name arrays.
      const auto day = static_cast<std::size_t>(time.get(zqCalendarTime::DAY_OF_WEEK) - 1);
      return width >= 4 ? symbols.days[day] : symbols.daysShort[day];
    }
  }
  return ucs2string();
}

bool HasPercent(const Pattern& pattern) {
  for (const PatternElement& element : pattern.elements()) {
    if (element.type == PatternElement::Type::Percent) return true;
  }
  return false;
}

}  // namespace

bool NumberFormat::format(double value, ucs2string& out) const {
  if (FailureIsOn(FailurePoint::Format) || !std::isfinite(value)) return false;
  // The value is scaled once however many percent signs appear; the second check catches values
  // that overflow when scaled, such as 1e307.
  if (HasPercent(pattern_)) value *= 100.0;
  if (!std::isfinite(value)) return false;
  ucs2string text;
  bool allZero = true;
  for (const PatternElement& element : pattern_.elements()) {
    switch (element.type) {
      case PatternElement::Type::Literal:
        text += element.literal;
        break;
      case PatternElement::Type::Percent:
        text += u'%';
        break;
      case PatternElement::Type::Number:
        // The digits get the magnitude; the sign is added to the whole text afterwards, so a '-'
        // goes in front of any literal prefix.
        text += FormatDigits(std::fabs(value), element.number, symbols_, allZero);
        break;
      case PatternElement::Type::Field:
        break;  // a number pattern holds none
    }
  }
  // A value that rounds to zero shows no sign.
  if (std::signbit(value) && !allZero) text = ucs2string(u"-") + text;
  out = text;
  return true;
}

// Number and Percent elements produce nothing in a date pattern.
bool DateFormat::format(const zqCalendarTime& time, ucs2string& out) const {
  if (FailureIsOn(FailurePoint::Format)) return false;
  ucs2string text;
  for (const PatternElement& element : pattern_.elements()) {
    if (element.type == PatternElement::Type::Field) {
      text += FieldText(element, time, symbols_);
    } else if (element.type == PatternElement::Type::Literal) {
      text += element.literal;
    }
  }
  out = text;
  return true;
}

std::unique_ptr<NumberFormat> CreateNumberFormat(const Settings& settings, const Pattern& pattern) {
  if (FailureIsOn(FailurePoint::CreateNumberFormat) || pattern.kind() != PatternKind::Number) return nullptr;
  return std::unique_ptr<NumberFormat>(new NumberFormat(settings.symbols(), pattern));
}

std::unique_ptr<DateFormat> CreateDateFormat(const Settings& settings, const Pattern& pattern) {
  if (FailureIsOn(FailurePoint::CreateDateFormat) || pattern.kind() != PatternKind::Date) return nullptr;
  return std::unique_ptr<DateFormat>(new DateFormat(settings.symbols(), pattern));
}

}  // namespace FmtLib
