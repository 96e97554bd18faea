// Small pieces the answer parsers share, and the one way the library parses a
// report-server answer and logs why it failed.
#ifndef TESSARAN_REPORT_PARSER_SUPPORT_H
#define TESSARAN_REPORT_PARSER_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "lqxmlparser/xml_basis.h"
#include "talvoc/zq_utf8string.h"

namespace report_parsing {

// The value of an attribute of expat's array, or "" when the element lacks
// it: a server answer may omit attributes the rules read.
inline const char* AttributeOrEmpty(const char* name, const char** attributes) noexcept {
  const unsigned char* value = XMLBasis::FindAttribute(name, attributes);
  return value != nullptr ? reinterpret_cast<const char*>(value) : "";
}

// True when the attribute is present and equals `expected`.
inline bool AttributeEquals(const char* name, const char** attributes, const char* expected) noexcept {
  const unsigned char* value = XMLBasis::FindAttribute(name, attributes);
  return value != nullptr && std::strcmp(reinterpret_cast<const char*>(value), expected) == 0;
}

// Appends one piece of character data to `buffer` after the tool library's
// unescapeXMLFromOV: the server escapes some texts once more than XML needs.
void AppendUnescapedText(zq_utf8string& buffer, const char* text, int len);

// Asks for the memory of `bytes` bytes from `start` on, to be written soon.
// A large answer's cube is far larger than the caches: cells written one by
// one, between other work, would each wait for their memory in turn; asked
// for together, the fetches overlap.
inline void PrefetchForWriting(const void* start, std::size_t bytes) noexcept {
  constexpr std::size_t kCacheLine = 64;
  const char* const first = static_cast<const char*>(start);
  for (std::size_t offset = 0; offset < bytes; offset += kCacheLine) __builtin_prefetch(first + offset, 1);
}

// The number of a measure cell's text: px_atof's value, bit for bit. The
// plain decimals servers write ("-1234.56": at most 15 digits, no exponent,
// nothing around them) are converted directly, as one exact division of two
// exactly held values, which IEEE arithmetic rounds correctly; every other
// text goes to px_atof.
double CellNumber(const char* text, std::size_t length) noexcept;

// px_atof's value, bit for bit, of a text that only grows between reads: an
// element's text grows from one end tag to the next while elements nest.
// Each byte is looked at once however often the text is read, so reading it
// at every end tag costs what the text costs, not its length at every read.
// A long number is kept as its leading significant digits (more than any
// double's correct rounding can depend on), whether a non-zero digit
// followed them, and its decimal exponent; the value is converted from that
// shorter, equal-rounding form.
class GrowingTextNumber {
 public:
  // The text was emptied: the next read starts from its first byte.
  void restart() {
    if (seen_ != 0) *this = GrowingTextNumber();
  }
  // The value of the `length` bytes from `text`, whose first bytes are those
  // of the previous read since restart, unchanged.
  double read(const char* text, std::size_t length);

 private:
  enum class Phase : uint8_t { kBlanks, kInteger, kFraction, kExponentMark, kExponentSign, kExponent, kEnd };
  void take(char c);
  void takeDigit(char c);
  double convert();

  std::size_t seen_ = 0;  // bytes of the text looked at so far
  Phase phase_ = Phase::kBlanks;
  bool negative_ = false;
  bool anyDigit_ = false;    // a digit before the exponent
  bool leadInInteger_ = false;  // the first non-zero digit is an integer digit
  bool dropped_ = false;     // a non-zero digit after the kept ones
  bool negativeExponent_ = false;
  bool exponentDigits_ = false;
  int64_t integerDigitsFromLead_ = 0;  // integer digits from the first non-zero one on
  int64_t fractionZerosBeforeLead_ = 0;
  int64_t exponent_ = 0;  // the written exponent, held as px_atof holds it
  std::string significant_;  // the leading significant digits
  // The last conversion, reused while the kept form is unchanged.
  std::string convertedFrom_;
  double converted_ = 0.0;
};

// The number of a cell whose text is `text`: short texts as CellNumber reads
// them, longer ones through `reader` (made on first need), which must be
// restarted whenever the text is emptied. The cells of real answers are
// short, and reading them whole is fastest; a long text may be one that
// grows from one end tag to the next, which `reader` reads once.
constexpr std::size_t kShortCellText = 64;
double LongCellNumber(std::unique_ptr<GrowingTextNumber>& reader, const zq_utf8string& text);
inline double GrowingCellNumber(std::unique_ptr<GrowingTextNumber>& reader, const zq_utf8string& text) {
  if (text.length() <= kShortCellText) return CellNumber(text.data(), text.length());
  return LongCellNumber(reader, text);
}

// Parses one answer with `parser`. A failure (malformed XML, or a handler
// that rejected the answer) is logged at level 16 under `caption` with the
// parser's reason and place; the answer itself is never logged. Exceptions
// other than the parse's own (out of memory) pass to the caller.
bool ParseAnswer(XMLBasis& parser, const zq_utf8string& answer, const char* caption);
// The same for an answer given as its bytes (`length` of them from `bytes`;
// null reads as no bytes), parsed where they stand.
bool ParseAnswer(XMLBasis& parser, const char* bytes, std::size_t length, const char* caption);

}  // namespace report_parsing

#endif  // TESSARAN_REPORT_PARSER_SUPPORT_H
