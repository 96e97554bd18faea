/*
 * Gives the blob record and its sequence their wire encoding. It also gives the blob types and the
 * six enumerations their Any operators, each tied to its type code from typecodes.h. The sequence
 * code receives kMinBlobSize as the least size of one element.
 */
#include "OVVSKServer/types.h"

namespace {

// The fewest bytes a blob takes on the wire: the lengths of its two sequences.
constexpr size_t kMinBlobSize = 8;

}  // namespace

// Counting, writing and reading name the members in one order, mimeType then blobContent, so a
// change must touch all three alike.
void OBMarshalCount(const OVVSKServer_Blob& value, CORBA_ULong& size) {
  OBMarshalCountMembers(size, value.mimeType, value.blobContent);
}
void OBMarshal(const OVVSKServer_Blob& value, OBWritePos& pos) {
  OBMarshalMembers(pos, value.mimeType, value.blobContent);
}
void OBUnmarshal(OVVSKServer_Blob& value, OBReadPos& pos, bool swap) {
  OBUnmarshalMembers(pos, swap, value.mimeType, value.blobContent);
}

TESSARAN_IDL_DEFINE_SEQUENCE_MARSHAL(OVVSKServer_BlobSeq, kMinBlobSize)

TESSARAN_IDL_DEFINE_VALUE_ANY(OVVSKServer_Blob, OVVSKServer__tc_Blob)
TESSARAN_IDL_DEFINE_VALUE_ANY(OVVSKServer_BlobSeq, OVVSKServer__tc_seq_Blob)
TESSARAN_IDL_DEFINE_ENUM_ANY(OVVSKServer_TokenMode, OVVSKServer__tc_TokenMode)
TESSARAN_IDL_DEFINE_ENUM_ANY(OVVSKServer_CancelMode, OVVSKServer__tc_CancelMode)
TESSARAN_IDL_DEFINE_ENUM_ANY(OVVSKServer_DrillMode, OVVSKServer__tc_DrillMode)
TESSARAN_IDL_DEFINE_ENUM_ANY(OVVSKServer_GetPagesMode, OVVSKServer__tc_GetPagesMode)
TESSARAN_IDL_DEFINE_ENUM_ANY(OVVSKServer_SaveDocType, OVVSKServer__tc_SaveDocType)
TESSARAN_IDL_DEFINE_ENUM_ANY(OVVSKServer_DPOutputFormat, OVVSKServer__tc_DPOutputFormat)
