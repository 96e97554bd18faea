// Type codes: the hex texts of the generated constants, equality, CDR in both
// byte orders, and the limits on what is read from a peer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "norvex/norvex.h"
#include "support/giop_script_peer.h"

namespace {

using giop_test::CdrWriter;

// ASFTypes::UTF8String: alias of an unbounded sequence of octets, as the
// generated constant carries it (little-endian encapsulation).
const char kUtf8StringHex[] =
    "010000001500000048000000010000001c00000049444c3a41534654797065732f55544638537472696e673a312e30000b000000"
    "55544638537472696e670000130000000c000000010000000a00000000000000";

// Two lower-case hex digits per byte, high nibble first, so 0x1c gives "1c".
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

CORBA_TypeCode_ptr Basic(CORBA_TCKind kind) { return CORBA_TypeCode::_OB_makeBasic(kind); }

// A bound of 0 is the unbounded sequence; the content's count passes to the new type code.
CORBA_TypeCode_ptr Sequence(CORBA_TypeCode_ptr content, CORBA_ULong bound = 0) {
  OBTypeCodeParts p;
  p.kind = CORBA_tk_sequence;
  p.content = content;
  p.length = bound;
  return CORBA_TypeCode::_OB_make(std::move(p));
}

// Like Sequence, the new type code takes over one count of each member type passed in.
CORBA_TypeCode_ptr Struct(const std::string& id, const std::string& name,
                          std::vector<std::pair<std::string, CORBA_TypeCode_ptr> > members) {
  OBTypeCodeParts p;
  p.kind = CORBA_tk_struct;
  p.id = id;
  p.name = name;
  for (auto& m : members) {
    p.memberNames.push_back(m.first);
    p.memberTypes.emplace_back(m.second);
  }
  return CORBA_TypeCode::_OB_make(std::move(p));
}

// The type code written by a peer: `body` writes the encapsulation's content.
std::string PeerTypeCode(bool littleEndian, CORBA_ULong kind, const std::function<void(CdrWriter&)>& body) {
  // The outer text is an encapsulation holding the kind, followed by the body that `body` writes
  // into a second encapsulation in the same byte order, appended with its length.
  CdrWriter outer = CdrWriter::encapsulationStart(littleEndian);
  outer.ulong(kind);
  CdrWriter inner = CdrWriter::encapsulationStart(littleEndian);
  body(inner);
  outer.encapsulation(inner);
  return Hex(outer.bytes());
}

// Decoding the generated text and encoding it again gives the same text, so nothing is lost or
// normalised; `_OB_unaliased` looks through the alias to the sequence.
TEST(NorvexTypeCode, GeneratedTextDecodesAndEncodesBackByteForByte) {
  CORBA_TypeCode_var tc(CORBA_TypeCode::_OB_fromHex(kUtf8StringHex));
  EXPECT_EQ(CORBA_tk_alias, tc->kind());
  EXPECT_STREQ("IDL:ASFTypes/UTF8String:1.0", tc->id());
  EXPECT_STREQ("UTF8String", tc->name());
  ASSERT_EQ(CORBA_tk_sequence, tc->content_type()->kind());
  EXPECT_EQ(0u, tc->content_type()->length());
  EXPECT_EQ(CORBA_tk_octet, tc->content_type()->content_type()->kind());
  EXPECT_EQ(CORBA_tk_sequence, tc->_OB_unaliased()->kind());
  EXPECT_EQ(kUtf8StringHex, tc->_OB_toHex());
}

TEST(NorvexTypeCode, BigEndianEncapsulationsGiveEqualTypeCodes) {
  // Each encapsulation is read in the byte order it declares, and writing always gives the golden
  // little-endian text, whatever order was read.
  for (bool outerLittle : {true, false}) {
    // The nested sequence's encapsulation uses the other byte order: each
    // encapsulation carries its own.
    const std::string hex = PeerTypeCode(outerLittle, CORBA_tk_alias, [&](CdrWriter& w) {
      w.string("IDL:ASFTypes/UTF8String:1.0").string("UTF8String");
      w.align(4).ulong(CORBA_tk_sequence);
      CdrWriter seq = CdrWriter::encapsulationStart(!outerLittle);
      seq.ulong(CORBA_tk_octet).ulong(0);
      w.encapsulation(seq);
    });
    SCOPED_TRACE(hex);
    CORBA_TypeCode_var fromPeer(CORBA_TypeCode::_OB_fromHex(hex.c_str()));
    CORBA_TypeCode_var golden(CORBA_TypeCode::_OB_fromHex(kUtf8StringHex));
    EXPECT_TRUE(fromPeer->equal(golden.in()));
    EXPECT_EQ(kUtf8StringHex, fromPeer->_OB_toHex());
  }
}

// `make` builds struct S { long first; sequence<…> second; }; each variant changes exactly one
// part, and `equal` must notice each change as well as a null argument.
TEST(NorvexTypeCode, EqualComparesEveryPart) {
  const auto make = [](const std::string& id, const std::string& name, const std::string& member,
                       CORBA_TCKind memberKind, CORBA_ULong bound) {
    return Struct(id, name, {{"first", Basic(CORBA_tk_long)}, {member, Sequence(Basic(memberKind), bound)}});
  };
  CORBA_TypeCode_var base(make("IDL:S:1.0", "S", "second", CORBA_tk_octet, 0));
  CORBA_TypeCode_var same(make("IDL:S:1.0", "S", "second", CORBA_tk_octet, 0));
  EXPECT_TRUE(base->equal(same.in()));
  struct Variant {
    const char* name;
    CORBA_TypeCode_ptr tc;
  } variants[] = {
      {"id", make("IDL:S:1.1", "S", "second", CORBA_tk_octet, 0)},
      {"name", make("IDL:S:1.0", "T", "second", CORBA_tk_octet, 0)},
      {"member name", make("IDL:S:1.0", "S", "Second", CORBA_tk_octet, 0)},
      {"member type", make("IDL:S:1.0", "S", "second", CORBA_tk_char, 0)},
      {"bound", make("IDL:S:1.0", "S", "second", CORBA_tk_octet, 5)},
  };
  for (const Variant& v : variants) {
    // The `_var` takes the variant's count, so the loop frees every variant.
    CORBA_TypeCode_var held(v.tc);
    EXPECT_FALSE(base->equal(held.in())) << v.name;
  }
  EXPECT_FALSE(base->equal(nullptr));
}

// A union with discriminator long, default member 2 and labels 1, -2 and 0, plus a two-member
// enum, are nested in one struct and round-tripped.
TEST(NorvexTypeCode, CdrRoundTripAtAnyAlignmentKeepsUnionsAndEnums) {
  OBTypeCodeParts u;
  u.kind = CORBA_tk_union;
  u.id = "IDL:U:1.0";
  u.name = "U";
  u.discriminator = Basic(CORBA_tk_long);
  u.defaultIndex = 2;
  u.memberNames = {"a", "b", "c"};
  u.memberTypes.emplace_back(Basic(CORBA_tk_long));
  u.memberTypes.emplace_back(CORBA_TypeCode::_OB_fromHex("010000001200000000000000"));
  u.memberTypes.emplace_back(Basic(CORBA_tk_octet));
  u.memberLabels = {1, -2, 0};
  CORBA_TypeCode_var uni(CORBA_TypeCode::_OB_make(std::move(u)));
  OBTypeCodeParts e;
  e.kind = CORBA_tk_enum;
  e.id = "IDL:E:1.0";
  e.name = "E";
  e.memberNames = {"X", "Y"};
  CORBA_TypeCode_var en(CORBA_TypeCode::_OB_make(std::move(e)));
  // Struct() takes over one count of each member type: give it copies.
  CORBA_TypeCode_var both(Struct(
      "IDL:B:1.0", "B", {{"u", CORBA_TypeCode_var(uni)._retn()}, {"e", CORBA_TypeCode_var(en)._retn()}}));

  // Writing from every start offset 0 to 7 tests alignment; the counted size must equal where
  // writing stopped, and reading back from the same offset must give an equal type code with label
  // -2 and default index 2.
  for (CORBA_ULong start = 0; start < 8; ++start) {
    CORBA_ULong size = start;
    OBMarshalCount(both.in(), size);
    OBBuffer buffer(size);
    OBWritePos out(buffer, start);
    OBMarshal(both.in(), out);
    EXPECT_EQ(size, out.offset());
    OBReadPos in(buffer, start);
    CORBA_TypeCode_var read;
    OBUnmarshal(read.out(), in, false);
    EXPECT_TRUE(read->equal(both.in()));
    EXPECT_EQ(-2, read->member_type(0)->member_label(1));
    EXPECT_EQ(2, read->member_type(0)->default_index());
  }
}

// struct S { A a1; A a2; } with a2 written as an indirection to a1's type.
std::string StructWithIndirection(bool littleEndian, int32_t adjust) {
  // Writes S's body and records aStart, where a1's type code starts; a2's type is an indirection
  // marker followed by an offset counted from the offset field itself. With adjust 0 it points at
  // a1's kind: if aStart were 40 and offsetAt 80, the offset would be -40.
  return PeerTypeCode(littleEndian, CORBA_tk_struct, [&](CdrWriter& w) {
    w.string("IDL:S:1.0").string("S").ulong(2).string("a1");
    w.align(4);
    const size_t aStart = w.size();
    w.ulong(CORBA_tk_struct);
    CdrWriter a = CdrWriter::encapsulationStart(littleEndian);
    a.string("IDL:A:1.0").string("A").ulong(1).string("x").align(4).ulong(CORBA_tk_long);
    w.encapsulation(a);
    w.string("a2").align(4).ulong(0xffffffffu);
    const size_t offsetAt = w.size();
    w.ulong(static_cast<uint32_t>(static_cast<int32_t>(aStart) - static_cast<int32_t>(offsetAt) + adjust));
  });
}

// An indirection to a complete earlier type code decodes like writing the type out twice, and is
// written back in full. Offsets moved by -4, 4 or 8, or far out of range, are refused with
// MARSHAL.
TEST(NorvexTypeCode, IndirectionsAreFollowedOnlyToCompleteEarlierTypeCodes) {
  CORBA_TypeCode_var a(Struct("IDL:A:1.0", "A", {{"x", Basic(CORBA_tk_long)}}));
  CORBA_TypeCode_var expected(Struct(
      "IDL:S:1.0", "S", {{"a1", CORBA_TypeCode_var(a)._retn()}, {"a2", CORBA_TypeCode_var(a)._retn()}}));
  for (bool le : {true, false}) {
    CORBA_TypeCode_var read(CORBA_TypeCode::_OB_fromHex(StructWithIndirection(le, 0).c_str()));
    EXPECT_TRUE(read->equal(expected.in()));
    EXPECT_EQ(expected->_OB_toHex(), read->_OB_toHex()) << "written out again without the indirection";
    // Pointing anywhere but at a type code's start is refused.
    for (int32_t adjust : {-4, 4, 8, -1000000, 0x7fffffff}) {
      EXPECT_THROW(CORBA_TypeCode_var(CORBA_TypeCode::_OB_fromHex(StructWithIndirection(le, adjust).c_str())),
                   CORBA_MARSHAL)
          << adjust;
    }
  }
}

TEST(NorvexTypeCode, RecursiveAndTooDeepTypeCodesAreRefused) {
  // struct R { sequence<R> children; }: the sequence's content points back at R.
  const std::string recursive = PeerTypeCode(true, CORBA_tk_struct, [](CdrWriter& w) {
    w.string("IDL:R:1.0").string("R").ulong(1).string("children").align(4);
    const size_t seqStart = w.size();
    w.ulong(CORBA_tk_sequence);
    CdrWriter seq = CdrWriter::encapsulationStart(true);
    seq.ulong(0xffffffffu);
    // From the offset field (inside the sequence's encapsulation) back to R's kind.
    const size_t offsetInSeq = seq.size();
    // The offset field's position in the whole text: 4 for the outer byte order and padding, 4 for
    // R's kind, 4 for R's encapsulation length, seqStart within R's body, 4 for the sequence kind,
    // 4 for its length, and offsetInSeq inside the sequence's encapsulation.
    const long long absoluteOffsetField = 4 /*outer bo+pad*/ + 4 /*R kind*/ + 4 /*R length*/ +
                                          static_cast<long long>(seqStart) + 4 + 4 +
                                          static_cast<long long>(offsetInSeq);
    // 4 is where R's kind starts, so the offset leads back to R while R is still being read; such
    // a recursion is refused with MARSHAL.
    seq.ulong(static_cast<uint32_t>(static_cast<int32_t>(4 - absoluteOffsetField)));
    seq.ulong(0);
    w.encapsulation(seq);
  });
  EXPECT_THROW(CORBA_TypeCode_var(CORBA_TypeCode::_OB_fromHex(recursive.c_str())), CORBA_MARSHAL);

  // Nests `depth` aliases, each in its own encapsulation, around a long; 30 levels decode, 200 are
  // refused with MARSHAL.
  std::function<void(CdrWriter&, int)> nest = [&](CdrWriter& w, int depth) {
    w.align(4);
    if (depth == 0) {
      w.ulong(CORBA_tk_long);
      return;
    }
    w.ulong(CORBA_tk_alias);
    CdrWriter inner = CdrWriter::encapsulationStart(true);
    inner.string("IDL:N:1.0").string("N");
    nest(inner, depth - 1);
    w.encapsulation(inner);
  };
  CdrWriter shallow = CdrWriter::encapsulationStart(true);
  nest(shallow, 30);
  EXPECT_NO_THROW(CORBA_TypeCode_var(CORBA_TypeCode::_OB_fromHex(Hex(shallow.bytes()).c_str())));
  CdrWriter deep = CdrWriter::encapsulationStart(true);
  nest(deep, 200);
  EXPECT_THROW(CORBA_TypeCode_var(CORBA_TypeCode::_OB_fromHex(Hex(deep.bytes()).c_str())), CORBA_MARSHAL);
}

TEST(NorvexTypeCode, BadTextsAreRefused) {
  EXPECT_THROW(CORBA_TypeCode::_OB_fromHex("0100000"), CORBA_BAD_PARAM);  // odd length
  // Characters that are not hex digits are refused like an odd length, with BAD_PARAM.
  EXPECT_THROW(CORBA_TypeCode::_OB_fromHex("01000000zz000000"), CORBA_BAD_PARAM);
  EXPECT_THROW(CORBA_TypeCode::_OB_fromHex("0200000003000000"), CORBA_MARSHAL);    // byte-order octet 2
  EXPECT_THROW(CORBA_TypeCode::_OB_fromHex("010000000300000000"), CORBA_MARSHAL);  // bytes after it
  EXPECT_THROW(CORBA_TypeCode::_OB_fromHex("010000001d000000"), CORBA_MARSHAL);    // tk_value
  EXPECT_THROW(CORBA_TypeCode::_OB_fromHex("0100000063000000"), CORBA_MARSHAL);    // no such kind
  // A struct claiming 2^31 members in a few bytes.
  const std::string huge = PeerTypeCode(
      true, CORBA_tk_struct, [](CdrWriter& w) { w.string("IDL:S:1.0").string("S").ulong(0x80000000u); });
  // The claimed count cannot fit in the bytes that follow, and the text is refused with MARSHAL
  // rather than read.
  EXPECT_THROW(CORBA_TypeCode::_OB_fromHex(huge.c_str()), CORBA_MARSHAL);
  // Queries of properties the kind does not have.
  CORBA_TypeCode_var l(Basic(CORBA_tk_long));
  // A basic long has no id, members or content type; asking for them throws BAD_PARAM.
  EXPECT_THROW(l->id(), CORBA_BAD_PARAM);
  EXPECT_THROW(l->member_count(), CORBA_BAD_PARAM);
  EXPECT_THROW(l->content_type(), CORBA_BAD_PARAM);
}

TEST(NorvexTypeCode, ConstantBuildsOnceUnderConcurrentFirstUse) {
  const OBTypeCodeConst constant(kUtf8StringHex);
  std::vector<CORBA_TypeCode_ptr> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // Eight threads convert the constant at once on its first use.
    threads.emplace_back([&constant, &seen, i]() { seen[i] = constant; });
  }
  for (std::thread& t : threads) t.join();
  // Every thread got the same pointer, so it was built once.
  for (CORBA_TypeCode_ptr tc : seen) EXPECT_EQ(seen[0], tc);
  EXPECT_EQ(1, seen[0]->_OB_getRef()) << "the constant keeps the only count";
  EXPECT_STREQ("UTF8String", static_cast<CORBA_TypeCode_ptr>(constant)->name());

  // Building the constant from a bad text does not throw; the BAD_PARAM comes at the first
  // conversion.
  const OBTypeCodeConst broken("nothex");
  EXPECT_THROW(static_cast<CORBA_TypeCode_ptr>(broken), CORBA_BAD_PARAM);
}

TEST(NorvexTypeCode, BuiltinConstantsDescribeTheBasicTypes) {
  EXPECT_EQ(CORBA_tk_long, static_cast<CORBA_TypeCode_ptr>(CORBA__tc_long)->kind());
  EXPECT_EQ(CORBA_tk_string, static_cast<CORBA_TypeCode_ptr>(CORBA__tc_string)->kind());
  EXPECT_STREQ("IDL:omg.org/CORBA/Object:1.0", static_cast<CORBA_TypeCode_ptr>(CORBA__tc_Object)->id());
  // The ORB's own sequence constants have the expected content kinds: octet and string.
  EXPECT_EQ(CORBA_tk_octet, static_cast<CORBA_TypeCode_ptr>(OB_tc_OctetSequence)->content_type()->kind());
  EXPECT_EQ(CORBA_tk_string, static_cast<CORBA_TypeCode_ptr>(OB_tc_StringSequence)->content_type()->kind());
}

}  // namespace
