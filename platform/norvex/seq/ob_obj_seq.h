// OBObjSeq<T>: the sequence of object references of interface class T (on
// CORBA_Object for plain references). Each element is an OBObjVar<T> holding one
// count; copying the sequence adds a count per element.
#ifndef NORVEX_SEQ_OB_OBJ_SEQ_H
#define NORVEX_SEQ_OB_OBJ_SEQ_H

#include "norvex/seq/ob_obj_var.h"
#include "norvex/seq/ob_var_seq.h"

template <class T>
using OBObjSeq = OBVarSeq<OBObjVar<T> >;

#endif  // NORVEX_SEQ_OB_OBJ_SEQ_H
