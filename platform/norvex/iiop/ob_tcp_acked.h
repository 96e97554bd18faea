// How many bytes the peer's TCP has acknowledged on a connected socket, over
// the connection's whole life (the kernel's own count).
//
// Kept apart from the connection itself because the kernel header that
// declares the count clashes with the C library's TCP header.
#ifndef NORVEX_IIOP_OB_TCP_ACKED_H
#define NORVEX_IIOP_OB_TCP_ACKED_H

#include <cstdint>

// False when the kernel cannot tell (then nothing may be concluded from it).
bool OBTcpBytesAcked(int fd, uint64_t& acked);

#endif  // NORVEX_IIOP_OB_TCP_ACKED_H
