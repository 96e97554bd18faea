// ucs2string: the platform's wide text (16-bit code units, UTF-16 on this
// platform), the form in which components and the format library exchange text.
//
// What callers rely on:
//  - built from a NUL-terminated wide text, it is read up to the first NUL;
//    built from a pointer and a length, it keeps every unit, NULs included;
//  - fromUtf8/toUtf8 convert losslessly for well-formed text; characters
//    outside the basic plane travel as surrogate pairs; a malformed UTF-8 byte
//    or a lone surrogate becomes U+FFFD, so conversion never fails;
//  - code-unit order comparison, so it keys std::map directly.
#ifndef TALVOC_UCS2STRING_H
#define TALVOC_UCS2STRING_H

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "talvoc/zq_utf8string.h"

class ucs2string {
 public:
  static constexpr std::size_t npos = std::u16string::npos;

  ucs2string() = default;
  ucs2string(const char16_t* text) : s_(text ? text : u"") {}  // NOLINT: implicit by design
  ucs2string(const char16_t* units, std::size_t n)
      : s_(units ? std::u16string(units, n) : std::u16string()) {}
  ucs2string(const std::u16string& text) : s_(text) {}                 // NOLINT: implicit by design
  ucs2string(std::u16string&& text) noexcept : s_(std::move(text)) {}  // NOLINT
  ucs2string(std::size_t n, char16_t fill) : s_(n, fill) {}

  static ucs2string fromUtf8(const zq_utf8string& text);
  zq_utf8string toUtf8() const;

  std::size_t length() const noexcept { return s_.size(); }
  std::size_t size() const noexcept { return s_.size(); }
  bool empty() const noexcept { return s_.empty(); }
  const char16_t* c_str() const noexcept { return s_.c_str(); }
  const char16_t* data() const noexcept { return s_.data(); }
  const std::u16string& str() const noexcept { return s_; }
  std::u16string& str() noexcept { return s_; }

  char16_t& operator[](std::size_t i) { return s_[i]; }
  char16_t operator[](std::size_t i) const { return s_[i]; }

  ucs2string& append(const ucs2string& other) {
    s_.append(other.s_);
    return *this;
  }
  ucs2string& append(const char16_t* units, std::size_t n) {
    s_.append(units, n);
    return *this;
  }
  ucs2string& append(std::size_t n, char16_t c) {
    s_.append(n, c);
    return *this;
  }
  ucs2string& operator+=(const ucs2string& other) {
    s_ += other.s_;
    return *this;
  }
  ucs2string& operator+=(char16_t c) {
    s_ += c;
    return *this;
  }

  void clear() noexcept { s_.clear(); }
  void resize(std::size_t n, char16_t fill = u'\0') { s_.resize(n, fill); }

  std::size_t find(const ucs2string& what, std::size_t from = 0) const noexcept {
    return s_.find(what.s_, from);
  }
  std::size_t find(char16_t c, std::size_t from = 0) const noexcept { return s_.find(c, from); }
  std::size_t rfind(char16_t c, std::size_t from = npos) const noexcept { return s_.rfind(c, from); }
  ucs2string substr(std::size_t from, std::size_t n = npos) const { return ucs2string(s_.substr(from, n)); }

  friend bool operator==(const ucs2string& a, const ucs2string& b) noexcept { return a.s_ == b.s_; }
  friend bool operator!=(const ucs2string& a, const ucs2string& b) noexcept { return a.s_ != b.s_; }
  friend bool operator<(const ucs2string& a, const ucs2string& b) noexcept { return a.s_ < b.s_; }
  friend bool operator>(const ucs2string& a, const ucs2string& b) noexcept { return a.s_ > b.s_; }
  friend bool operator<=(const ucs2string& a, const ucs2string& b) noexcept { return a.s_ <= b.s_; }
  friend bool operator>=(const ucs2string& a, const ucs2string& b) noexcept { return a.s_ >= b.s_; }
  friend ucs2string operator+(ucs2string a, const ucs2string& b) {
    a += b;
    return a;
  }

 private:
  std::u16string s_;
};

namespace std {
template <>
struct hash<ucs2string> {
  std::size_t operator()(const ucs2string& s) const noexcept { return std::hash<std::u16string>()(s.str()); }
};
}  // namespace std

#endif  // TALVOC_UCS2STRING_H
