// The mapping's strings: NUL-terminated texts allocated by the ORB's string
// allocator, and the owning holder CORBA_String_var.
//
// Everything the ORB hands out as `char*` comes from CORBA_string_alloc or
// CORBA_string_dup and is freed with CORBA_string_free; all three accept null.
#ifndef NORVEX_BASE_CORBA_STRING_H
#define NORVEX_BASE_CORBA_STRING_H

#include "norvex/base/corba_types.h"

// A new text of `length` characters plus the terminating NUL, all zero.
char* CORBA_string_alloc(CORBA_ULong length);
// A new copy of `text`; null gives null.
char* CORBA_string_dup(const char* text);
// Frees a text from the two functions above; null is ignored.
void CORBA_string_free(char* text);

// Owns one text (or null). Assigning a `char*` adopts it; assigning a
// `const char*` or another holder copies the text.
class CORBA_String_var {
 public:
  CORBA_String_var() noexcept : text_(nullptr) {}
  CORBA_String_var(char* adopted) noexcept : text_(adopted) {}           // NOLINT: mapping form
  CORBA_String_var(const char* text) : text_(CORBA_string_dup(text)) {}  // NOLINT: mapping form
  CORBA_String_var(const CORBA_String_var& other) : text_(CORBA_string_dup(other.text_)) {}
  CORBA_String_var(CORBA_String_var&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
  ~CORBA_String_var() { CORBA_string_free(text_); }

  CORBA_String_var& operator=(char* adopted) noexcept;
  CORBA_String_var& operator=(const char* text);
  CORBA_String_var& operator=(const CORBA_String_var& other);
  CORBA_String_var& operator=(CORBA_String_var&& other) noexcept;

  operator const char*() const noexcept { return text_; }  // NOLINT: mapping form
  const char* in() const noexcept { return text_; }
  char*& inout() noexcept { return text_; }
  // Frees the held text and hands out the slot for a callee to fill.
  char*& out() noexcept;
  // Gives up ownership: the caller frees the result.
  char* _retn() noexcept;

 private:
  char* text_;
};

#endif  // NORVEX_BASE_CORBA_STRING_H
