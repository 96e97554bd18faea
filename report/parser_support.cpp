#include "report/parser_support.h"

#include <cstddef>
#include <cstdint>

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
