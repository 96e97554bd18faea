// GUID / IID / CLSID: the 128-bit identifiers of interfaces and classes.
//
// Identifiers are written in their registry text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; com::MakeGuid turns such a
// literal into a GUID at compile time (a malformed literal does not compile),
// com::ParseGuid reads one at run time.
#ifndef COM_GUID_H
#define COM_GUID_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <stdexcept>

#include "com/bstr.h"
#include "com/hresult.h"

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool operator==(const GUID& a, const GUID& b) noexcept {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
constexpr bool operator!=(const GUID& a, const GUID& b) noexcept { return !(a == b); }
// An arbitrary but fixed order, so a GUID can key an ordered map.
constexpr bool operator<(const GUID& a, const GUID& b) noexcept {
  if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
  if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
  if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
  }
  return false;
}

// Writes the registry text form, upper-case hexadecimal, for test messages.
std::ostream& operator<<(std::ostream& os, const GUID& guid);

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace com {
namespace detail {
template <class Char>
constexpr int HexDigit(Char c) noexcept {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}
template <class Char>
constexpr bool ReadHex(const Char* text, std::size_t digits, std::uint32_t& out) noexcept {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const int d = HexDigit(text[i]);
    if (d < 0) return false;
    value = (value << 4) | static_cast<std::uint32_t>(d);
  }
  out = value;
  return true;
}
}  // namespace detail

// Length of the registry text form, braces included.
inline constexpr std::size_t kGuidTextLength = 38;

// Reads exactly "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (either letter case);
// false, and `out` untouched, for anything else.
template <class Char>
constexpr bool ParseGuid(const Char* text, std::size_t length, GUID& out) noexcept {
  if (text == nullptr || length != kGuidTextLength) return false;
  if (text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
      text[24] != '-') {
    return false;
  }
  GUID g{};
  std::uint32_t part = 0;
  if (!detail::ReadHex(text + 1, 8, part)) return false;
  g.Data1 = part;
  if (!detail::ReadHex(text + 10, 4, part)) return false;
  g.Data2 = static_cast<std::uint16_t>(part);
  if (!detail::ReadHex(text + 15, 4, part)) return false;
  g.Data3 = static_cast<std::uint16_t>(part);
  // Data4: two bytes before the last dash, six after it.
  constexpr std::size_t kByteOffsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!detail::ReadHex(text + kByteOffsets[i], 2, part)) return false;
    g.Data4[i] = static_cast<std::uint8_t>(part);
  }
  out = g;
  return true;
}

// For identifiers written in the source: com::MakeGuid("{...}"). Used in a
// constant expression, a malformed text is a compile error.
template <std::size_t N>
constexpr GUID MakeGuid(const char (&text)[N]) {
  GUID g{};
  if (!ParseGuid(text, N - 1, g)) throw std::invalid_argument("malformed GUID text");
  return g;
}
}  // namespace com

// Platform forms over OLECHAR text. CLSIDFromString/IIDFromString accept only
// the braced GUID form (no class names): CO_E_CLASSSTRING / E_INVALIDARG otherwise.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out);
HRESULT IIDFromString(LPCOLESTR text, IID* out);
// Writes the braced form and its NUL; returns the characters written with the
// NUL (39), or 0 when `capacity` is too small.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity);

namespace std {
template <>
struct hash<GUID> {
  std::size_t operator()(const GUID& g) const noexcept {
    std::uint64_t h = g.Data1;
    h = h * 1000003u ^ g.Data2;
    h = h * 1000003u ^ g.Data3;
    for (std::uint8_t b : g.Data4) h = h * 1000003u ^ b;
    return static_cast<std::size_t>(h);
  }
};
}  // namespace std

#endif  // COM_GUID_H
