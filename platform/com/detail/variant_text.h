// Internal to the COM stand-in: the text forms of numbers and dates used by
// VariantChangeType (locale-neutral; see variant.h for the forms).
#ifndef COM_DETAIL_VARIANT_TEXT_H
#define COM_DETAIL_VARIANT_TEXT_H

#include <cstdint>
#include <string>

#include "com/variant.h"

namespace com::detail {

// A number read from a text or a VARIANT, kept in the widest form of its kind.
struct Number {
  enum class Kind { kSigned, kUnsigned, kReal };
  Kind kind = Kind::kSigned;
  std::int64_t signed_value = 0;
  std::uint64_t unsigned_value = 0;
  double real_value = 0;

  static Number Signed(std::int64_t v) {
    Number n;
    n.kind = Kind::kSigned;
    n.signed_value = v;
    return n;
  }
  static Number Unsigned(std::uint64_t v) {
    Number n;
    n.kind = Kind::kUnsigned;
    n.unsigned_value = v;
    return n;
  }
  static Number Real(double v) {
    Number n;
    n.kind = Kind::kReal;
    n.real_value = v;
    return n;
  }
  double AsDouble() const;
};

// The valid DATE range: 0100-01-01 to 9999-12-31 23:59:59.
inline constexpr double kMinDate = -657434.0;
inline constexpr double kMaxDateExclusive = 2958466.0;

// Decimal text: S_OK, DISP_E_TYPEMISMATCH (not a number) or DISP_E_OVERFLOW.
// An integer text that fits 64 bits stays an integer; others become doubles.
HRESULT ParseNumber(const std::string& text, Number& out);

// "%.{digits}G", the platform's form ("12.5", "1E+20").
std::string FormatReal(double value, int significant_digits);

// DATE to text; false when the date is outside the valid range.
bool FormatDate(DATE value, std::string& out);
// Text to DATE: S_OK or DISP_E_TYPEMISMATCH.
HRESULT ParseDate(const std::string& text, DATE& out);

// The BSTR as 8-bit text when it holds only ASCII; false otherwise.
bool BstrToAscii(BSTR text, std::string& out);
// A new BSTR holding ASCII text; null when there is no memory.
BSTR AsciiToBstr(const std::string& text);

}  // namespace com::detail

#endif  // COM_DETAIL_VARIANT_TEXT_H
