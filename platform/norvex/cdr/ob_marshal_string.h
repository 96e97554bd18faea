// CDR of strings: the length including the terminating NUL (ulong), the
// characters, the NUL.
//
// A null text is written as the empty string. Reading requires a length of at
// least 1, no more than the bytes left, and a NUL as the last byte (else
// CORBA_MARSHAL). OBUnmarshal into `char*&` stores a new text without looking
// at the old value (it is an output); into a CORBA_String_var it replaces and
// frees the held text.
#ifndef NORVEX_CDR_OB_MARSHAL_STRING_H
#define NORVEX_CDR_OB_MARSHAL_STRING_H

#include "norvex/base/corba_string.h"
#include "norvex/cdr/ob_cdr_pos.h"

void OBMarshalCount(const char* text, CORBA_ULong& size);
void OBMarshal(const char* text, OBWritePos& pos);
void OBUnmarshal(char*& text, OBReadPos& pos, bool swap);

void OBMarshalCount(const CORBA_String_var& text, CORBA_ULong& size);
void OBMarshal(const CORBA_String_var& text, OBWritePos& pos);
void OBUnmarshal(CORBA_String_var& text, OBReadPos& pos, bool swap);

#endif  // NORVEX_CDR_OB_MARSHAL_STRING_H
