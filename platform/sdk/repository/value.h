// sdk::Value: one property value of the simulated repository.
//
// A value is empty, a 32-bit integer, a boolean, a double, a date (days since
// 1899-12-30, the fraction being the time of day), a UTF-8 text or a nested
// property bag. Copies are deep: copying a value that holds a bag copies the
// bag, so two objects never share a nested bag by accident. Code that must
// share one nested bag (a COM view of an object's bag) holds the BagPtr.
#ifndef SDK_REPOSITORY_VALUE_H
#define SDK_REPOSITORY_VALUE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace sdk {

class PropertyBag;
using BagPtr = std::shared_ptr<PropertyBag>;

struct Date {
  double days = 0;
  friend bool operator==(Date a, Date b) { return a.days == b.days; }
};

class Value {
 public:
  enum class Kind { Empty, Int, Bool, Double, Date, Text, Bag };

  Value() = default;
  Value(std::int32_t v) : v_(v) {}              // NOLINT: implicit by design
  Value(bool v) : v_(v) {}                      // NOLINT
  Value(double v) : v_(v) {}                    // NOLINT
  Value(Date v) : v_(v) {}                      // NOLINT
  Value(std::string v) : v_(std::move(v)) {}    // NOLINT
  Value(const char* v) : v_(std::string(v)) {}  // NOLINT
  Value(BagPtr bag) : v_(std::move(bag)) {}     // NOLINT: takes the bag as it is (no copy)
  static Value NewBag();

  Value(const Value& other);
  Value& operator=(const Value& other);
  Value(Value&&) noexcept = default;
  Value& operator=(Value&&) noexcept = default;

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isEmpty() const { return kind() == Kind::Empty; }
  bool isBag() const { return kind() == Kind::Bag; }
  bool isText() const { return kind() == Kind::Text; }

  std::int32_t asInt() const { return std::get<std::int32_t>(v_); }
  bool asBool() const { return std::get<bool>(v_); }
  double asDouble() const { return std::get<double>(v_); }
  Date asDate() const { return std::get<Date>(v_); }
  const std::string& asText() const { return std::get<std::string>(v_); }
  const BagPtr& bag() const { return std::get<BagPtr>(v_); }

  // The value as a number for comparisons: integers, doubles and dates as
  // themselves, booleans as 1 / 0, texts when they read wholly as a decimal
  // number. Empty otherwise.
  std::optional<double> asNumber() const;
  // The value as text: texts as they are, numbers in decimal; empty for bags.
  std::optional<std::string> asTextForm() const;

  // Deep equality (bags compared property by property, in order).
  friend bool operator==(const Value& a, const Value& b);
  friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

 private:
  std::variant<std::monostate, std::int32_t, bool, double, Date, std::string, BagPtr> v_;
};

// Reads a whole text as a decimal number (optional sign, digits, optional
// fraction); blanks around it are allowed.
std::optional<double> ParseNumber(const std::string& text);

}  // namespace sdk

#endif  // SDK_REPOSITORY_VALUE_H
