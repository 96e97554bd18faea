/*
 * Wire functions for ASFTypes_ObjectInfos and for the sequence of text sequences, plus the Any
 * operators of the record and of the three sequence types.
 */
#include "ASFTypes/data_types.h"

namespace {

// The fewest bytes a text sequence takes on the wire: its length.
constexpr size_t kMinTextSequenceSize = 4;

}  // namespace

// The three functions list the members in one order, and that order is the wire layout, so a new
// member must be added to all three.
void OBMarshalCount(const ASFTypes_ObjectInfos& value, CORBA_ULong& size) {
  OBMarshalCountMembers(size, value.hostName, value.platformId, value.processId, value.objectIOR);
}

void OBMarshal(const ASFTypes_ObjectInfos& value, OBWritePos& pos) {
  OBMarshalMembers(pos, value.hostName, value.platformId, value.processId, value.objectIOR);
}

void OBUnmarshal(ASFTypes_ObjectInfos& value, OBReadPos& pos, bool swap) {
  OBUnmarshalMembers(pos, swap, value.hostName, value.platformId, value.processId, value.objectIOR);
}

TESSARAN_IDL_DEFINE_SEQUENCE_MARSHAL(ASFTypes_UTF8StringSeqSeq, kMinTextSequenceSize)

TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_ObjectInfos, ASFTypes__tc_ObjectInfos)
TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_UTF8StringSeq, ASFTypes__tc_seq_UTF8String)
TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_UTF8StringSeqSeq, ASFTypes__tc_seq_UTF8StringSeq)
TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_ObjectSeq, ASFTypes__tc_seq_Object)
