// zq_utf8string: the platform's counted UTF-8 string.
//
// What callers rely on:
//  - built from a C string, the text is read up to its first NUL;
//  - built from a pointer and a length, it keeps every byte, NULs included
//    (document content travels in it);
//  - byte order comparison, so it keys std::map directly;
//  - c_str() is always NUL-terminated, data()/length() give the counted bytes.
#ifndef TALVOC_ZQ_UTF8STRING_H
#define TALVOC_ZQ_UTF8STRING_H

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

// A counted byte string over a std::string; every size, search and comparison goes by the stored
// bytes, and no member checks that they are valid UTF-8.
class zq_utf8string {
 public:
  // Equals std::string::npos, so the results of find, rfind and substr can be tested against
  // either one.
  static constexpr std::size_t npos = std::string::npos;

  zq_utf8string() = default;
  // A null pointer gives an empty string; otherwise the copy stops at the first NUL.
  zq_utf8string(const char* text) : s_(text ? text : "") {}  // NOLINT: implicit by design
  zq_utf8string(const unsigned char* text)                   // NOLINT: implicit by design
      : s_(text ? reinterpret_cast<const char*>(text) : "") {}
  // A null `bytes` gives an empty string whatever `n` is; otherwise exactly `n` bytes are copied,
  // embedded NULs included, so the caller must supply `n` readable bytes.
  zq_utf8string(const char* bytes, std::size_t n) : s_(bytes ? std::string(bytes, n) : std::string()) {}
  zq_utf8string(const std::string& text) : s_(text) {}  // NOLINT: implicit by design
  zq_utf8string(std::string&& text) noexcept : s_(std::move(text)) {}  // NOLINT
  // Gives `n` copies of `fill`; for example (3, '-') gives "---".
  zq_utf8string(std::size_t n, char fill) : s_(n, fill) {}

  std::size_t length() const noexcept { return s_.size(); }
  std::size_t size() const noexcept { return s_.size(); }
  bool empty() const noexcept { return s_.empty(); }
  const char* c_str() const noexcept { return s_.c_str(); }
  const char* data() const noexcept { return s_.data(); }
  // Writable access to the counted bytes; writes must stay within length().
  char* data() noexcept { return &s_[0]; }
  // The same bytes and terminating NUL as c_str(), seen as unsigned char.
  const unsigned char* utf8() const noexcept { return reinterpret_cast<const unsigned char*>(s_.c_str()); }
  const std::string& str() const noexcept { return s_; }
  // The mutable std::string itself; any change made through it is the string's new content.
  std::string& str() noexcept { return s_; }

  // No bounds check, as with std::string::operator[].
  char& operator[](std::size_t i) { return s_[i]; }
  char operator[](std::size_t i) const { return s_[i]; }

  zq_utf8string& assign(const char* bytes, std::size_t n) { s_.assign(bytes, n); return *this; }
  // A null pointer appends nothing. The counted overload below passes its pointer straight to
  // std::string.
  zq_utf8string& append(const char* text) { if (text) s_.append(text); return *this; }
  zq_utf8string& append(const char* bytes, std::size_t n) { s_.append(bytes, n); return *this; }
  zq_utf8string& append(const zq_utf8string& other) { s_.append(other.s_); return *this; }
  zq_utf8string& append(std::size_t n, char c) { s_.append(n, c); return *this; }
  zq_utf8string& operator+=(const zq_utf8string& other) { s_ += other.s_; return *this; }
  zq_utf8string& operator+=(const char* text) { return append(text); }
  zq_utf8string& operator+=(char c) { s_ += c; return *this; }

  void clear() noexcept { s_.clear(); }
  void resize(std::size_t n, char fill = '\0') { s_.resize(n, fill); }
  void reserve(std::size_t n) { s_.reserve(n); }

  // Each find and rfind returns npos when there is no match.
  std::size_t find(const zq_utf8string& what, std::size_t from = 0) const noexcept { return s_.find(what.s_, from); }
  std::size_t find(const char* what, std::size_t from = 0) const noexcept { return s_.find(what, from); }
  std::size_t find(char c, std::size_t from = 0) const noexcept { return s_.find(c, from); }
  std::size_t rfind(char c, std::size_t from = npos) const noexcept { return s_.rfind(c, from); }
  // std::string::substr throws std::out_of_range when `from` is past length().
  zq_utf8string substr(std::size_t from, std::size_t n = npos) const { return zq_utf8string(s_.substr(from, n)); }

  friend bool operator==(const zq_utf8string& a, const zq_utf8string& b) noexcept { return a.s_ == b.s_; }
  friend bool operator!=(const zq_utf8string& a, const zq_utf8string& b) noexcept { return a.s_ != b.s_; }
  // std::string compares its bytes as unsigned char, so bytes from 0x80 upward sort after ASCII.
  // For UTF-8 this is code point order.
  friend bool operator<(const zq_utf8string& a, const zq_utf8string& b) noexcept { return a.s_ < b.s_; }
  friend bool operator>(const zq_utf8string& a, const zq_utf8string& b) noexcept { return a.s_ > b.s_; }
  friend bool operator<=(const zq_utf8string& a, const zq_utf8string& b) noexcept { return a.s_ <= b.s_; }
  friend bool operator>=(const zq_utf8string& a, const zq_utf8string& b) noexcept { return a.s_ >= b.s_; }
  // A null `b` compares like "". The text of `b` ends at its first NUL, so a string that holds an
  // embedded NUL never equals a C string.
  friend bool operator==(const zq_utf8string& a, const char* b) noexcept { return a.s_ == (b ? b : ""); }
  friend bool operator!=(const zq_utf8string& a, const char* b) noexcept { return !(a == b); }
  friend zq_utf8string operator+(zq_utf8string a, const zq_utf8string& b) { a += b; return a; }
  friend zq_utf8string operator+(zq_utf8string a, const char* b) { a += b; return a; }
  // A null `a` starts from an empty string, so the result is a copy of `b`.
  friend zq_utf8string operator+(const char* a, const zq_utf8string& b) { zq_utf8string r(a); r += b; return r; }
  // Writes every counted byte, embedded NULs included.
  friend std::ostream& operator<<(std::ostream& os, const zq_utf8string& s) { return os << s.s_; }

 private:
  std::string s_;
};

namespace std {
template <>
struct hash<zq_utf8string> {
  // Hashes the same bytes that operator== compares, so equal strings always hash equally in
  // unordered containers.
  std::size_t operator()(const zq_utf8string& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
}  // namespace std

#endif  // TALVOC_ZQ_UTF8STRING_H
