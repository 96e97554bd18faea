// Reading encapsulations: an octet sequence whose first octet gives the byte
// order of what follows and whose alignment restarts at that octet.
#ifndef NORVEX_CDR_OB_ENCAPSULATION_H
#define NORVEX_CDR_OB_ENCAPSULATION_H

#include <cstddef>

#include "norvex/cdr/ob_cdr_pos.h"

// A position over the encapsulation's bytes `bytes[0..length)`, just after the
// byte-order octet; `swap` receives whether its byte order differs from the
// host's. CORBA_MARSHAL for an empty encapsulation or a byte-order octet other
// than 0 or 1.
OBReadPos OBEncapsulationReader(const unsigned char* bytes, size_t length, bool& swap);
// Reads an encapsulation (its length, then its bytes) at `pos` and returns a
// reader over it as above; `pos` moves past it.
OBReadPos OBReadEncapsulation(OBReadPos& pos, bool swap, bool& innerSwap);

#endif  // NORVEX_CDR_OB_ENCAPSULATION_H
