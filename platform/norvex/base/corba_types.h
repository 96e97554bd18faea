// The basic types of the language mapping, fixed in width on every line.
//
// CDR fixes the width of each IDL type; `long` is 64 bits on this platform's
// 64-bit line, so the wire types are the fixed-width integers, never `long`.
#ifndef NORVEX_BASE_CORBA_TYPES_H
#define NORVEX_BASE_CORBA_TYPES_H

#include <cstdint>

typedef unsigned char CORBA_Octet;  // IDL octet: 8 bits, never converted
typedef bool CORBA_Boolean;         // IDL boolean: one octet on the wire, 0 or 1
typedef char CORBA_Char;            // IDL char: one octet (ASCII is all this system sends)
typedef int16_t CORBA_Short;
typedef uint16_t CORBA_UShort;
typedef int32_t CORBA_Long;
typedef uint32_t CORBA_ULong;
typedef int64_t CORBA_LongLong;
typedef uint64_t CORBA_ULongLong;
typedef float CORBA_Float;    // IEEE 754 single precision
typedef double CORBA_Double;  // IEEE 754 double precision

static_assert(sizeof(CORBA_Float) == 4, "CORBA_Float must be a 32-bit IEEE float");
static_assert(sizeof(CORBA_Double) == 8, "CORBA_Double must be a 64-bit IEEE float");
static_assert(sizeof(CORBA_Boolean) == 1, "CORBA_Boolean must be one octet");

#endif  // NORVEX_BASE_CORBA_TYPES_H
