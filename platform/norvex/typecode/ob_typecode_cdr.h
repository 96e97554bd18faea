// CDR of type codes.
//
// Writing copies the type code's own encoding (host byte order, no
// indirections) at a 4-aligned position. Reading accepts either byte order,
// restarts alignment and byte order at each nested encapsulation, follows
// indirections (kind 0xffffffff) only to a type code that started earlier in
// the same outermost type code and is complete (recursive type codes are
// refused), limits nesting, and bounds every count by the bytes left; anything
// else raises CORBA_MARSHAL. A null type code cannot be written
// (CORBA_BAD_TYPECODE).
#ifndef NORVEX_TYPECODE_OB_TYPECODE_CDR_H
#define NORVEX_TYPECODE_OB_TYPECODE_CDR_H

#include <cstddef>

#include "norvex/cdr/ob_cdr_pos.h"
#include "norvex/typecode/corba_typecode.h"

void OBMarshalCount(CORBA_TypeCode_ptr tc, CORBA_ULong& size);
void OBMarshal(CORBA_TypeCode_ptr tc, OBWritePos& pos);
// Stores a new type code (count 1) in `tc`, an output: its old value is not looked at.
void OBUnmarshal(CORBA_TypeCode_ptr& tc, OBReadPos& pos, bool swap);

// A new type code from an encapsulation: byte-order octet, then the type code,
// nothing after it.
CORBA_TypeCode_ptr OBReadTypeCodeEncapsulation(const unsigned char* bytes, size_t length);

// How deeply type codes may nest (encapsulations inside encapsulations).
constexpr int kOBMaxTypeCodeDepth = 64;

#endif  // NORVEX_TYPECODE_OB_TYPECODE_CDR_H
