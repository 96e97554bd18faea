/*
 * Marshalling functions and Any operators for the records and sequences of module ci. For each
 * record, the count, write and read functions walk the same members in the same order. Changing
 * one of them without the other two would put the size and the wire layout out of step. Sequences
 * go through the generic element walk.
 */
#include "ci/records.h"

namespace {

// The fewest bytes an element takes on the wire: a long, a boolean and a
// length; a long and a length.
constexpr size_t kMinAuthObjIdsSize = 9;
// Worked out: 4 (sourceId) + 1 (bSourceAuth) + 4 (length of an empty objectIds) = 9, and 4
// (m_msgID) + 4 (length of an empty m_paramValues) = 8.
constexpr size_t kMinExceptionMsgSize = 8;

}  // namespace

void OBMarshalCount(const ci_AuthObjIds& value, CORBA_ULong& size) {
  OBMarshalCountMembers(size, value.sourceId, value.bSourceAuth, value.objectIds);
}
void OBMarshal(const ci_AuthObjIds& value, OBWritePos& pos) {
  OBMarshalMembers(pos, value.sourceId, value.bSourceAuth, value.objectIds);
}
void OBUnmarshal(ci_AuthObjIds& value, OBReadPos& pos, bool swap) {
  OBUnmarshalMembers(pos, swap, value.sourceId, value.bSourceAuth, value.objectIds);
}

// With 90 bytes left, the bound is 90 / 9 = 10 elements, so a larger claimed length is checked
// against it before seq.length grows.
TESSARAN_IDL_DEFINE_SEQUENCE_MARSHAL(ci_AuthObjIdsSeq, kMinAuthObjIdsSize)

void OBMarshalCount(const ci_SATransPassport& value, CORBA_ULong& size) {
  OBMarshalCountMembers(size, value.transID, value.transDate, value.identifier, value.userName, value.cookie);
}
void OBMarshal(const ci_SATransPassport& value, OBWritePos& pos) {
  OBMarshalMembers(pos, value.transID, value.transDate, value.identifier, value.userName, value.cookie);
}
void OBUnmarshal(ci_SATransPassport& value, OBReadPos& pos, bool swap) {
  OBUnmarshalMembers(pos, swap, value.transID, value.transDate, value.identifier, value.userName,
                     value.cookie);
}

void OBMarshalCount(const ci_SATransInfo& value, CORBA_ULong& size) {
  OBMarshalCountMembers(size, value.transID, value.transDate);
}
void OBMarshal(const ci_SATransInfo& value, OBWritePos& pos) {
  OBMarshalMembers(pos, value.transID, value.transDate);
}
void OBUnmarshal(ci_SATransInfo& value, OBReadPos& pos, bool swap) {
  OBUnmarshalMembers(pos, swap, value.transID, value.transDate);
}

void OBMarshalCount(const ci_SACorbaExceptionMsg& value, CORBA_ULong& size) {
  OBMarshalCountMembers(size, value.m_msgID, value.m_paramValues);
}
void OBMarshal(const ci_SACorbaExceptionMsg& value, OBWritePos& pos) {
  OBMarshalMembers(pos, value.m_msgID, value.m_paramValues);
}
void OBUnmarshal(ci_SACorbaExceptionMsg& value, OBReadPos& pos, bool swap) {
  OBUnmarshalMembers(pos, swap, value.m_msgID, value.m_paramValues);
}

// With 80 bytes left, the bound is 80 / 8 = 10 messages.
TESSARAN_IDL_DEFINE_SEQUENCE_MARSHAL(ci_SACorbaExceptionMsgSeq, kMinExceptionMsgSize)

TESSARAN_IDL_DEFINE_VALUE_ANY(ci_AuthObjIds, ci__tc_AuthObjIds)
TESSARAN_IDL_DEFINE_VALUE_ANY(ci_AuthObjIdsSeq, ci__tc_seq_AuthObjIds)
TESSARAN_IDL_DEFINE_VALUE_ANY(ci_SATransPassport, ci__tc_SATransPassport)
TESSARAN_IDL_DEFINE_VALUE_ANY(ci_SATransInfo, ci__tc_SATransInfo)
TESSARAN_IDL_DEFINE_VALUE_ANY(ci_SACorbaExceptionMsg, ci__tc_SACorbaExceptionMsg)
TESSARAN_IDL_DEFINE_VALUE_ANY(ci_SACorbaExceptionMsgSeq, ci__tc_seq_SACorbaExceptionMsg)
TESSARAN_IDL_DEFINE_VALUE_ANY(ci_LongSeq, ci__tc_seq_long)
