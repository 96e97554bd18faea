// Writing the Selvane pattern convention.
#include "talvoc/fmt_locale_data.h"
#include "talvoc/fmtlib.h"

namespace FmtLib {

// Resolved once by the factory and shared read-only by the writer; its default separators are the
// neutral ones a neutralSeparators writer uses.
struct PatternWriter::Target {
  const detail::SelvaneTokens* tokens = nullptr;  // dates; null when neither language is known
  bool haveSeparators = false;                    // numbers
  char16_t decimal = u'.';
  char16_t grouping = u',';
};

namespace {

// Every character, letters included, gets its own backslash: a literal "/" is written as "\/".
void AppendEscaped(ucs2string& out, const ucs2string& literal) {
  for (std::size_t i = 0; i < literal.length(); ++i) {
    out += u'\\';
    out += literal[i];
  }
}

// The integer digits as few as show the grouping: "#,##0" for one zero and
// groups of three, "0,000" for four zeros.
bool AppendNumber(ucs2string& out, const NumberLayout& layout, const PatternWriter::Target& target) {
  // A pattern such as "0" needs no separator and so can be written even when no locale row was
  // found.
  const bool needsSeparators = layout.groupingSize > 0 || layout.maxFraction > 0;
  if (needsSeparators && !target.haveSeparators) return false;
  // Grouping needs at least groupingSize + 1 integer places to show a separator: minInteger 1 with
  // groups of three gives four places, '#', '#', '#', '0', with a separator after the first.
  int integerDigits = layout.minInteger;
  if (layout.groupingSize > 0 && integerDigits < layout.groupingSize + 1)
    integerDigits = layout.groupingSize + 1;
  if (integerDigits == 0) out += u'#';  // ".00" and "#.00" mean the same
  for (int position = integerDigits; position >= 1; --position) {
    out += position <= layout.minInteger ? u'0' : u'#';
    if (layout.groupingSize > 0 && position > 1 && (position - 1) % layout.groupingSize == 0)
      out += target.grouping;
  }
  // Zeros for required fraction places come first, then '#' for optional ones: minFraction 1 and
  // maxFraction 3 give ".0##" with the locale's point.
  if (layout.maxFraction > 0) {
    out += target.decimal;
    out.append(static_cast<std::size_t>(layout.minFraction), u'0');
    out.append(static_cast<std::size_t>(layout.maxFraction - layout.minFraction), u'#');
  }
  return true;
}

bool AppendField(ucs2string& out, DateField field, int width, const detail::SelvaneTokens& tokens) {
  // Widths outside a field's range are pulled to its nearest end, so "MMMMM" writes four month
  // letters and "E" writes three weekday letters.
  const auto clamp = [width](int low, int high) {
    return static_cast<std::size_t>(width < low ? low : (width > high ? high : width));
  };
  switch (field) {
    case DateField::Year:
      // Only a two-letter year stays two letters; any other width writes four.
      out.append(width == 2 ? 2 : 4, tokens.year);
      return true;
    case DateField::Month:
      out.append(clamp(1, 4), tokens.month);
      return true;
    case DateField::Day:
      out.append(clamp(1, 2), tokens.day);
      return true;
    case DateField::Hour24:
      out.append(clamp(1, 2), tokens.hour24);
      return true;
    case DateField::Hour12:
      out.append(clamp(1, 2), tokens.hour12);
      return true;
    case DateField::Minute:
      out.append(clamp(1, 2), tokens.minute);
      return true;
    case DateField::Second:
      out.append(clamp(1, 2), tokens.second);
      return true;
    case DateField::Weekday:
      out.append(clamp(3, 4), tokens.weekday);
      return true;
    case DateField::AmPm:
      if (tokens.amPm == nullptr) return false;
      out += ucs2string(tokens.amPm);
      return true;
  }
  return false;
}

}  // namespace

// Literals come out escaped, numbers and fields in the target's tokens: German "dd.MM.yyyy"
// becomes "TT\.MM\.JJJJ", each '.' escaped as a literal.
bool PatternWriter::write(const Pattern& pattern, ucs2string& text) const {
  if (pattern.kind() != kind_) return false;
  ucs2string out;
  for (const PatternElement& element : pattern.elements()) {
    switch (element.type) {
      case PatternElement::Type::Literal:
        AppendEscaped(out, element.literal);
        break;
      case PatternElement::Type::Percent:
        out += u'%';
        break;
      case PatternElement::Type::Number:
        if (!AppendNumber(out, element.number, *target_)) return false;
        break;
      case PatternElement::Type::Field:
        // A missing token set fails on the first field, but a date pattern of literals only is
        // still written.
        if (target_->tokens == nullptr || !AppendField(out, element.field, element.width, *target_->tokens)) {
          return false;
        }
        break;
    }
  }
  text = out;
  return true;
}

std::unique_ptr<PatternWriter> CreateSelvaneStringFormatNumber(const zq_utf8string& language,
                                                               const zq_utf8string& secondLanguage,
                                                               const zq_utf8string& country,
                                                               bool neutralSeparators) {
  if (FailureIsOn(FailurePoint::CreateWriter)) return nullptr;
  auto target = std::make_shared<PatternWriter::Target>();
  // Neutral separators skip the lookup, so such a writer works for any locale.
  if (neutralSeparators) {
    target->haveSeparators = true;
  } else {
    const detail::LocaleData* data = detail::FindLocaleData(language, country);
    // The second language is looked up with the same country, so ("xx", "fr", "CH") takes the
    // fr-CH separators.
    if (data == nullptr) data = detail::FindLocaleData(secondLanguage, country);
    // With no row found the writer is still created; it fails later, in write, only on patterns
    // that need separators.
    if (data != nullptr) {
      target->haveSeparators = true;
      target->decimal = data->decimalSeparator;
      target->grouping = data->groupingSeparator;
    }
  }
  return std::unique_ptr<PatternWriter>(new PatternWriter(PatternKind::Number, std::move(target)));
}

std::unique_ptr<PatternWriter> CreateSelvaneStringFormatDate(const zq_utf8string& language,
                                                             const zq_utf8string& secondLanguage,
                                                             const zq_utf8string& country) {
  static_cast<void>(country);  // Selvane date tokens depend on the language alone
  if (FailureIsOn(FailurePoint::CreateWriter)) return nullptr;
  auto target = std::make_shared<PatternWriter::Target>();
  target->tokens = detail::FindSelvaneTokens(language);
  // When neither language is found tokens stay null and the writer is still returned.
  if (target->tokens == nullptr) target->tokens = detail::FindSelvaneTokens(secondLanguage);
  return std::unique_ptr<PatternWriter>(new PatternWriter(PatternKind::Date, std::move(target)));
}

}  // namespace FmtLib
