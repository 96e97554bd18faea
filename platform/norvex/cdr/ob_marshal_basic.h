// CDR of the basic types: OBMarshalCount(value, size), OBMarshal(value, pos)
// and OBUnmarshal(value, pos, swap) for octet, boolean, char, short, ushort,
// long, ulong, long long, unsigned long long, float and double.
//
// Values are written in host byte order at their natural alignment relative
// to the position's start; `swap` tells a reader that the data is in the other
// byte order. A boolean is one octet, written unaligned as 0 or 1; any non-zero
// octet reads as true. An enum travels as its ulong value.
#ifndef NORVEX_CDR_OB_MARSHAL_BASIC_H
#define NORVEX_CDR_OB_MARSHAL_BASIC_H

#include <type_traits>

#include "norvex/base/corba_types.h"
#include "norvex/cdr/ob_cdr_pos.h"

#define NORVEX_DECLARE_BASIC_CDR(TYPE)                \
  void OBMarshalCount(TYPE value, CORBA_ULong& size); \
  void OBMarshal(TYPE value, OBWritePos& pos);        \
  void OBUnmarshal(TYPE& value, OBReadPos& pos, bool swap);
NORVEX_DECLARE_BASIC_CDR(CORBA_Octet)
NORVEX_DECLARE_BASIC_CDR(CORBA_Char)
NORVEX_DECLARE_BASIC_CDR(CORBA_Short)
NORVEX_DECLARE_BASIC_CDR(CORBA_UShort)
NORVEX_DECLARE_BASIC_CDR(CORBA_Long)
NORVEX_DECLARE_BASIC_CDR(CORBA_ULong)
NORVEX_DECLARE_BASIC_CDR(CORBA_LongLong)
NORVEX_DECLARE_BASIC_CDR(CORBA_ULongLong)
NORVEX_DECLARE_BASIC_CDR(CORBA_Float)
NORVEX_DECLARE_BASIC_CDR(CORBA_Double)
#undef NORVEX_DECLARE_BASIC_CDR

// Booleans take exactly `bool`: a pointer must never convert to a boolean and
// be written as one octet by mistake.
template <class T, typename std::enable_if<std::is_same<T, bool>::value, int>::type = 0>
inline void OBMarshalCount(T, CORBA_ULong& size) {
  OBCountAdd(size, 1);
}
template <class T, typename std::enable_if<std::is_same<T, bool>::value, int>::type = 0>
inline void OBMarshal(T value, OBWritePos& pos) {
  *pos.take(1) = value ? 1 : 0;
}
void OBUnmarshal(CORBA_Boolean& value, OBReadPos& pos, bool swap);

#endif  // NORVEX_CDR_OB_MARSHAL_BASIC_H
