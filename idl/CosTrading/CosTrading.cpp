#include "CosTrading/CosTrading.h"

namespace {

// The fewest bytes an element takes on the wire. A property or policy: a
// string (its length and NUL) and an Any (at least a type-code kind). An
// offer: a reference (an empty type id and the profile count) and a length.
constexpr size_t kMinPropertySize = 9;
constexpr size_t kMinOfferSize = 13;

}  // namespace

void OBMarshalCount(const CosTrading_Property& value, CORBA_ULong& size) {
  OBMarshalCountMembers(size, value.name, value.value);
}
void OBMarshal(const CosTrading_Property& value, OBWritePos& pos) {
  OBMarshalMembers(pos, value.name, value.value);
}
void OBUnmarshal(CosTrading_Property& value, OBReadPos& pos, bool swap) {
  OBUnmarshalMembers(pos, swap, value.name, value.value);
}

void OBMarshalCount(const CosTrading_Policy& value, CORBA_ULong& size) {
  OBMarshalCountMembers(size, value.name, value.value);
}
void OBMarshal(const CosTrading_Policy& value, OBWritePos& pos) {
  OBMarshalMembers(pos, value.name, value.value);
}
void OBUnmarshal(CosTrading_Policy& value, OBReadPos& pos, bool swap) {
  OBUnmarshalMembers(pos, swap, value.name, value.value);
}

void OBMarshalCount(const CosTrading_Offer& value, CORBA_ULong& size) {
  OBMarshalCountMembers(size, value.reference.in(), value.properties);
}
void OBMarshal(const CosTrading_Offer& value, OBWritePos& pos) {
  OBMarshalMembers(pos, value.reference.in(), value.properties);
}
void OBUnmarshal(CosTrading_Offer& value, OBReadPos& pos, bool swap) {
  CORBA_Object* reference = nullptr;
  OBUnmarshal(reference, pos, swap);
  value.reference = reference;  // releases the previous reference
  OBUnmarshal(value.properties, pos, swap);
}

TESSARAN_IDL_DEFINE_SEQUENCE_MARSHAL(CosTrading_PropertySeq, kMinPropertySize)
TESSARAN_IDL_DEFINE_SEQUENCE_MARSHAL(CosTrading_OfferSeq, kMinOfferSize)
TESSARAN_IDL_DEFINE_SEQUENCE_MARSHAL(CosTrading_PolicySeq, kMinPropertySize)

TESSARAN_IDL_DEFINE_VALUE_ANY(CosTrading_Property, CosTrading__tc_Property)
TESSARAN_IDL_DEFINE_VALUE_ANY(CosTrading_PropertySeq, CosTrading__tc_seq_Property)
TESSARAN_IDL_DEFINE_VALUE_ANY(CosTrading_Offer, CosTrading__tc_Offer)
TESSARAN_IDL_DEFINE_VALUE_ANY(CosTrading_OfferSeq, CosTrading__tc_seq_Offer)
TESSARAN_IDL_DEFINE_VALUE_ANY(CosTrading_Policy, CosTrading__tc_Policy)
TESSARAN_IDL_DEFINE_VALUE_ANY(CosTrading_PolicySeq, CosTrading__tc_seq_Policy)
TESSARAN_IDL_DEFINE_ENUM_ANY(CosTrading_FollowOption, CosTrading__tc_FollowOption)
