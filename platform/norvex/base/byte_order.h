// Host byte order and the byte swaps CDR's "receiver makes right" needs.
#ifndef NORVEX_BASE_BYTE_ORDER_H
#define NORVEX_BASE_BYTE_ORDER_H

#include <cstdint>
#include <cstring>

// True on little-endian hosts. GIOP carries the sender's order in a flag bit
// (1 = little-endian), so this is also the value of that bit for what we send.
inline bool OBHostIsLittleEndian() {
  const uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

// Reverses `size` bytes in place (size 2, 4, 8 or 16).
inline void OBSwapBytes(unsigned char* bytes, unsigned size) {
  for (unsigned i = 0, j = size - 1; i < j; ++i, --j) {
    const unsigned char t = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = t;
  }
}

#endif  // NORVEX_BASE_BYTE_ORDER_H
