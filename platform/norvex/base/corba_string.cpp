/*
 * Implements the string allocator and CORBA_String_var's ownership moves; every text is a new[]
 * char array that CORBA_string_free releases with delete[].
 */
#include "norvex/base/corba_string.h"

#include <cstring>
#include <new>

char* CORBA_string_alloc(CORBA_ULong length) {
  // The length comes from 32 bits, so length + 1 cannot overflow size_t.
  return new char[static_cast<size_t>(length) + 1]();
}

char* CORBA_string_dup(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  // The copy includes the terminating NUL.
  std::memcpy(copy, text, n + 1);
  return copy;
}

void CORBA_string_free(char* text) { delete[] text; }

CORBA_String_var& CORBA_String_var::operator=(char* adopted) noexcept {
  // Assigning the text already held must not free it.
  if (adopted != text_) {
    CORBA_string_free(text_);
    text_ = adopted;
  }
  return *this;
}

CORBA_String_var& CORBA_String_var::operator=(const char* text) {
  if (text != text_) {
    // Copies before freeing, so a text that points into the held one is still valid while it is
    // read.
    char* copy = CORBA_string_dup(text);
    CORBA_string_free(text_);
    text_ = copy;
  }
  return *this;
}

CORBA_String_var& CORBA_String_var::operator=(const CORBA_String_var& other) {
  return *this = static_cast<const char*>(other.text_);
}

CORBA_String_var& CORBA_String_var::operator=(CORBA_String_var&& other) noexcept {
  if (this != &other) {
    CORBA_string_free(text_);
    text_ = other.text_;
    other.text_ = nullptr;
  }
  return *this;
}

char*& CORBA_String_var::out() noexcept {
  // Frees first, so a callee filling the slot cannot leak the old text.
  CORBA_string_free(text_);
  text_ = nullptr;
  return text_;
}

char* CORBA_String_var::_retn() noexcept {
  char* text = text_;
  text_ = nullptr;
  return text;
}
