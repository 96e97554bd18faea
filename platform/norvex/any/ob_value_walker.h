// Walking one marshalled value by its type code, without a C++ type for it:
// how an Any that arrived from the wire finds its value's extent, and how its
// octets are written out again (in host byte order, at the new alignment).
//
// Every kind of value a supported type code describes is walked, with the
// checks of the primitives (bytes left, counts, string NULs); wide characters,
// value boxes and native values are not supported (CORBA_MARSHAL). Nesting
// (Anys in Anys) is limited, and so is the number of values one walk visits:
// a fixed budget plus a few per byte read (CORBA_MARSHAL beyond), so values
// that take no bytes cannot make a small input walk without end.
#ifndef NORVEX_ANY_OB_VALUE_WALKER_H
#define NORVEX_ANY_OB_VALUE_WALKER_H

#include "norvex/cdr/ob_cdr_pos.h"
#include "norvex/typecode/corba_typecode.h"

// Reads one value of type `tc` at `in` (in the other byte order when `swap`);
// when `out` is given writes it there, when `size` is given adds what writing
// it takes. Either may be null; with both null the value is only checked and
// skipped.
void OBWalkValue(CORBA_TypeCode_ptr tc, OBReadPos& in, bool swap, OBWritePos* out, CORBA_ULong* size);

#endif  // NORVEX_ANY_OB_VALUE_WALKER_H
