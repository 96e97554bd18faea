/*
 * Gives each basic CDR type its three operations through one template per step. Counting adds the
 * alignment padding and the size to a running total. Writing pads with zeros and copies the host
 * bytes. Reading skips the padding, copies the bytes and reverses them when the data's byte order
 * differs from the host's.
 */
#include "norvex/cdr/ob_marshal_basic.h"

#include <cstring>

#include "norvex/base/byte_order.h"

namespace {

template <class T>
void CountFixed(CORBA_ULong& size) {
  // Example: a double counted at size 12 pads to 16, then adds 8, giving 24.
  OBCountAlign(size, sizeof(T));
  OBCountAdd(size, sizeof(T));
}

template <class T>
void WriteFixed(T value, OBWritePos& pos) {
  pos.align(sizeof(T));
  std::memcpy(pos.take(sizeof(T)), &value, sizeof(T));
}

template <class T>
void ReadFixed(T& value, OBReadPos& pos, bool swap) {
  pos.align(sizeof(T));
  // The bytes are copied into a local array first, so the swap reverses that copy and never alters
  // the message data.
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, pos.take(sizeof(T)), sizeof(T));
  if (swap) OBSwapBytes(bytes, sizeof(T));
  std::memcpy(&value, bytes, sizeof(T));
}

}  // namespace

// Each use of the macro stamps out the count, write and read overloads for one type.
#define NORVEX_DEFINE_BASIC_CDR(TYPE)                                           \
  void OBMarshalCount(TYPE, CORBA_ULong& size) { CountFixed<TYPE>(size); }      \
  void OBMarshal(TYPE value, OBWritePos& pos) { WriteFixed<TYPE>(value, pos); } \
  void OBUnmarshal(TYPE& value, OBReadPos& pos, bool swap) { ReadFixed<TYPE>(value, pos, swap); }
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

void OBUnmarshal(CORBA_Boolean& value, OBReadPos& pos, bool) { value = *pos.take(1) != 0; }
