/*
 * Client side of binary data handed over in chunks. The macros bind BinaryDataChunks, a Talky, and
 * PushedBinaryDataHandler, based directly on CORBA_Object, to their ids and typecodes, and the
 * marshal functions lay out the chunk and container records. Each stub marshals its argument if it
 * has one, invokes two-way, restarts on a forwarded reply and reads its result.
 */
#include "ASFTypes/chunking.h"

#include "binding/ob_stub_call.h"

TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(ASFTypes_Chunking_BinaryDataChunks, ASFTypes_Talky,
                                      "IDL:ASFTypes/Chunking/BinaryDataChunks:1.0")
TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(ASFTypes_Chunking_BinaryDataChunks,
                                        ASFTypes_Chunking__tc_BinaryDataChunks)
TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(ASFTypes_Chunking_PushedBinaryDataHandler, CORBA_Object,
                                      "IDL:ASFTypes/Chunking/PushedBinaryDataHandler:1.0")
TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(ASFTypes_Chunking_PushedBinaryDataHandler,
                                        ASFTypes_Chunking__tc_PushedBinaryDataHandler)

void OBMarshalCount(const ASFTypes_Chunking_BinaryDataChunk& value, CORBA_ULong& size) {
  // Counting, writing and reading must name the members in one order, data then hasNext, because
  // that order is the wire layout.
  OBMarshalCountMembers(size, value.data, value.hasNext);
}
void OBMarshal(const ASFTypes_Chunking_BinaryDataChunk& value, OBWritePos& pos) {
  OBMarshalMembers(pos, value.data, value.hasNext);
}
void OBUnmarshal(ASFTypes_Chunking_BinaryDataChunk& value, OBReadPos& pos, bool swap) {
  OBUnmarshalMembers(pos, swap, value.data, value.hasNext);
}

void OBMarshalCount(const ASFTypes_Chunking_BinaryDataContainer& value, CORBA_ULong& size) {
  OBMarshalCountMembers(size, value.error, value.rawData, value.chunks.in());
}
void OBMarshal(const ASFTypes_Chunking_BinaryDataContainer& value, OBWritePos& pos) {
  OBMarshalMembers(pos, value.error, value.rawData, value.chunks.in());
}
void OBUnmarshal(ASFTypes_Chunking_BinaryDataContainer& value, OBReadPos& pos, bool swap) {
  // Reading targets the var itself rather than in(), so the read reference lands in the container.
  OBUnmarshalMembers(pos, swap, value.error, value.rawData, value.chunks);
}

TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_Chunking_BinaryDataChunk, ASFTypes_Chunking__tc_BinaryDataChunk)
TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_Chunking_BinaryDataContainer,
                              ASFTypes_Chunking__tc_BinaryDataContainer)

CORBA_Boolean ASFTypes_Chunking_BinaryDataChunks::hasNext() {
  OBStubCall call(this, "hasNext");
  call.marshal();
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return hasNext();
  // The chunk record also carries its own hasNext flag; this call asks the server separately.
  return call.read<CORBA_Boolean>();
}

ASFTypes_Chunking_BinaryDataChunk* ASFTypes_Chunking_BinaryDataChunks::next() {
  OBStubCall call(this, "next");
  call.marshal();
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return next();
  // release gives the new chunk to the caller, who deletes it.
  return call.readNew<ASFTypes_Chunking_BinaryDataChunk>().release();
}

void ASFTypes_Chunking_BinaryDataChunks::destroy() {
  OBStubCall call(this, "destroy");
  call.marshal();
  // With no result to read, a forwarded reply just runs destroy again.
  if (call.invokeTwoWay() == OBStubCall::kForwarded) destroy();
}

CORBA_ULong ASFTypes_Chunking_PushedBinaryDataHandler::pushBinaryDataChunk(
    const ASFTypes_Chunking_BinaryDataChunk& chunk) {
  OBStubCall call(this, "pushBinaryDataChunk");
  // The chunk is marshalled once per attempt; after a forward, the nested call marshals it again.
  call.marshal(chunk);
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return pushBinaryDataChunk(chunk);
  return call.read<CORBA_ULong>();
}
