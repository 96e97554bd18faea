// Any: values handed over with their support object, values that arrive as
// octets in the other byte order, and the ORB's own operators.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "norvex/norvex.h"
#include "support/giop_script_peer.h"

namespace {

using giop_test::CdrWriter;

// A record as generated code would have it, with its three CDR functions.
struct Record {
  CORBA_Long a = 0;
  CORBA_String_var b;
  CORBA_Double c = 0;
};

void OBMarshalCount(const Record& r, CORBA_ULong& size) {
  ::OBMarshalCount(r.a, size);
  ::OBMarshalCount(r.b, size);
  ::OBMarshalCount(r.c, size);
}
void OBMarshal(const Record& r, OBWritePos& pos) {
  ::OBMarshal(r.a, pos);
  ::OBMarshal(r.b, pos);
  ::OBMarshal(r.c, pos);
}
void OBUnmarshal(Record& r, OBReadPos& pos, bool swap) {
  ::OBUnmarshal(r.a, pos, swap);
  ::OBUnmarshal(r.b, pos, swap);
  ::OBUnmarshal(r.c, pos, swap);
}

CORBA_TypeCode_ptr RecordTypeCode() {
  OBTypeCodeParts p;
  p.kind = CORBA_tk_struct;
  p.id = "IDL:Test/Record:1.0";
  p.name = "Record";
  p.memberNames = {"a", "b", "c"};
  p.memberTypes.emplace_back(CORBA_TypeCode::_OB_makeBasic(CORBA_tk_long));
  p.memberTypes.emplace_back(CORBA_TypeCode::_OB_fromHex("010000001200000000000000"));
  p.memberTypes.emplace_back(CORBA_TypeCode::_OB_makeBasic(CORBA_tk_double));
  return CORBA_TypeCode::_OB_make(std::move(p));
}

OBInfo* RecordInfo() { return OBConstructedInfo<Record>::_OB_instance(); }

// The whole Any (type code, then value) as a big-endian peer writes it, after
// `prefix` bytes of the message.
std::vector<uint8_t> BigEndianRecordAny(size_t prefix) {
  CdrWriter w(false);
  for (size_t i = 0; i < prefix; ++i) w.octet(0xee);
  w.align(4).ulong(CORBA_tk_struct);
  CdrWriter body = CdrWriter::encapsulationStart(false);
  body.string("IDL:Test/Record:1.0").string("Record").ulong(3);
  body.string("a").align(4).ulong(CORBA_tk_long);
  body.string("b").align(4).ulong(CORBA_tk_string).ulong(0);
  body.string("c").align(4).ulong(CORBA_tk_double);
  w.encapsulation(body);
  w.ulong(static_cast<uint32_t>(-42)).string("text").float64(2.5);
  return w.bytes();
}

std::vector<unsigned char> Marshalled(const CORBA_Any& any, CORBA_ULong start) {
  CORBA_ULong size = start;
  OBMarshalCount(any, size);
  OBBuffer buffer(size);
  OBWritePos out(buffer, start);
  OBMarshal(any, out);
  EXPECT_EQ(size, out.offset());
  return std::vector<unsigned char>(buffer.data() + start, buffer.data() + size);
}

TEST(NorvexAny, RecordFromABigEndianPeerDecodesOnceWithItsByteOrder) {
  CORBA_TypeCode_var tc(RecordTypeCode());
  const std::vector<uint8_t> wire = BigEndianRecordAny(3);
  OBReadPos in(wire.data(), wire.size(), 3);
  CORBA_Any any;
  OBUnmarshal(any, in, true);
  EXPECT_EQ(0u, in.remaining());
  ASSERT_TRUE(any._OB_holdsOctets());
  EXPECT_TRUE(any.check_type(tc.in()));

  const CORBA_Any copy(any);  // still octets: decoded on its own later
  any._OB_decodeOctets(RecordInfo());
  const Record* value = static_cast<const Record*>(any.value());
  ASSERT_NE(nullptr, value);
  EXPECT_EQ(-42, value->a);
  EXPECT_STREQ("text", value->b.in());
  EXPECT_EQ(2.5, value->c);
  any._OB_decodeOctets(RecordInfo());
  EXPECT_EQ(value, any.value()) << "the octets are decoded once";

  // Written out again, the octets (converted, realigned) equal the typed value.
  CORBA_Any typed;
  Record* fresh = new Record;
  fresh->a = -42;
  fresh->b = "text";
  fresh->c = 2.5;
  typed.replace(tc.in(), fresh, true, RecordInfo());
  for (CORBA_ULong start : {0u, 1u, 5u}) {
    EXPECT_EQ(Marshalled(typed, start), Marshalled(copy, start)) << start;
  }
  ASSERT_TRUE(copy._OB_holdsOctets());
  copy._OB_decodeOctets(RecordInfo());
  EXPECT_STREQ("text", static_cast<const Record*>(copy.value())->b.in());
}

TEST(NorvexAny, CopiesAndReplacementOwnTheirValues) {
  CORBA_TypeCode_var tc(RecordTypeCode());
  CORBA_Any any;
  Record* r = new Record;
  r->b = "one";
  any.replace(tc.in(), r, true, RecordInfo());
  CORBA_Any copy;
  copy = any;
  EXPECT_NE(any.value(), copy.value());
  r->b = "changed";
  EXPECT_STREQ("one", static_cast<const Record*>(copy.value())->b.in());
  copy = copy;
  EXPECT_STREQ("one", static_cast<const Record*>(copy.value())->b.in());
  any <<= CORBA_Long(3);  // frees the record through its support object
  EXPECT_TRUE(any.check_type(CORBA__tc_long));
  Record notTaken;  // refused, so never owned by the Any
  EXPECT_THROW(any.replace(tc.in(), &notTaken, true, nullptr), CORBA_BAD_PARAM);
}

TEST(NorvexAny, ExtractionWithAnotherTypeLeavesTheOutputAlone) {
  CORBA_Any any;
  any <<= CORBA_Long(7);
  CORBA_Double d = 1;
  EXPECT_FALSE(any >>= d);
  EXPECT_EQ(1, d);
  const char* text = "kept";
  EXPECT_FALSE(any >>= text);
  EXPECT_STREQ("kept", text);
  CORBA_Long l = 0;
  EXPECT_TRUE(any >>= l);
  EXPECT_EQ(7, l);
}

TEST(NorvexAny, OwnOperatorsSurviveTheWireInBothForms) {
  OBFixSeq<CORBA_Octet> octets;
  octets.length(2);
  octets[0] = 9;
  octets[1] = 0;
  OBStrSeq strings;
  strings.length(1);
  strings[0] = "s";
  CORBA_Any inner;
  inner <<= "nested";

  std::vector<CORBA_Any> anys(8);
  anys[0] <<= "hello";
  anys[1] <<= true;
  anys[2] <<= CORBA_Double(-1.5);
  anys[3] <<= static_cast<CORBA_Object*>(nullptr);
  anys[4] <<= octets;
  anys[5] <<= strings;
  anys[6] <<= inner;
  anys[7] <<= static_cast<CORBA_TypeCode_ptr>(CORBA__tc_ulong);

  CORBA_ULong size = 1;
  for (const CORBA_Any& a : anys) OBMarshalCount(a, size);
  OBBuffer buffer(size);
  OBWritePos out(buffer, 1);
  for (const CORBA_Any& a : anys) OBMarshal(a, out);
  ASSERT_EQ(size, out.offset());

  OBReadPos in(buffer, 1);
  std::vector<CORBA_Any> read(anys.size());
  for (CORBA_Any& a : read) OBUnmarshal(a, in, false);
  EXPECT_EQ(0u, in.remaining());

  const char* text = nullptr;
  EXPECT_TRUE(read[0] >>= text);
  EXPECT_STREQ("hello", text);
  bool flag = false;
  EXPECT_TRUE(read[1] >>= flag);
  EXPECT_TRUE(flag);
  CORBA_Double d = 0;
  EXPECT_TRUE(read[2] >>= d);
  EXPECT_EQ(-1.5, d);
  CORBA_Object* obj = reinterpret_cast<CORBA_Object*>(&d);
  EXPECT_TRUE(read[3] >>= obj);
  EXPECT_EQ(nullptr, obj) << "a nil reference extracts as nil, and true";
  const OBFixSeq<CORBA_Octet>* o = nullptr;
  ASSERT_TRUE(read[4] >>= o);
  EXPECT_TRUE(*o == octets);
  const OBStrSeq* s = nullptr;
  ASSERT_TRUE(read[5] >>= s);
  EXPECT_STREQ("s", (*s)[0].in());
  const CORBA_Any* nested = nullptr;
  ASSERT_TRUE(read[6] >>= nested);
  EXPECT_TRUE(*nested >>= text);
  EXPECT_STREQ("nested", text);
  CORBA_TypeCode_ptr tc = nullptr;
  ASSERT_TRUE(read[7] >>= tc);
  EXPECT_EQ(CORBA_tk_ulong, tc->kind());
}

TEST(NorvexAny, MalformedValuesFromTheWireRaiseMarshal) {
  // A sequence<long> value claiming 2^30 elements.
  CdrWriter w(true);
  w.ulong(CORBA_tk_sequence);
  CdrWriter seq = CdrWriter::encapsulationStart(true);
  seq.ulong(CORBA_tk_long).ulong(0);
  w.encapsulation(seq);
  w.ulong(0x40000000u).ulong(1);
  OBReadPos huge(w.bytes().data(), w.size());
  CORBA_Any any;
  EXPECT_THROW(OBUnmarshal(any, huge, false), CORBA_MARSHAL);

  CdrWriter cut(true);
  cut.ulong(CORBA_tk_double).ulong(0);  // half a double
  OBReadPos shortValue(cut.bytes().data(), cut.size());
  EXPECT_THROW(OBUnmarshal(any, shortValue, false), CORBA_MARSHAL);
}

// The type code of `depth` nested arrays of `length` elements around an empty
// struct (a value of no bytes), as a peer writes it.
void WriteNestedEmptyArrays(CdrWriter& w, int depth, uint32_t length) {
  if (depth == 0) {
    w.ulong(CORBA_tk_struct);
    CdrWriter empty = CdrWriter::encapsulationStart(true);
    empty.string("IDL:Test/Empty:1.0").string("Empty").ulong(0);
    w.encapsulation(empty);
    return;
  }
  w.ulong(CORBA_tk_array);
  CdrWriter array = CdrWriter::encapsulationStart(true);
  WriteNestedEmptyArrays(array, depth - 1, length);
  array.ulong(length);
  w.encapsulation(array);
}

// The values an Any's reader walks are bounded by the bytes they read:
// nested arrays of zero-size elements would otherwise walk length^depth
// elements out of a kilobyte. Large values that do take bytes still pass.
TEST(NorvexAny, ValuesOfNoBytesCannotMultiplyTheWalk) {
  CdrWriter hostile(true);
  WriteNestedEmptyArrays(hostile, 4, 900);
  hostile.raw(std::vector<uint8_t>(1000, 0));  // the rest of a message
  OBReadPos hostilePos(hostile.bytes().data(), hostile.size());
  CORBA_Any any;
  EXPECT_THROW(OBUnmarshal(any, hostilePos, false), CORBA_MARSHAL);

  // sequence<struct { Empty e; octet o; }> of 200,000 elements.
  const uint32_t count = 200000;
  CdrWriter large(true);
  large.ulong(CORBA_tk_sequence);
  CdrWriter seq = CdrWriter::encapsulationStart(true);
  seq.ulong(CORBA_tk_struct);
  CdrWriter record = CdrWriter::encapsulationStart(true);
  record.string("IDL:Test/Pair:1.0").string("Pair").ulong(2).string("e");
  WriteNestedEmptyArrays(record, 0, 0);
  record.string("o").ulong(CORBA_tk_octet);
  seq.encapsulation(record);
  seq.ulong(0);
  large.encapsulation(seq);
  large.ulong(count).raw(std::vector<uint8_t>(count, 7));
  OBReadPos largePos(large.bytes().data(), large.size());
  ASSERT_NO_THROW(OBUnmarshal(any, largePos, false));
  EXPECT_EQ(0u, largePos.remaining());
}

}  // namespace
