// px_string_builder: builds a UTF-8 text piece by piece.
//
//   px_string_builder b;
//   b << "id=" << 42 << ';';
//   zq_utf8string text = b.str();
//
// Integers are written in decimal; a char is written as that byte.
#ifndef LQTOOLS_STRING_BUILDER_H
#define LQTOOLS_STRING_BUILDER_H

#include <cstddef>
#include <string>
#include <type_traits>

#include "talvoc/zq_utf8string.h"

// The text grows in one std::string. Every append returns the builder so calls chain, and str()
// leaves the built text in place, so building can go on after it.
class px_string_builder {
 public:
  px_string_builder& append(const zq_utf8string& text) {
    text_ += text.str();
    return *this;
  }
  px_string_builder& append(const char* text) {
    // A null pointer appends nothing.
    if (text) text_ += text;
    return *this;
  }
  px_string_builder& append(const char* bytes, std::size_t n) {
    text_.append(bytes, n);
    return *this;
  }
  px_string_builder& append(char c) {
    text_ += c;
    return *this;
  }
  // Only plain char is excluded here, so a char is written as its byte; signed char and unsigned
  // char still come here and are written as numbers (unsigned char 65 gives "65").
  template <typename Integer, typename = std::enable_if_t<std::is_integral<Integer>::value &&
                                                          !std::is_same<Integer, char>::value &&
                                                          !std::is_same<Integer, bool>::value>>
  px_string_builder& append(Integer value) {
    text_ += std::to_string(value);
    return *this;
  }

  // Forwards to whichever append overload fits; a piece with none fails to compile.
  template <typename Piece>
  px_string_builder& operator<<(const Piece& piece) {
    return append(piece);
  }

  zq_utf8string str() const { return zq_utf8string(text_); }
  std::size_t length() const noexcept { return text_.size(); }
  bool empty() const noexcept { return text_.empty(); }
  void clear() noexcept { text_.clear(); }

 private:
  std::string text_;
};

#endif  // LQTOOLS_STRING_BUILDER_H
