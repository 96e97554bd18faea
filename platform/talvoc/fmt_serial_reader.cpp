// Reading the serial pattern convention.
#include <cstdint>

#include "talvoc/fmtlib.h"

namespace FmtLib {
namespace {

// ASCII letters only; any other character, accented letters included, is a literal in a date
// pattern.
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
// Only these four form number runs, so '%' and spaces end a run.
bool IsNumberChar(char16_t c) { return c == u'#' || c == u'0' || c == u',' || c == u'.'; }

// Adjacent literal characters, quoted or not, merge into one element, so "dd/MM" parses as field,
// literal "/", field.
void AppendLiteral(std::vector<PatternElement>& elements, char16_t c) {
  if (elements.empty() || elements.back().type != PatternElement::Type::Literal) {
    PatternElement literal;
    literal.type = PatternElement::Type::Literal;
    elements.push_back(literal);
  }
  elements.back().literal += c;
}

// Reads a quoted literal starting at text[i] == '\''; '' is one quote, inside
// or outside quotes. False when the closing quote is missing.
bool ReadQuoted(const ucs2string& text, std::size_t& i, std::vector<PatternElement>& elements) {
  // A doubled quote outside quotes is one literal quote, not an empty quoted section.
  if (i + 1 < text.length() && text[i + 1] == u'\'') {
    AppendLiteral(elements, u'\'');
    i += 2;
    return true;
  }
  // Inside quotes every character is literal and '' gives one quote: "'o''clock'" reads as
  // o'clock.
  for (++i; i < text.length(); ++i) {
    if (text[i] != u'\'') {
      AppendLiteral(elements, text[i]);
    } else if (i + 1 < text.length() && text[i + 1] == u'\'') {
      AppendLiteral(elements, u'\'');
      ++i;
    } else {
      // Leaves i just past the closing quote for the caller's loop.
      ++i;
      return true;
    }
  }
  // On false the elements may hold a partial literal; the caller returns the error and parse
  // discards the whole list.
  return false;
}

// "#,##0.00": '#' before '0' in the integer part, '0' before '#' in the
// fraction, at most one point, at least one digit.
int32_t ReadNumberPart(const ucs2string& run, NumberLayout& layout) {
  const std::size_t point = run.find(u'.');
  if (point != ucs2string::npos && run.find(u'.', point + 1) != ucs2string::npos) return E_BAD_NUMBER_PATTERN;
  const ucs2string integer = run.substr(0, point);
  const ucs2string fraction = point == ucs2string::npos ? ucs2string() : run.substr(point + 1);

  // Trace of "#,##0.00": the integer "#,##0" gives digits 4, zeros 1, sinceComma 3, and the
  // fraction "00" gives 2 and 2, so minInteger 1, grouping 3, minFraction 2, maxFraction 2.
  int digits = 0;
  int zeros = 0;
  int sinceComma = -1;  // digits after the last comma; -1 = no comma yet
  for (std::size_t i = 0; i < integer.length(); ++i) {
    const char16_t c = integer[i];
    // Each comma resets the count, so only the last one sets the grouping: "#,##,##0" groups by
    // three.
    if (c == u',') {
      sinceComma = 0;
      continue;
    }
    // Rejects '#' after any '0', as in "0#".
    if (c == u'#' && zeros > 0) return E_BAD_NUMBER_PATTERN;
    if (c == u'0') ++zeros;
    ++digits;
    if (sinceComma >= 0) ++sinceComma;
  }
  int fractionZeros = 0;
  int fractionDigits = 0;
  for (std::size_t i = 0; i < fraction.length(); ++i) {
    const char16_t c = fraction[i];
    if (c == u',') return E_BAD_NUMBER_PATTERN;
    // Rejects a '0' after a '#' in the fraction, as in ".#0".
    if (c == u'0' && fractionDigits > fractionZeros) return E_BAD_NUMBER_PATTERN;
    if (c == u'0') ++fractionZeros;
    ++fractionDigits;
  }
  if (digits + fractionDigits == 0) return E_BAD_NUMBER_PATTERN;
  layout.minInteger = zeros;
  layout.minFraction = fractionZeros;
  layout.maxFraction = fractionDigits;
  // A trailing comma, as in "#,##0,", leaves sinceComma at 0 and so no grouping.
  layout.groupingSize = sinceComma > 0 ? sinceComma : 0;
  return OK;
}

int32_t ParseNumber(const ucs2string& text, std::vector<PatternElement>& elements) {
  bool haveNumber = false;
  std::size_t i = 0;
  while (i < text.length()) {
    const char16_t c = text[i];
    if (c == u'\'') {
      if (!ReadQuoted(text, i, elements)) return E_UNBALANCED_QUOTE;
    } else if (c == u'%') {
      PatternElement percent;
      percent.type = PatternElement::Type::Percent;
      elements.push_back(percent);
      ++i;
    } else if (IsNumberChar(c)) {
      // The whole run of number characters forms one part; a second run, as in "0 0", fails.
      if (haveNumber) return E_BAD_NUMBER_PATTERN;
      std::size_t end = i;
      while (end < text.length() && IsNumberChar(text[end])) ++end;
      PatternElement number;
      number.type = PatternElement::Type::Number;
      const int32_t code = ReadNumberPart(text.substr(i, end - i), number.number);
      if (code < 0) return code;
      elements.push_back(number);
      haveNumber = true;
      i = end;
    } else {
      AppendLiteral(elements, c);
      ++i;
    }
  }
  // A pattern of literals and percent signs only, such as "%", fails here.
  return haveNumber ? OK : E_BAD_NUMBER_PATTERN;
}

bool FieldOfLetter(char16_t letter, DateField& field) {
  switch (letter) {
    case u'y':
      field = DateField::Year;
      return true;
    case u'M':
      field = DateField::Month;
      return true;
    case u'd':
      field = DateField::Day;
      return true;
    case u'H':
      field = DateField::Hour24;
      return true;
    case u'h':
      field = DateField::Hour12;
      return true;
    case u'm':
      field = DateField::Minute;
      return true;
    case u's':
      field = DateField::Second;
      return true;
    case u'a':
      field = DateField::AmPm;
      return true;
    case u'E':
      field = DateField::Weekday;
      return true;
    default:
      return false;
  }
}

int32_t ParseDate(const ucs2string& text, std::vector<PatternElement>& elements) {
  std::size_t i = 0;
  while (i < text.length()) {
    const char16_t c = text[i];
    if (c == u'\'') {
      if (!ReadQuoted(text, i, elements)) return E_UNBALANCED_QUOTE;
    } else if (IsLetter(c)) {
      // Only repeats of the same letter join a run: "yyyyMM" gives a year of width 4 and a month
      // of width 2.
      std::size_t end = i;
      while (end < text.length() && text[end] == c) ++end;
      PatternElement field;
      field.type = PatternElement::Type::Field;
      field.width = static_cast<int>(end - i);
      // Unmapped ASCII letters fail, so words in a date pattern must be quoted.
      if (!FieldOfLetter(c, field.field)) return E_UNKNOWN_FIELD;
      elements.push_back(field);
      i = end;
    } else {
      AppendLiteral(elements, c);
      ++i;
    }
  }
  // A date pattern without any field is accepted.
  return OK;
}

}  // namespace

int32_t PatternReader::parse(const ucs2string& text, std::unique_ptr<Pattern>& pattern) const {
  // The reader's kind, fixed by its factory, picks the parser; empty text fails before either
  // parser runs.
  pattern.reset();
  if (text.empty()) return E_EMPTY_PATTERN;
  std::vector<PatternElement> elements;
  const int32_t code = kind_ == PatternKind::Number ? ParseNumber(text, elements) : ParseDate(text, elements);
  if (code < 0) return code;
  pattern = std::make_unique<Pattern>(kind_, std::move(elements));
  return OK;
}

std::unique_ptr<PatternReader> CreateSerialStringFormatNumber() {
  if (FailureIsOn(FailurePoint::CreateReader)) return nullptr;
  return std::unique_ptr<PatternReader>(new PatternReader(PatternKind::Number));
}

std::unique_ptr<PatternReader> CreateSerialStringFormatDate() {
  if (FailureIsOn(FailurePoint::CreateReader)) return nullptr;
  return std::unique_ptr<PatternReader>(new PatternReader(PatternKind::Date));
}

}  // namespace FmtLib
