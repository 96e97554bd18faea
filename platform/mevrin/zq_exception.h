// ZQException: the platform's base exception, carrying a numeric result code
// (negative codes are failures, as in the component calls) and an optional
// text. Thrown by value, caught by reference.
#ifndef MEVRIN_ZQ_EXCEPTION_H
#define MEVRIN_ZQ_EXCEPTION_H

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

class ZQException : public std::exception {
 public:
  // Two forms so that both a signed code and a hexadecimal literal such as
  // 0x8004102E can be given without a cast.
  explicit ZQException(int32_t code, std::string text = std::string());
  explicit ZQException(uint32_t code, std::string text = std::string())
      : ZQException(static_cast<int32_t>(code), std::move(text)) {}

  int32_t code() const noexcept { return code_; }
  const std::string& text() const noexcept { return text_; }
  // "ZQException 0x8004102E" followed by ": " and the text when there is one.
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int32_t code_;
  std::string text_;
  std::string what_;
};

#endif  // MEVRIN_ZQ_EXCEPTION_H
