// SGUID: a 128-bit unique identifier and its text form.
//
// create() gives a new random identifier (version 4, from the system's
// cryptographic random source). The text form is 36 characters,
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in upper-case hexadecimal; it holds
// no '.', and it round-trips through the text constructors. Those accept
// exactly that form (either case) and reject anything else: isValid() tells
// which. A default-constructed SGUID is the all-zero identifier and valid.
#ifndef QUASTELW_GUID_H
#define QUASTELW_GUID_H

#include <array>
#include <cstdint>

#include "quastelw/namespace.h"
#include "quastelw/swcharstring.h"
#include "talvoc/zq_utf8string.h"

namespace QUASTEL_NS {

class SGUID {
 public:
  using Bytes = std::array<uint8_t, 16>;

  SGUID() noexcept = default;
  explicit SGUID(const SWCharString& text) noexcept;
  explicit SGUID(const char* text) noexcept;

  // Throws std::runtime_error when the random source fails.
  static SGUID create();

  bool isValid() const noexcept { return valid_; }
  const Bytes& bytes() const noexcept { return bytes_; }
  SWCharString toString() const;
  zq_utf8string toUTF8String() const;

  friend bool operator==(const SGUID& a, const SGUID& b) noexcept {
    return a.valid_ == b.valid_ && a.bytes_ == b.bytes_;
  }
  friend bool operator!=(const SGUID& a, const SGUID& b) noexcept { return !(a == b); }

 private:
  template <class Char>
  void parse(const Char* text, std::size_t length) noexcept;

  Bytes bytes_{};
  bool valid_ = true;
};

}  // namespace QUASTEL_NS

#endif  // QUASTELW_GUID_H
