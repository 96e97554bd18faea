// OBStrSeq: the sequence of strings. Its elements are CORBA_String_var, so each
// element owns its text: assigning a `char*` adopts it, a `const char*` copies it.
#ifndef NORVEX_SEQ_OB_STR_SEQ_H
#define NORVEX_SEQ_OB_STR_SEQ_H

#include "norvex/base/corba_string.h"
#include "norvex/seq/ob_var_seq.h"

typedef OBVarSeq<CORBA_String_var> OBStrSeq;

#endif  // NORVEX_SEQ_OB_STR_SEQ_H
