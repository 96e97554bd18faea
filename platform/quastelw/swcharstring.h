// SWCharString: the base library's wide string, UTF-16 code units (char16_t).
//
// What callers rely on:
//  - built from a C string it reads up to the first NUL (null reads as empty);
//    built from a pointer and a length it keeps every unit, NULs included;
//  - c_str() is always NUL-terminated; length() counts code units;
//  - getNBytesForUTF8()/toUTF8() give the UTF-8 form without a NUL; an
//    unpaired surrogate is written as U+FFFD, so the two always agree;
//  - fromUTF8()/copyFrom() replace the content; on ill-formed UTF-8 they
//    return false and keep the whole text with U+FFFD for each ill-formed
//    subpart (so a caller that ignores the result still gets the readable
//    part of the text);
//  - comparison is by code unit, which orders by code point except for
//    characters above U+FFFF against U+E000..U+FFFF.
#ifndef QUASTELW_SWCHARSTRING_H
#define QUASTELW_SWCHARSTRING_H

#include <cstddef>
#include <string>
#include <utility>

#include "quastelw/namespace.h"
#include "talvoc/zq_utf8string.h"

namespace QUASTEL_NS {

class SWCharString {
 public:
  static constexpr std::size_t npos = std::u16string::npos;

  SWCharString() = default;
  SWCharString(const char16_t* text);  // NOLINT: implicit, wide literals pass as strings
  SWCharString(const char16_t* text, std::size_t length);
  explicit SWCharString(std::u16string text) noexcept : text_(std::move(text)) {}

  const char16_t* c_str() const noexcept { return text_.c_str(); }
  const std::u16string& str() const noexcept { return text_; }
  std::size_t length() const noexcept { return text_.size(); }
  bool isEmpty() const noexcept { return text_.empty(); }
  void clear() noexcept { text_.clear(); }
  char16_t operator[](std::size_t i) const { return text_.at(i); }  // throws std::out_of_range past the end

  // UTF-8 form.
  std::size_t getNBytesForUTF8() const noexcept;
  void toUTF8(char* buffer) const noexcept;  // exactly getNBytesForUTF8() bytes, no NUL
  zq_utf8string toUTF8String() const;        // every unit, NULs included

  // Replace the content from UTF-8 (up to the first NUL, or `nbytes` bytes).
  bool fromUTF8(const char* utf8);
  bool fromUTF8(const char* utf8, std::size_t nbytes);
  static SWCharString fromUTF8String(const zq_utf8string& utf8);  // every byte, NULs included
  // Replace the content from narrow text in the system code page (UTF-8 here).
  bool copyFrom(const char* narrow);

  // Searching: positions in code units, npos when absent.
  std::size_t find(char16_t c, std::size_t from = 0) const noexcept { return text_.find(c, from); }
  std::size_t find(const SWCharString& what, std::size_t from = 0) const noexcept {
    return text_.find(what.text_, from);
  }
  std::size_t rfind(char16_t c, std::size_t from = npos) const noexcept { return text_.rfind(c, from); }

  // Pieces: positions past the end are clamped, so these never throw.
  SWCharString substr(std::size_t from, std::size_t count = npos) const;
  SWCharString before(std::size_t pos) const { return substr(0, pos); }  // units [0, pos)
  SWCharString after(std::size_t pos) const;                             // units (pos, end)

  SWCharString& operator+=(const SWCharString& other) {
    text_ += other.text_;
    return *this;
  }
  SWCharString& operator+=(const char16_t* other) {
    if (other) text_ += other;
    return *this;
  }
  SWCharString& operator+=(char16_t c) {
    text_ += c;
    return *this;
  }

  int compare(const SWCharString& other) const noexcept { return text_.compare(other.text_); }

  friend SWCharString operator+(SWCharString a, const SWCharString& b) { return a += b; }
  friend SWCharString operator+(SWCharString a, const char16_t* b) { return a += b; }
  friend SWCharString operator+(SWCharString a, char16_t b) { return a += b; }
  friend bool operator==(const SWCharString& a, const SWCharString& b) noexcept { return a.text_ == b.text_; }
  friend bool operator!=(const SWCharString& a, const SWCharString& b) noexcept { return a.text_ != b.text_; }
  friend bool operator<(const SWCharString& a, const SWCharString& b) noexcept { return a.text_ < b.text_; }
  friend bool operator>(const SWCharString& a, const SWCharString& b) noexcept { return a.text_ > b.text_; }
  friend bool operator<=(const SWCharString& a, const SWCharString& b) noexcept { return a.text_ <= b.text_; }
  friend bool operator>=(const SWCharString& a, const SWCharString& b) noexcept { return a.text_ >= b.text_; }
  friend bool operator==(const SWCharString& a, const char16_t* b) noexcept { return a == SWCharString(b); }
  friend bool operator!=(const SWCharString& a, const char16_t* b) noexcept { return !(a == b); }

 private:
  std::u16string text_;
};

}  // namespace QUASTEL_NS

#endif  // QUASTELW_SWCHARSTRING_H
