// CORBA_Any: a value of any IDL type together with its type code.
//
// The Any holds one of:
//  - nothing (type tk_null, the default);
//  - a value handed over by replace(): with an OBInfo for records,
//    exceptions and sequences; without one for the kinds the ORB knows by the
//    unaliased type code: the numbers, boolean, char and octet (a heap
//    CORBA_<type>), enums (a heap CORBA_ULong), strings (a `char*` from the
//    string allocator), object references (a heap OBObjVar<CORBA_Object>),
//    type codes (a heap CORBA_TypeCode_var) and Anys (a heap CORBA_Any);
//  - the value's marshalled octets as they arrived, with their byte order
//    and their alignment, until a typed extraction decodes them once
//    (_OB_decodeOctets) and keeps the value instead.
// An owning Any frees its value when it is replaced or destroyed. Copies are
// deep. The type check (check_type) is CORBA_TypeCode::equal.
#ifndef NORVEX_ANY_CORBA_ANY_H
#define NORVEX_ANY_CORBA_ANY_H

#include <vector>

#include "norvex/any/ob_info.h"
#include "norvex/typecode/corba_typecode.h"

class CORBA_Any {
 public:
  CORBA_Any();
  CORBA_Any(const CORBA_Any& other);
  CORBA_Any& operator=(const CORBA_Any& other);
  ~CORBA_Any();

  // Holds `value` of type `tc` (duplicated). With `adopt` the Any frees the
  // value later; `info` is the type's support object (null for the kinds the
  // ORB knows, see above). CORBA_BAD_PARAM for a null type code, a missing
  // value, or a kind that needs an OBInfo without one.
  void replace(CORBA_TypeCode_ptr tc, void* value, bool adopt, OBInfo* info = nullptr);

  // The type code (kept by the Any; never null).
  CORBA_TypeCode_ptr type() const noexcept { return tc_.in(); }
  // The held value; null when there is none or only octets are held.
  const void* value() const noexcept { return value_; }
  bool check_type(CORBA_TypeCode_ptr tc) const;

  // Octets of a value that arrived from the wire (see OBUnmarshal).
  bool _OB_holdsOctets() const noexcept { return holdsOctets_; }
  // Decodes held octets into a value (with `info`, or by the ORB's own kinds)
  // and keeps that value instead; does nothing when a value is held.
  void _OB_decodeOctets(OBInfo* info) const;
  // Holds the octets of a value of type `tc`: `octets` starts `phase` bytes
  // before the value (phase = the value's offset modulo 8 in its stream) so
  // alignment inside it is kept; `swap` when their byte order is not the host's.
  void _OB_setOctets(CORBA_TypeCode_ptr tc, std::vector<unsigned char> octets, unsigned phase, bool swap);

  // Writes the value (after the type code, which the caller writes).
  void _OB_marshalValue(OBWritePos& pos) const;
  void _OB_marshalValueCount(CORBA_ULong& size) const;

 private:
  void clear() noexcept;
  void copyFrom(const CORBA_Any& other);

  CORBA_TypeCode_var tc_;
  // mutable: decoding octets on extraction changes the representation only.
  mutable void* value_;
  mutable bool owns_;
  mutable OBInfo* info_;
  mutable std::vector<unsigned char> octets_;
  mutable unsigned phase_;
  mutable bool octetsSwap_;
  mutable bool holdsOctets_;
};

// CDR of an Any: its type code, then its value. Reading keeps the value as
// octets (with their byte order) until a typed extraction decodes it.
void OBMarshalCount(const CORBA_Any& any, CORBA_ULong& size);
void OBMarshal(const CORBA_Any& any, OBWritePos& pos);
void OBUnmarshal(CORBA_Any& any, OBReadPos& pos, bool swap);

#endif  // NORVEX_ANY_CORBA_ANY_H
