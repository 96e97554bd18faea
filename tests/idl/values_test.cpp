// The generated records, sequences and enums: value semantics, their CDR
// (what the count promises is what is written; what is written reads back),
// and their Any operators.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ASFTypes/ASFTypes.h"
#include "CosTrading/CosTrading.h"
#include "OVVSKServer/OVVSKServer.h"
#include "ci/ci.h"
#include "ovvsk_operations.h"
#include "scripted_channel.h"

namespace idl_test {
namespace {

// The length is set before the loop so that operator[] is in range: Longs({4, -5, 6}) has length
// 3, and element 1 is -5.
ci_LongSeq Longs(std::initializer_list<CORBA_Long> values) {
  ci_LongSeq seq;
  seq.length(static_cast<CORBA_ULong>(values.size()));
  CORBA_ULong i = 0;
  for (CORBA_Long v : values) seq[i++] = v;
  return seq;
}

// Marshals `value` at `offset` bytes after an 8-aligned start, checking that
// it writes exactly what it counted, and reads it back into `read`.
template <class T>
void RoundTrip(const T& value, T& read, CORBA_ULong offset = 0, bool* counted = nullptr) {
  // The count starts at the offset, so alignment padding is computed from the buffer's aligned
  // start and the buffer covers those leading octets too.
  CORBA_ULong size = offset;
  OBMarshalCount(value, size);
  OBBuffer buffer(size);
  OBWritePos out(buffer, offset);
  OBMarshal(value, out);
  // Zero remaining means marshal wrote exactly as many octets as OBMarshalCount counted.
  EXPECT_EQ(0u, out.remaining()) << "marshal count and marshal disagree";
  OBReadPos in(buffer, offset);
  OBUnmarshal(read, in, false);
  // Zero remaining also means unmarshal used every written octet, no more and no fewer.
  EXPECT_EQ(0u, in.remaining());
  if (counted != nullptr) *counted = true;
}

TEST(IdlValues, RecordsStartWithZeroNumbersAndEmptyMembers) {
  ci_AuthObjIds ids;
  EXPECT_EQ(0, ids.sourceId);
  EXPECT_FALSE(ids.bSourceAuth);
  // A default sequence allocates nothing: maximum 0, length 0, null data, with release set for any
  // buffer it later allocates.
  EXPECT_EQ(0u, ids.objectIds.maximum());
  EXPECT_EQ(0u, ids.objectIds.length());
  EXPECT_TRUE(ids.objectIds.release());
  EXPECT_EQ(nullptr, ids.objectIds.data());

  ASFTypes_ObjectInfos infos;
  // An unset string member is null, not an empty string.
  EXPECT_EQ(nullptr, infos.hostName.in());
  EXPECT_EQ(0u, infos.processId);
  ASFTypes_Chunking_BinaryDataContainer container;
  EXPECT_EQ(0, container.error);
  EXPECT_TRUE(container.chunks.is_nil());
  ci_SACorbaSubsystemException exception;
  EXPECT_EQ(0, exception.m_subsystemID);
  EXPECT_EQ(0, exception.m_defaultTypeNameID);
  EXPECT_EQ(nullptr, exception.m_typeName.in());

  // A grown sequence of records adds default records, keeping the old ones.
  ci_AuthObjIdsSeq seq;
  // Growing from 1 to 3 keeps element 0 with its own sequence and adds default records at indexes
  // 1 and 2.
  seq.length(1);
  seq[0].sourceId = 7;
  seq[0].objectIds = Longs({1, 2});
  seq.length(3);
  EXPECT_EQ(7, seq[0].sourceId);
  EXPECT_EQ(2u, seq[0].objectIds.length());
  EXPECT_EQ(0, seq[2].sourceId);
  EXPECT_FALSE(seq[2].bSourceAuth);
  EXPECT_EQ(0u, seq[2].objectIds.length());
}

TEST(IdlValues, AuthObjIdsCopiesDeeplyAndIgnoresSelfAssignment) {
  ci_AuthObjIds source;
  source.sourceId = -5;
  source.bSourceAuth = true;
  source.objectIds = ci_LongSeq(8);  // maximum 8, length 0
  source.objectIds.length(3);
  source.objectIds[0] = 10;
  source.objectIds[2] = -30;

  ci_AuthObjIds copy(source);
  EXPECT_EQ(-5, copy.sourceId);
  EXPECT_TRUE(copy.bSourceAuth);
  // The copy keeps the source's maximum of 8, not just its length of 3.
  EXPECT_EQ(8u, copy.objectIds.maximum());
  EXPECT_EQ(3u, copy.objectIds.length());
  // A distinct buffer: writing copy.objectIds[0] below leaves source at 10.
  EXPECT_NE(source.objectIds.data(), copy.objectIds.data());
  copy.objectIds[0] = 99;
  EXPECT_EQ(10, source.objectIds[0]);

  // Self-assignment must keep the same buffer and contents rather than free and reallocate it.
  const CORBA_Long* buffer = source.objectIds.data();
  ci_AuthObjIds& same = source;
  source = same;
  EXPECT_EQ(buffer, source.objectIds.data());
  EXPECT_EQ(-30, source.objectIds[2]);

  ci_AuthObjIds empty;
  // Assigning a default record returns the sequence to its unallocated state, with maximum 0 and
  // null data.
  source = empty;
  EXPECT_EQ(0u, source.objectIds.maximum());
  EXPECT_EQ(nullptr, source.objectIds.data());
  EXPECT_TRUE(source.objectIds.release());
  EXPECT_EQ(0, source.sourceId);
}

TEST(IdlValues, BlobsCopyBothSequences) {
  OVVSKServer_Blob blob;
  blob.mimeType = Text("text/plain");
  blob.blobContent = Text("abc");
  OVVSKServer_BlobSeq seq;
  seq.length(2);
  seq[1] = blob;
  OVVSKServer_BlobSeq copy(seq);
  // The copy shares no octet buffer with seq, so changing it leaves seq's "abc" as it was.
  copy[1].blobContent[0] = 'X';
  EXPECT_EQ("abc", TextOf(seq[1].blobContent));
  EXPECT_EQ("text/plain", TextOf(copy[1].mimeType));
  // Self-assignment keeps mimeType's buffer.
  OVVSKServer_Blob& same = blob;
  const CORBA_Octet* data = blob.mimeType.data();
  blob = same;
  EXPECT_EQ(data, blob.mimeType.data());
}

TEST(IdlValues, RecordsAndSequencesReadBackWhatTheyWrite) {
  ci_AuthObjIdsSeq ids;
  ids.length(2);
  ids[0].sourceId = 3;
  ids[0].bSourceAuth = true;
  ids[0].objectIds = Longs({4, -5, 6});
  ids[1].sourceId = -1;
  // Offsets 0, 1 and 5 move the start relative to the 8-aligned buffer, so the padding differs
  // each time. At offset 1, for example, the first count is preceded by 3 padding octets.
  for (CORBA_ULong offset : {0u, 1u, 5u}) {
    ci_AuthObjIdsSeq read;
    RoundTrip(ids, read, offset);
    ASSERT_EQ(2u, read.length());
    EXPECT_TRUE(read[0].bSourceAuth);
    EXPECT_EQ(-5, read[0].objectIds[1]);
    EXPECT_EQ(-1, read[1].sourceId);
    // An empty nested sequence round-trips as length 0.
    EXPECT_EQ(0u, read[1].objectIds.length());
  }

  ci_SACorbaSubsystemException thrown;
  thrown.m_subsystemID = 12;
  thrown.m_msgs.length(1);
  thrown.m_msgs[0].m_msgID = 34;
  thrown.m_msgs[0].m_paramValues.length(2);
  thrown.m_msgs[0].m_paramValues[0] = "p1";
  thrown.m_typeName = "type";
  thrown.m_defaultTypeNameID = -9;
  ci_SACorbaSubsystemException read;
  // Offset 3 leaves 1 padding octet before the first four-octet field.
  RoundTrip(thrown, read, 3);
  EXPECT_EQ(12, read.m_subsystemID);
  EXPECT_STREQ("p1", read.m_msgs[0].m_paramValues[0]);
  // Strings never assigned, the second parameter and m_nonLocalisedText, come back as empty
  // strings.
  EXPECT_STREQ("", read.m_msgs[0].m_paramValues[1]);
  EXPECT_STREQ("", read.m_nonLocalisedText);
  EXPECT_STREQ("type", read.m_typeName);
  EXPECT_EQ(-9, read.m_defaultTypeNameID);

  // An exception starts with its repository id.
  ASFTypes_DeprecatedMethod deprecated("m", "why");
  CORBA_ULong size = 0;
  OBMarshalCount(deprecated, size);
  OBBuffer buffer(size);
  OBWritePos out(buffer, 0);
  OBMarshal(deprecated, out);
  OBReadPos in(buffer, 0);
  CORBA_String_var id;
  OBUnmarshal(id, in, false);
  EXPECT_STREQ("IDL:ASFTypes/DeprecatedMethod:1.0", id);

  // A nil reference member goes out as the nil reference and reads back nil.
  ASFTypes_Chunking_BinaryDataContainer container;
  container.error = -2;
  container.rawData = Text("raw");
  ASFTypes_Chunking_BinaryDataContainer readContainer;
  // Preset to a non-nil reference, so reading nil has to overwrite it.
  readContainer.chunks = new ASFTypes_Chunking_BinaryDataChunks;
  RoundTrip(container, readContainer);
  EXPECT_EQ(-2, readContainer.error);
  EXPECT_EQ("raw", TextOf(readContainer.rawData));
  EXPECT_TRUE(readContainer.chunks.is_nil());

  CosTrading_PolicySeq policies;
  policies.length(1);
  policies[0].name = "limit";
  // An Any inside a struct inside a sequence, read back at offset 2.
  policies[0].value <<= static_cast<CORBA_ULong>(250);
  CosTrading_PolicySeq readPolicies;
  RoundTrip(policies, readPolicies, 2);
  CORBA_ULong limit = 0;
  EXPECT_STREQ("limit", readPolicies[0].name);
  EXPECT_TRUE(readPolicies[0].value >>= limit);
  EXPECT_EQ(250u, limit);

  CosTrading_Offer offer;
  offer.properties.length(1);
  offer.properties[0].name = "p";
  CosTrading_Offer readOffer;
  RoundTrip(offer, readOffer);
  // The unset reference member round-trips as nil.
  EXPECT_TRUE(readOffer.reference.is_nil());
  EXPECT_STREQ("p", readOffer.properties[0].name);
}

// The count is a running end position.
TEST(IdlValues, AnEmptySequenceIsItsCountAlone) {
  const OVVSKServer_BlobSeq empty;
  CORBA_ULong size = 0;
  OBMarshalCount(empty, size);
  EXPECT_EQ(4u, size);
  // Starting at 1, 3 padding octets align the four-octet count, so the end is 1 + 3 + 4 = 8.
  size = 1;
  OBMarshalCount(empty, size);
  EXPECT_EQ(8u, size);
}

TEST(IdlValues, RecordAnyOperators) {
  OVVSKServer_Blob blob;
  blob.mimeType = Text("m");
  CORBA_Any any;
  // Insertion by value copies the blob, so the later change to mimeType does not reach the Any.
  any <<= blob;
  blob.mimeType = Text("changed");
  const OVVSKServer_Blob* held = nullptr;
  // Extraction yields a pointer to the Any's own value, which the Any keeps owning.
  ASSERT_TRUE(any >>= held);
  EXPECT_EQ("m", TextOf(held->mimeType));
  EXPECT_TRUE(any.type()->equal(OVVSKServer__tc_Blob));

  // Another type's operator says no and leaves its output alone.
  const ci_AuthObjIds other;
  const ci_AuthObjIds* ids = &other;
  // A failed extraction leaves `ids` pointing at `other`.
  EXPECT_FALSE(any >>= ids);
  EXPECT_EQ(&other, ids);

  // Pointer insertion takes ownership, so the Any now holds the "changed" copy.
  any <<= new OVVSKServer_Blob(blob);  // consumed
  ASSERT_TRUE(any >>= held);
  EXPECT_EQ("changed", TextOf(held->mimeType));

  // A sequence travels under its unnamed sequence type, not the typedef.
  ci_AuthObjIdsSeq seq;
  seq.length(1);
  // Inserting the sequence replaces the blob.
  any <<= seq;
  EXPECT_EQ(CORBA_tk_sequence, any.type()->kind());
  EXPECT_TRUE(any.type()->equal(ci__tc_seq_AuthObjIds));
  EXPECT_FALSE(any.type()->equal(ci__tc_AuthObjIdsSeq));
  const ci_AuthObjIdsSeq* heldSeq = nullptr;
  ASSERT_TRUE(any >>= heldSeq);
  EXPECT_EQ(1u, heldSeq->length());

  ASFTypes_EntityHome::EntityNotAvailable notAvailable;
  any <<= notAvailable;
  const ASFTypes_EntityHome::EntityNotAvailable* heldException = nullptr;
  EXPECT_TRUE(any >>= heldException);
}

TEST(IdlValues, EnumAnyOperators) {
  CORBA_Any any;
  any <<= OVVSKServer_TM_FORCE_PERSISTENT;
  OVVSKServer_TokenMode mode = OVVSKServer_TM_MEMORY;
  ASSERT_TRUE(any >>= mode);
  EXPECT_EQ(OVVSKServer_TM_FORCE_PERSISTENT, mode);
  OVVSKServer_DrillMode drill = OVVSKServer_DM_ON;
  // The Any holds a TokenMode, so extracting a DrillMode fails and leaves `drill` at DM_ON.
  EXPECT_FALSE(any >>= drill);
  EXPECT_EQ(OVVSKServer_DM_ON, drill);
  any <<= CosTrading_if_no_local;
  CosTrading_FollowOption follow = CosTrading_always;
  ASSERT_TRUE(any >>= follow);
  EXPECT_EQ(CosTrading_if_no_local, follow);
}

// The CDR of an Any: its type code, then its value; `tc` given by its
// constant's text (a little-endian encapsulation), the rest in `bigEndian`.
std::vector<uint8_t> AnyCdr(const OBTypeCodeConst& tc, bool bigEndian,
                            const std::function<void(giop_test::CdrWriter&)>& value) {
  std::vector<unsigned char> text;
  const std::string hex = tc.text();
  // Two hex digits per octet.
  for (size_t i = 0; i < hex.size(); i += 2)
    text.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  giop_test::CdrWriter w(!bigEndian);
  uint32_t kind = 0;
  // Reading the kind with memcpy is correct only on a little-endian host, which the test using
  // this function asserts.
  std::memcpy(&kind, text.data() + 4, 4);  // the text is little-endian; so is this host
  w.ulong(kind);
  // A kind without parameters is 8 octets: flag, padding and kind.
  if (text.size() > 8) {  // the kind's parameters: an encapsulation with its own byte order
    uint32_t length = 0;
    std::memcpy(&length, text.data() + 8, 4);
    // The parameter length sits at octet 8, and the parameters begin at octet 12.
    w.ulong(length).raw(std::vector<uint8_t>(text.begin() + 12, text.begin() + 12 + length));
  }
  value(w);
  return w.bytes();
}

// An Any read from the wire keeps its value's octets, with their byte order,
// until an extraction decodes them, once.
TEST(IdlValues, AnAnyFromTheWireIsDecodedOnceInItsOwnByteOrder) {
  // AnyCdr's memcpy reads depend on a little-endian host.
  ASSERT_TRUE(OBHostIsLittleEndian());
  for (const bool bigEndian : {false, true}) {
    const std::vector<uint8_t> cdr = AnyCdr(OVVSKServer__tc_Blob, bigEndian, [](giop_test::CdrWriter& w) {
      // Two octet sequences, in the order of Blob's members mimeType and blobContent.
      w.octetSeq({'t', '/', 'p'}).octetSeq({1, 2, 3, 4, 5});
    });
    CORBA_Any any;
    OBReadPos in(cdr.data(), cdr.size());
    OBUnmarshal(any, in, bigEndian);
    // The value is still undecoded octets after unmarshalling.
    EXPECT_TRUE(any._OB_holdsOctets());
    const OVVSKServer_Blob* first = nullptr;
    ASSERT_TRUE(any >>= first);
    EXPECT_EQ("t/p", TextOf(first->mimeType));
    EXPECT_EQ("\x01\x02\x03\x04\x05", TextOf(first->blobContent));
    const OVVSKServer_Blob* second = nullptr;
    ASSERT_TRUE(any >>= second);
    // The second extraction returns the same pointer, so the octets were decoded once and the
    // result kept.
    EXPECT_EQ(first, second);
  }
}

TEST(IdlValues, InterfaceAnyOperators) {
  CORBA_Any any;
  // Starts with a reference count of 1.
  OVVSKServer_OVVSK_var local(new OVVSKServer_OVVSK);
  // A nil reference extracts as nil and overwrites `out`.
  any <<= static_cast<OVVSKServer_OVVSK*>(nullptr);
  OVVSKServer_OVVSK* out = local.in();
  ASSERT_TRUE(any >>= out);
  EXPECT_EQ(nullptr, out);

  any <<= local.in();
  // Insertion duplicated the reference: the count goes from 1 to 2.
  EXPECT_EQ(2, local->_OB_getRef());
  ASSERT_TRUE(any >>= out);
  EXPECT_EQ(local.in(), out);
  ASFTypes_Entity* entity = nullptr;
  // The Any holds an OVVSK reference, so extracting an Entity fails.
  EXPECT_FALSE(any >>= entity);

  OVVSKServer_OVVSK* given = OVVSKServer_OVVSK::_duplicate(local.in());
  any <<= &given;  // consumed: the Any takes that count over
  EXPECT_EQ(nullptr, given);
  // _duplicate made the count 3. The consuming insertion replaces the Any's earlier reference and
  // releases it, which brings the count back to 2.
  EXPECT_EQ(2, local->_OB_getRef());

  // A reference from the wire becomes a client object of the class, without
  // a remote check, which the Any then keeps.
  auto channel = std::make_shared<ScriptedChannel>();
  // The wire form of an Any holding a reference is its type code followed by the reference.
  CORBA_Object_var plain(BoundReference(channel));
  CORBA_ULong size = 0;
  const CORBA_TypeCode_ptr tc = OVVSKServer__tc_OVVSK;
  OBMarshalCount(tc, size);
  OBMarshalCount(plain.in(), size);
  OBBuffer buffer(size);
  OBWritePos write(buffer, 0);
  OBMarshal(tc, write);
  OBMarshal(plain.in(), write);
  OBReadPos read(buffer, 0);
  CORBA_Any wire;
  OBUnmarshal(wire, read, false);
  OVVSKServer_OVVSK* stub = nullptr;
  ASSERT_TRUE(wire >>= stub);
  ASSERT_NE(nullptr, stub);
  // The stub keeps the reference's own type id, not OVVSK's.
  EXPECT_EQ("IDL:Scripted:1.0", stub->_OB_state()->ior.typeId);
  OVVSKServer_OVVSK* again = nullptr;
  ASSERT_TRUE(wire >>= again);
  EXPECT_EQ(stub, again);
  // No request reached the channel, so the extraction made no remote call.
  EXPECT_TRUE(channel->requests.empty());
}

}  // namespace
}  // namespace idl_test
