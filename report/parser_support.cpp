#include "report/parser_support.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "lqtools/log.h"
#include "lqtools/number_text.h"
#include "lqtools/xml_text.h"

namespace report_parsing {

void AppendUnescapedText(zq_utf8string& buffer, const char* text, int len) {
  if (text == nullptr || len <= 0) return;
  const std::size_t length = static_cast<std::size_t>(len);
  // Nothing to unescape without an '&': skip the copy (most data is plain).
  if (std::memchr(text, '&', length) == nullptr) {
    buffer.append(text, length);
    return;
  }
  zq_utf8string piece(text, length);
  unescapeXMLFromOV(piece);
  buffer.append(piece);
}

double CellNumber(const char* text, std::size_t length) noexcept {
  // Powers of ten up to 10^15 are held exactly by a double, as is every
  // integer below 2^53 (so every one of at most 15 digits).
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr int kMaxDigits = 15;
  if (text == nullptr) return px_atof(text, length);
  const char* p = text;
  const char* const end = text + length;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int count = 0;
  int fraction = 0;
  bool inFraction = false;
  for (; p < end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= '0' && c <= '9') {
      if (++count > kMaxDigits) return px_atof(text, length);
      digits = digits * 10 + (c - '0');
      if (inFraction) ++fraction;
    } else if (c == '.' && !inFraction) {
      inFraction = true;
    } else {
      return px_atof(text, length);
    }
  }
  // Digits on both sides of a point when there is one ("12." and ".5" are
  // left to px_atof, which reads them its own way).
  if (count == 0 || (inFraction && (fraction == 0 || fraction == count))) return px_atof(text, length);
  const double magnitude = static_cast<double>(digits) / kPowersOfTen[fraction];
  return negative ? -magnitude : magnitude;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Significant digits kept of a long number. The rounding of a decimal to a
// double can depend on its first 767 significant digits; beyond them only
// whether any digit is not zero counts.
constexpr std::size_t kKeptDigits = 800;
// A written exponent stops growing here, as px_atof's reading of numbers
// outside double's range stops it.
constexpr int64_t kExponentBound = int64_t{1} << 40;
// Decimal exponents of the first significant digit beyond which a number is
// surely too large for a double (infinity), or too small for its smallest
// subnormal (zero): px_atof reads those by the exponent's sign alone.
constexpr int64_t kSurelyBeyondRange = 400;

}  // namespace

double GrowingTextNumber::read(const char* text, std::size_t length) {
  if (phase_ == Phase::kEnd) {
    seen_ = length;
  } else {
    for (; seen_ < length && phase_ != Phase::kEnd; ++seen_) take(text[seen_]);
  }
  return convert();
}

void GrowingTextNumber::take(char c) {
  // px_atof's number: [blanks][sign]digits[.digits][(e|E)[sign]digits], the
  // exponent read only when it has a digit.
  switch (phase_) {
    case Phase::kBlanks:
      if (IsBlank(c)) return;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        phase_ = Phase::kInteger;
        return;
      }
      phase_ = Phase::kInteger;
      take(c);
      return;
    case Phase::kInteger:
    case Phase::kFraction:
      if (IsDigit(c)) {
        takeDigit(c);
      } else if (c == '.' && phase_ == Phase::kInteger) {
        phase_ = Phase::kFraction;
      } else if (c == 'e' || c == 'E') {
        phase_ = Phase::kExponentMark;
      } else {
        phase_ = Phase::kEnd;
      }
      return;
    case Phase::kExponentMark:
      if (c == '+' || c == '-') {
        negativeExponent_ = c == '-';
        phase_ = Phase::kExponentSign;
        return;
      }
      [[fallthrough]];
    case Phase::kExponentSign:
    case Phase::kExponent:
      if (!IsDigit(c)) {
        phase_ = Phase::kEnd;
        return;
      }
      phase_ = Phase::kExponent;
      exponentDigits_ = true;
      if (exponent_ < kExponentBound) exponent_ = exponent_ * 10 + (c - '0');
      return;
    case Phase::kEnd:
      return;
  }
}

void GrowingTextNumber::takeDigit(char c) {
  anyDigit_ = true;
  if (significant_.empty()) {
    if (c == '0') {
      if (phase_ == Phase::kFraction) ++fractionZerosBeforeLead_;
      return;
    }
    leadInInteger_ = phase_ == Phase::kInteger;
  }
  if (phase_ == Phase::kInteger) ++integerDigitsFromLead_;
  if (significant_.size() < kKeptDigits) {
    significant_ += c;
  } else if (c != '0') {
    dropped_ = true;
  }
}

double GrowingTextNumber::convert() {
  if (!anyDigit_) return 0.0;
  const double zero = negative_ ? -0.0 : 0.0;
  if (significant_.empty()) return zero;
  const int64_t written = exponentDigits_ ? (negativeExponent_ ? -exponent_ : exponent_) : 0;
  const int64_t lead = leadInInteger_ ? integerDigitsFromLead_ - 1 : -(fractionZerosBeforeLead_ + 1);
  const int64_t exponent = lead + written;
  if (exponent > kSurelyBeyondRange) return negative_ ? -HUGE_VAL : HUGE_VAL;
  if (exponent < -kSurelyBeyondRange) return zero;
  // The same number, shorter: d.ddd...[1]e<exponent>, a final 1 standing in
  // for the non-zero digits dropped (it rounds as they do).
  std::string form;
  form.reserve(significant_.size() + 32);
  if (negative_) form += '-';
  form += significant_[0];
  if (significant_.size() > 1 || dropped_) {
    form += '.';
    form.append(significant_, 1, std::string::npos);
    if (dropped_) form += '1';
  }
  form += 'e';
  form += std::to_string(exponent);
  if (form != convertedFrom_) {
    converted_ = px_atof(form.data(), form.size());
    convertedFrom_ = std::move(form);
  }
  return converted_;
}

double LongCellNumber(std::unique_ptr<GrowingTextNumber>& reader, const zq_utf8string& text) {
  if (!reader) reader = std::make_unique<GrowingTextNumber>();
  return reader->read(text.data(), text.length());
}

bool ParseAnswer(XMLBasis& parser, const zq_utf8string& answer, const char* caption) {
  return ParseAnswer(parser, answer.data(), answer.length(), caption);
}

bool ParseAnswer(XMLBasis& parser, const char* bytes, std::size_t length, const char* caption) {
  if (parser.parseString(bytes, length)) return true;
  PXLogError(lqtools::kLogLevelStandard, caption, "Answer not read: %s (line %llu, column %llu)",
             parser.errorText().c_str(), static_cast<unsigned long long>(parser.errorLine()),
             static_cast<unsigned long long>(parser.errorColumn()));
  return false;
}

}  // namespace report_parsing
