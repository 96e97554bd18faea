/*
 * Holds the out-of-line raising paths of the CDR positions and counters; short or malformed reads
 * use COMPLETED_MAYBE, while write overflows and size overflows use COMPLETED_NO.
 */
#include "norvex/cdr/ob_cdr_pos.h"

#include <cstring>

#include "norvex/except/system_exceptions.h"

void OBThrowMarshal(const char* reason) { throw CORBA_MARSHAL(reason, 0, CORBA_COMPLETED_MAYBE); }

void OBWritePos::throwOverflow() {
  throw CORBA_MARSHAL("marshalled more than the counted size", 0, CORBA_COMPLETED_NO);
}

void OBReadPos::throwShort(const char* reason) { OBThrowMarshal(reason); }

void OBReadPos::checkCount(CORBA_ULong count, size_t minElementSize) const {
  // 64-bit arithmetic: a 32-bit count times a small size cannot overflow it.
  if (static_cast<unsigned long long>(count) * minElementSize > remaining()) {
    // Example: a count of 0xffffffff with 4-byte elements asks for about 17 billion bytes, more
    // than any remaining data, so it fails before anything is allocated.
    OBThrowMarshal("sequence count larger than the data left");
  }
}

void OBThrowCountOverflow() { throw CORBA_IMP_LIMIT("message larger than 4 GiB", 0, CORBA_COMPLETED_NO); }
