/*
 * Gives Value its deep-copying copy operations and its conversions to number and to text. It also
 * gives deep equality, which compares nested bags by their contents. ParseNumber is the strict
 * text reader behind asNumber.
 */
#include "sdk/repository/value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sdk/repository/property_bag.h"

namespace sdk {

Value Value::NewBag() { return Value(std::make_shared<PropertyBag>()); }

// A held bag is cloned so that the two values never share it; a null BagPtr stays null.
Value::Value(const Value& other) {
  if (other.isBag()) {
    v_ = other.bag() ? std::make_shared<PropertyBag>(*other.bag()) : BagPtr();
  } else {
    v_ = other.v_;
  }
}

// The copy is made before *this is touched, so a throwing bag copy leaves this value as it was.
Value& Value::operator=(const Value& other) {
  if (this != &other) {
    Value copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// Whole-text check before strtod: " -12.5 " gives -12.5 and "5." gives 5. "." has no digits and
// "1e5" leaves 'e' unread, so both give empty.
std::optional<double> ParseNumber(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  const std::size_t start = i;
  if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  const std::size_t end = i;
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i != n) return std::nullopt;
  const std::string number = text.substr(start, end - start);
  // strtod reports overflow only through errno, so it is cleared first; a 400-digit number sets
  // ERANGE and gives empty.
  errno = 0;
  const double value = std::strtod(number.c_str(), nullptr);
  if (errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> Value::asNumber() const {
  switch (kind()) {
    case Kind::Int:
      return static_cast<double>(asInt());
    case Kind::Bool:
      return asBool() ? 1.0 : 0.0;
    case Kind::Double:
      return asDouble();
    case Kind::Date:
      return asDate().days;
    case Kind::Text:
      return ParseNumber(asText());
    default:
      return std::nullopt;
  }
}

std::optional<std::string> Value::asTextForm() const {
  char buffer[64];
  switch (kind()) {
    case Kind::Text:
      return asText();
    case Kind::Int:
      return std::to_string(asInt());
    case Kind::Bool:
      // True becomes "-1", not "1", unlike asNumber's 1.0.
      return std::string(asBool() ? "-1" : "0");
    case Kind::Double:
      // Fifteen significant digits, so 0.1 prints as "0.1" rather than its full binary expansion.
      std::snprintf(buffer, sizeof buffer, "%.15g", asDouble());
      return std::string(buffer);
    case Kind::Date:
      std::snprintf(buffer, sizeof buffer, "%.15g", asDate().days);
      return std::string(buffer);
    default:
      return std::nullopt;
  }
}

bool operator==(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  if (a.isBag()) {
    // Null bags are equal only to null bags; a null and a non-null bag are unequal.
    if (!a.bag() || !b.bag()) return a.bag() == b.bag();
    return *a.bag() == *b.bag();
  }
  // Both sides hold the same alternative here; doubles compare with ==, so NaN never equals
  // itself.
  return a.v_ == b.v_;
}

}  // namespace sdk
