/*
 * Reads and writes CDR strings, as raw char pointers and as CORBA_String_var, whose forms forward
 * to the pointer forms. Counting, writing and reading must agree on one layout: a 4-aligned ulong
 * length that counts the NUL, then the characters and the NUL.
 */
#include "norvex/cdr/ob_marshal_string.h"

#include <cstring>

#include "norvex/cdr/ob_marshal_basic.h"
#include "norvex/except/system_exceptions.h"

void OBMarshalCount(const char* text, CORBA_ULong& size) {
  OBCountAlign(size, 4);
  OBCountAdd(size, 4);
  // A null text counts like the empty string, as 1 byte; "abc" at an aligned offset adds 4 for the
  // length and 4 for the three characters and the NUL.
  OBCountAdd(size, (text != nullptr ? std::strlen(text) : 0) + 1);
}

void OBMarshal(const char* text, OBWritePos& pos) {
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  // The length written is length + 1, which has to fit in a ulong.
  if (length >= 0xffffffffu) throw CORBA_IMP_LIMIT("string longer than 4 GiB", 0, CORBA_COMPLETED_NO);
  OBMarshal(static_cast<CORBA_ULong>(length + 1), pos);
  unsigned char* at = pos.take(length + 1);
  if (length != 0) std::memcpy(at, text, length);
  at[length] = 0;
}

void OBUnmarshal(char*& text, OBReadPos& pos, bool swap) {
  CORBA_ULong length = 0;
  OBUnmarshal(length, pos, swap);
  if (length == 0) OBThrowMarshal("string length 0 (no terminating NUL)");
  const unsigned char* bytes = pos.take(length);
  if (bytes[length - 1] != 0) OBThrowMarshal("string does not end in NUL");
  char* copy = CORBA_string_alloc(length - 1);
  // The copy takes the NUL checked above as well, so the new text is terminated.
  std::memcpy(copy, bytes, length);
  text = copy;
}

void OBMarshalCount(const CORBA_String_var& text, CORBA_ULong& size) { OBMarshalCount(text.in(), size); }

void OBMarshal(const CORBA_String_var& text, OBWritePos& pos) { OBMarshal(text.in(), pos); }

void OBUnmarshal(CORBA_String_var& text, OBReadPos& pos, bool swap) {
  char* read = nullptr;
  OBUnmarshal(read, pos, swap);
  // The String_var takes the new text and frees the one it held.
  text = read;
}
