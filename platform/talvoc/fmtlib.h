// FmtLib: number and date formatting by pattern.
//
// Two pattern conventions:
//  - serial (locale-neutral, how patterns are stored): number patterns of
//    '#', '0', ',' (grouping), '.' (decimal point) and '%', e.g. "#,##0.00";
//    date patterns of letter runs y M d H h m s a E, e.g. "dd/MM/yyyy";
//    literal text in single quotes, '' for a quote; other non-letters stand
//    for themselves.
//  - Selvane (how patterns are shown to users): the tokens of the target
//    language and country (e.g. "TT.MM.JJJJ" in German, "#.##0,00" with German
//    separators), every literal character written with a backslash before it.
// Serial text is read into a Pattern; a Pattern is written as Selvane text or
// turned into a formatter. Settings hold a locale's symbols and default
// patterns. Every object is owned by its creator; formatters keep copies of
// what they need, so settings and patterns may go before them. Objects may be
// used by one thread at a time; different objects on different threads.
#ifndef TALVOC_FMTLIB_H
#define TALVOC_FMTLIB_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "talvoc/ucs2string.h"
#include "talvoc/zq_calendar_time.h"
#include "talvoc/zq_locale.h"

namespace FmtLib {

// Result codes: 0 or more is success, negative is failure.
constexpr int32_t OK = 0;
constexpr int32_t E_BAD_LOCALE = -1;      // locale text not well formed
constexpr int32_t E_UNKNOWN_LOCALE = -2;  // no data for the locale's language
constexpr int32_t E_EMPTY_PATTERN = -3;
constexpr int32_t E_UNBALANCED_QUOTE = -4;
constexpr int32_t E_BAD_NUMBER_PATTERN = -5;  // no digit, misplaced '#'/'0', two points, two number parts
constexpr int32_t E_UNKNOWN_FIELD = -6;       // a letter that names no date field
constexpr int32_t E_SWITCHED_OFF = -100;      // a failure switch is on (tests)

// ---- patterns --------------------------------------------------------------

enum class PatternKind { Number, Date };
enum class DateField { Year, Month, Day, Hour24, Hour12, Minute, Second, AmPm, Weekday };

struct NumberLayout {
  int minInteger = 1;    // '0' digits before the point
  int minFraction = 0;   // '0' digits after the point
  int maxFraction = 0;   // '0' and '#' digits after the point
  int groupingSize = 0;  // digits after the last ','; 0 = no grouping
};

struct PatternElement {
  enum class Type { Literal, Number, Percent, Field };
  Type type = Type::Literal;
  ucs2string literal;                 // Literal
  NumberLayout number;                // Number
  DateField field = DateField::Year;  // Field
  int width = 0;                      // Field: letters in the run
};

// A parsed pattern: for numbers exactly one Number element among literals and
// percent signs (a percent sign scales the value by 100); for dates fields and
// literals.
class Pattern {
 public:
  Pattern(PatternKind kind, std::vector<PatternElement> elements)
      : kind_(kind), elements_(std::move(elements)) {}
  PatternKind kind() const noexcept { return kind_; }
  const std::vector<PatternElement>& elements() const noexcept { return elements_; }

 private:
  PatternKind kind_;
  std::vector<PatternElement> elements_;
};

// Reads serial text. parse: OK with a new pattern, or a negative code and no pattern.
class PatternReader {
 public:
  PatternKind kind() const noexcept { return kind_; }
  int32_t parse(const ucs2string& text, std::unique_ptr<Pattern>& pattern) const;

 private:
  friend std::unique_ptr<PatternReader> CreateSerialStringFormatNumber();
  friend std::unique_ptr<PatternReader> CreateSerialStringFormatDate();
  explicit PatternReader(PatternKind kind) : kind_(kind) {}
  PatternKind kind_;
};

std::unique_ptr<PatternReader> CreateSerialStringFormatNumber();  // null only when switched off
std::unique_ptr<PatternReader> CreateSerialStringFormatDate();

// Writes Selvane text for one language (the second language stands in when
// the first is unknown) and country. write: false, text untouched, when the
// pattern is of the other kind or holds a token the target locale has none
// for (any field or locale separator when neither language is known; the
// AM/PM marker in languages that write 24-hour times).
class PatternWriter {
 public:
  PatternKind kind() const noexcept { return kind_; }
  bool write(const Pattern& pattern, ucs2string& text) const;

  struct Target;  // the locale's tokens and separators, resolved at creation

 private:
  friend std::unique_ptr<PatternWriter> CreateSelvaneStringFormatNumber(const zq_utf8string&,
                                                                        const zq_utf8string&,
                                                                        const zq_utf8string&, bool);
  friend std::unique_ptr<PatternWriter> CreateSelvaneStringFormatDate(const zq_utf8string&,
                                                                      const zq_utf8string&,
                                                                      const zq_utf8string&);
  PatternWriter(PatternKind kind, std::shared_ptr<const Target> target)
      : kind_(kind), target_(std::move(target)) {}
  PatternKind kind_;
  std::shared_ptr<const Target> target_;
};

// neutralSeparators: write ',' and '.' whatever the locale; false writes the
// locale's own grouping and decimal separators.
std::unique_ptr<PatternWriter> CreateSelvaneStringFormatNumber(const zq_utf8string& language,
                                                               const zq_utf8string& secondLanguage,
                                                               const zq_utf8string& country,
                                                               bool neutralSeparators);
std::unique_ptr<PatternWriter> CreateSelvaneStringFormatDate(const zq_utf8string& language,
                                                             const zq_utf8string& secondLanguage,
                                                             const zq_utf8string& country);

// ---- locale preferences and settings ----------------------------------------

// The user's choices for a locale; a text set here wins over the locale's own.
class Preferences {
 public:
  const zq_locale& locale() const noexcept { return locale_; }
  void setText(int32_t id, const ucs2string& text) { texts_[id] = text; }
  const std::map<int32_t, ucs2string>& texts() const noexcept { return texts_; }

 private:
  friend int32_t CreatePreferences(const zq_locale&, std::unique_ptr<Preferences>&);
  explicit Preferences(const zq_locale& locale) : locale_(locale) {}
  zq_locale locale_;
  std::map<int32_t, ucs2string> texts_;
};

// E_BAD_LOCALE for a locale that is not well formed.
int32_t CreatePreferences(const zq_locale& locale, std::unique_ptr<Preferences>& preferences);

struct LocaleSymbols {
  char16_t decimalSeparator = u'.';
  char16_t groupingSeparator = u',';
  std::array<ucs2string, 12> months, monthsShort;  // January first
  std::array<ucs2string, 7> days, daysShort;       // Sunday first
  ucs2string am, pm;
};

// A locale's texts by id (serial patterns) and its symbols. Every language of
// the platform's locale list has data; an unlisted country takes its
// language's. Month and day names exist in English, German and French; other
// languages show English names.
class Settings {
 public:
  static constexpr int32_t DEFAULT_DATE_PATTERN = 12;
  static constexpr int32_t DEFAULT_TIME_PATTERN = 13;
  static constexpr int32_t DEFAULT_DATE_TIME_PATTERN = 14;
  static constexpr int32_t DEFAULT_NUMBER_PATTERN = 20;

  // The text with that id; empty for an id without text.
  ucs2string getText(int32_t id) const;
  const LocaleSymbols& symbols() const noexcept { return symbols_; }

 private:
  friend int32_t CreateSettings(const zq_locale&, const Preferences&, std::unique_ptr<Settings>&);
  Settings(std::map<int32_t, ucs2string> texts, LocaleSymbols symbols)
      : texts_(std::move(texts)), symbols_(std::move(symbols)) {}
  std::map<int32_t, ucs2string> texts_;
  LocaleSymbols symbols_;
};

// E_BAD_LOCALE / E_UNKNOWN_LOCALE, and no settings, on failure.
int32_t CreateSettings(const zq_locale& locale, const Preferences& preferences,
                       std::unique_ptr<Settings>& settings);

// ---- formatters --------------------------------------------------------------

// format: true with the text, or false with `out` untouched (a value that is
// not finite, or a failure switch).
class NumberFormat {
 public:
  bool format(double value, ucs2string& out) const;

 private:
  friend std::unique_ptr<NumberFormat> CreateNumberFormat(const Settings&, const Pattern&);
  NumberFormat(const LocaleSymbols& symbols, const Pattern& pattern) : symbols_(symbols), pattern_(pattern) {}
  LocaleSymbols symbols_;
  Pattern pattern_;
};

// Formats the calendar's fields in the calendar's own zone.
class DateFormat {
 public:
  bool format(const zqCalendarTime& time, ucs2string& out) const;

 private:
  friend std::unique_ptr<DateFormat> CreateDateFormat(const Settings&, const Pattern&);
  DateFormat(const LocaleSymbols& symbols, const Pattern& pattern) : symbols_(symbols), pattern_(pattern) {}
  LocaleSymbols symbols_;
  Pattern pattern_;
};

// Null when the pattern is of the other kind (or switched off).
std::unique_ptr<NumberFormat> CreateNumberFormat(const Settings& settings, const Pattern& pattern);
std::unique_ptr<DateFormat> CreateDateFormat(const Settings& settings, const Pattern& pattern);

// ---- failure switches (tests) --------------------------------------------------

// While a point is switched on, that step fails the way it reports failure:
// a negative code (E_SWITCHED_OFF), a null object, or false. Process-wide.
enum class FailurePoint {
  CreatePreferences,
  CreateSettings,
  CreateReader,
  CreateWriter,
  CreateNumberFormat,
  CreateDateFormat,
  Format,
};
void SetFailure(FailurePoint point, bool on);
bool FailureIsOn(FailurePoint point);

// Switches a point on for its lifetime.
class ScopedFailure {
 public:
  explicit ScopedFailure(FailurePoint point) : point_(point) { SetFailure(point_, true); }
  ~ScopedFailure() { SetFailure(point_, false); }
  ScopedFailure(const ScopedFailure&) = delete;
  ScopedFailure& operator=(const ScopedFailure&) = delete;

 private:
  FailurePoint point_;
};

}  // namespace FmtLib

#endif  // TALVOC_FMTLIB_H
