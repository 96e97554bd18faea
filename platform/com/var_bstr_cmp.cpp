// VarBstrCmp: ordering of two texts by code point, optionally without case.
#include "com/variant.h"

namespace {

// Simple lower-case mapping for the alphabets the repository's names are
// written in: Basic Latin, Latin-1, Latin Extended-A, Greek and Cyrillic.
char32_t FoldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;  // not the multiplication sign
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return U'i';  // capital I with dot
    if (c == 0x178) return 0xFF;  // capital Y with diaeresis
    const bool odd_uppercase = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (odd_uppercase) return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x138 || c == 0x149 || c == 0x17F) return c;  // no capital pair
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;  // Greek capitals
  if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic capitals
  if (c >= 0x400 && c <= 0x40F) return c + 80;                // Cyrillic capitals with marks
  return c;
}

// Next code point of a UTF-16 text; a lone surrogate stands for itself.
char32_t NextCodePoint(BSTR text, UINT length, UINT& pos) {
  const char16_t unit = text[pos++];
  if (unit >= 0xD800 && unit <= 0xDBFF && pos < length) {
    const char16_t low = text[pos];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++pos;
      return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return unit;
}

}  // namespace

HRESULT VarBstrCmp(BSTR left, BSTR right, LCID /*lcid*/, ULONG flags) {
  const bool ignore_case = (flags & NORM_IGNORECASE) != 0;
  const UINT left_length = SysStringLen(left);
  const UINT right_length = SysStringLen(right);
  UINT i = 0, j = 0;
  while (i < left_length && j < right_length) {
    char32_t a = NextCodePoint(left, left_length, i);
    char32_t b = NextCodePoint(right, right_length, j);
    if (ignore_case) {
      a = FoldCase(a);
      b = FoldCase(b);
    }
    if (a != b) return a < b ? VARCMP_LT : VARCMP_GT;
  }
  if (i < left_length) return VARCMP_GT;
  if (j < right_length) return VARCMP_LT;
  return VARCMP_EQ;
}
