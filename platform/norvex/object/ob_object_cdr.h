// CDR of object references: the IOR; a null reference is written as the nil
// IOR (empty type id, no profiles). Reading gives a new plain CORBA_Object
// (count 1) bound to the IOR, or null for a nil IOR; the output's old value is
// not looked at. A reference that was never bound (a local object) cannot be
// written: CORBA_MARSHAL (COMPLETED_NO).
#ifndef NORVEX_OBJECT_OB_OBJECT_CDR_H
#define NORVEX_OBJECT_OB_OBJECT_CDR_H

#include "norvex/cdr/ob_cdr_pos.h"
#include "norvex/object/corba_object.h"
#include "norvex/seq/ob_obj_seq.h"

void OBMarshalCount(CORBA_Object* obj, CORBA_ULong& size);
void OBMarshal(CORBA_Object* obj, OBWritePos& pos);
void OBUnmarshal(CORBA_Object*& obj, OBReadPos& pos, bool swap);

// Sequences of plain references (ASFTypes::ObjectSeq and the like).
void OBMarshalCount(const OBObjSeq<CORBA_Object>& seq, CORBA_ULong& size);
void OBMarshal(const OBObjSeq<CORBA_Object>& seq, OBWritePos& pos);
void OBUnmarshal(OBObjSeq<CORBA_Object>& seq, OBReadPos& pos, bool swap);

#endif  // NORVEX_OBJECT_OB_OBJECT_CDR_H
