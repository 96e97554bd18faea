/*
 * Marshals references as their bound IOR, writing one shared static nil IOR for null.
 * Unmarshalling builds a new CORBA_Object bound to the IOR read. Sequences are written as an
 * unsigned long length followed by one IOR per element, and counting mirrors that layout exactly.
 */
#include "norvex/object/ob_object_cdr.h"

#include "norvex/cdr/ob_marshal_basic.h"
#include "norvex/cdr/ob_marshal_seq.h"
#include "norvex/except/system_exceptions.h"

namespace {

// The fewest bytes an IOR takes: an empty type id (length and NUL), padding
// aside, and the profile count.
constexpr size_t kMinIorSize = 9;

// The IOR written for a reference; null for a null reference.
std::shared_ptr<const OBReferenceState> StateToWrite(CORBA_Object* obj) {
  if (obj == nullptr) return nullptr;
  std::shared_ptr<const OBReferenceState> state = obj->_OB_state();
  // An unbound object has no IOR to write, so it fails here rather than going out as a nil
  // reference.
  if (!state) throw CORBA_MARSHAL("a local object cannot be marshalled", 0, CORBA_COMPLETED_NO);
  return state;
}

const OBIor& NilIor() {
  static const OBIor nil;
  return nil;
}

}  // namespace

void OBMarshalCount(CORBA_Object* obj, CORBA_ULong& size) {
  const std::shared_ptr<const OBReferenceState> state = StateToWrite(obj);
  (state ? state->ior : NilIor()).marshalCount(size);
}

void OBMarshal(CORBA_Object* obj, OBWritePos& pos) {
  const std::shared_ptr<const OBReferenceState> state = StateToWrite(obj);
  (state ? state->ior : NilIor()).marshal(pos);
}

void OBUnmarshal(CORBA_Object*& obj, OBReadPos& pos, bool swap) {
  OBIor ior;
  ior.unmarshal(pos, swap);
  if (ior.isNil()) {
    obj = nullptr;
    return;
  }
  CORBA_Object_var read(new CORBA_Object);
  read->_OB_bind(ior);
  obj = read._retn();
}

void OBMarshalCount(const OBObjSeq<CORBA_Object>& seq, CORBA_ULong& size) {
  // Mirrors OBMarshal below: a 4-aligned unsigned long length, then each element's IOR.
  OBCountAlign(size, 4);
  OBCountAdd(size, 4);
  for (CORBA_ULong i = 0; i < seq.length(); ++i) OBMarshalCount(seq[i].in(), size);
}

void OBMarshal(const OBObjSeq<CORBA_Object>& seq, OBWritePos& pos) {
  OBMarshal(seq.length(), pos);
  for (CORBA_ULong i = 0; i < seq.length(); ++i) OBMarshal(seq[i].in(), pos);
}

void OBUnmarshal(OBObjSeq<CORBA_Object>& seq, OBReadPos& pos, bool swap) {
  CORBA_ULong length = 0;
  // kMinIorSize, the fewest bytes one element can take, goes to the length read before seq.length
  // allocates that many slots.
  OBUnmarshalLength(length, pos, swap, kMinIorSize);
  seq.length(length);
  // out() releases any element already in the slot before the read fills it.
  for (CORBA_ULong i = 0; i < length; ++i) OBUnmarshal(seq[i].out(), pos, swap);
}
