/*
 * Opens encapsulations for reading: it checks the byte-order octet, works out whether values must
 * be swapped, and returns a position whose alignment counts from that octet.
 */
#include "norvex/cdr/ob_encapsulation.h"

#include "norvex/base/byte_order.h"
#include "norvex/cdr/ob_marshal_basic.h"

OBReadPos OBEncapsulationReader(const unsigned char* bytes, size_t length, bool& swap) {
  if (length == 0) OBThrowMarshal("empty encapsulation");
  if (bytes[0] > 1) OBThrowMarshal("encapsulation byte-order octet is neither 0 nor 1");
  // Octet 1 means little-endian data, so a big-endian host gets swap set for it.
  swap = (bytes[0] == 1) != OBHostIsLittleEndian();
  return OBReadPos(bytes, length, 1);
}

OBReadPos OBReadEncapsulation(OBReadPos& pos, bool swap, bool& innerSwap) {
  CORBA_ULong length = 0;
  // The length itself is in the enclosing data's byte order; take() then rejects a length larger
  // than what remains.
  OBUnmarshal(length, pos, swap);
  const unsigned char* bytes = pos.take(length);
  return OBEncapsulationReader(bytes, length, innerSwap);
}
