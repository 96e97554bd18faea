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

#include <cstring>
#include <type_traits>

#include "norvex/base/byte_order.h"
#include "norvex/base/corba_types.h"
#include "norvex/cdr/ob_cdr_pos.h"

// Inline: every request and reply header is made of these.
template <class T>
inline void OBMarshalCountFixed(CORBA_ULong& size) {
  OBCountAlign(size, sizeof(T));
  OBCountAdd(size, sizeof(T));
}
template <class T>
inline void OBMarshalFixed(T value, OBWritePos& pos) {
  pos.align(sizeof(T));
  std::memcpy(pos.take(sizeof(T)), &value, sizeof(T));
}
template <class T>
inline void OBUnmarshalFixed(T& value, OBReadPos& pos, bool swap) {
  pos.align(sizeof(T));
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, pos.take(sizeof(T)), sizeof(T));
  if (swap) OBSwapBytes(bytes, sizeof(T));
  std::memcpy(&value, bytes, sizeof(T));
}

#define NORVEX_DEFINE_BASIC_CDR(TYPE)                                                      \
  inline void OBMarshalCount(TYPE, CORBA_ULong& size) { OBMarshalCountFixed<TYPE>(size); } \
  inline void OBMarshal(TYPE value, OBWritePos& pos) { OBMarshalFixed<TYPE>(value, pos); } \
  inline void OBUnmarshal(TYPE& value, OBReadPos& pos, bool swap) {                        \
    OBUnmarshalFixed<TYPE>(value, pos, swap);                                              \
  }
NORVEX_DEFINE_BASIC_CDR(CORBA_Octet)
NORVEX_DEFINE_BASIC_CDR(CORBA_Char)
NORVEX_DEFINE_BASIC_CDR(CORBA_Short)
NORVEX_DEFINE_BASIC_CDR(CORBA_UShort)
NORVEX_DEFINE_BASIC_CDR(CORBA_Long)
NORVEX_DEFINE_BASIC_CDR(CORBA_ULong)
NORVEX_DEFINE_BASIC_CDR(CORBA_LongLong)
NORVEX_DEFINE_BASIC_CDR(CORBA_ULongLong)
NORVEX_DEFINE_BASIC_CDR(CORBA_Float)
NORVEX_DEFINE_BASIC_CDR(CORBA_Double)
#undef NORVEX_DEFINE_BASIC_CDR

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
inline void OBUnmarshal(CORBA_Boolean& value, OBReadPos& pos, bool) { value = *pos.take(1) != 0; }

#endif  // NORVEX_CDR_OB_MARSHAL_BASIC_H
