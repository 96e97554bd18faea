#include "ASFTypes/intra_service.h"

namespace {

// The fewest bytes a reference takes on the wire: an empty type id (its
// length and NUL) and the profile count.
constexpr size_t kMinReferenceSize = 9;

}  // namespace

TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(ASFTypes_IntraService, CORBA_Object, "IDL:ASFTypes/IntraService:1.0")
TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(ASFTypes_IntraService, ASFTypes__tc_IntraService)

void OBMarshalCount(const ASFTypes_IntraServiceSeq& value, CORBA_ULong& size) {
  OBCountAlign(size, 4);
  OBCountAdd(size, 4);
  for (CORBA_ULong i = 0; i < value.length(); ++i) OBMarshalCount(value[i].in(), size);
}

void OBMarshal(const ASFTypes_IntraServiceSeq& value, OBWritePos& pos) {
  OBMarshal(value.length(), pos);
  for (CORBA_ULong i = 0; i < value.length(); ++i) OBMarshal(value[i].in(), pos);
}

void OBUnmarshal(ASFTypes_IntraServiceSeq& value, OBReadPos& pos, bool swap) {
  OBUnmarshalElements(value, pos, swap, kMinReferenceSize);
}

TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_IntraServiceSeq, ASFTypes__tc_seq_IntraService)
