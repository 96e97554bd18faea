// Sequences and holders: value semantics the generated records rely on.
#include <gtest/gtest.h>

#include "norvex/norvex.h"

namespace {

// replace(maximum 6, length 3, buffer, true) adopts the buffer without copying, so data() is that
// same pointer and the sequence frees it.
TEST(NorvexSequences, FixSeqAdoptsABufferAndCopiesMarshalAndCompareIt) {
  CORBA_Octet* buffer = OBFixSeq<CORBA_Octet>::allocbuf(6);
  for (int i = 0; i < 6; ++i) buffer[i] = static_cast<CORBA_Octet>('a' + i);
  OBFixSeq<CORBA_Octet> adopted;
  adopted.replace(6, 3, buffer, true);  // "abc", owned from now on
  EXPECT_EQ('a', adopted[0]);
  EXPECT_EQ(buffer, adopted.data());

  // The copy gets a buffer of its own with the same maximum 6 and compares equal to the source.
  const OBFixSeq<CORBA_Octet> copy(adopted);
  EXPECT_EQ(6u, copy.maximum()) << "a copy keeps the source's maximum";
  EXPECT_NE(buffer, copy.data());
  EXPECT_EQ('c', copy[2]);
  EXPECT_TRUE(copy == adopted);

  CORBA_ULong size = 0;
  OBMarshalCount(adopted, size);
  OBBuffer wire(size);
  OBWritePos out(wire, 0);
  OBMarshal(adopted, out);
  // The marshalled form is a 4-byte length followed by the octets, so "abc" starts at offset 4.
  EXPECT_EQ(0, std::memcmp(wire.data() + 4, "abc", 3));

  CORBA_Octet small[4] = {};
  // A length of 5 over a maximum of 4 is refused before anything is taken over, so `small` is
  // never adopted and the old contents stay.
  EXPECT_THROW(adopted.replace(4, 5, small, false), CORBA_BAD_PARAM);  // length > maximum
  EXPECT_EQ('a', adopted[0]) << "a refused replace changes nothing";
}

TEST(NorvexSequences, FixSeqCopyAndAssignmentAreDeepAndSelfSafe) {
  // The constructor argument sets the maximum to 8; the length stays 0 until set.
  OBFixSeq<CORBA_Long> a(8);
  a.length(2);
  a[0] = 7;
  a[1] = 9;
  OBFixSeq<CORBA_Long> b;
  b = a;
  b[0] = 1;
  EXPECT_EQ(7, a[0]);
  EXPECT_EQ(8u, b.maximum());
  const CORBA_Long* before = a.data();
  // Self-assignment keeps the same buffer and contents.
  a = a;
  EXPECT_EQ(before, a.data());
  EXPECT_EQ(9, a[1]);

  OBFixSeq<CORBA_Long> empty;
  // Assigning an empty sequence leaves maximum 0, no buffer, and an owned state.
  b = empty;
  EXPECT_EQ(0u, b.maximum());
  EXPECT_EQ(nullptr, b.data()) << "no buffer for a capacity of 0";
  EXPECT_TRUE(b.release());
}

TEST(NorvexSequences, FixSeqGrowthZeroesNewElementsAndTakesOverForeignBuffers) {
  CORBA_Long foreign[2] = {5, 6};
  // A foreign buffer with release false is only borrowed; growing past its maximum of 2 copies it
  // into an owned buffer, so `foreign` itself is never written or freed.
  OBFixSeq<CORBA_Long> seq(2, 2, foreign, false);
  seq.length(4);
  EXPECT_TRUE(seq.release());
  EXPECT_NE(foreign, seq.data());
  EXPECT_EQ(5, seq[0]);
  EXPECT_EQ(6, seq[1]);
  EXPECT_EQ(0, seq[2]);
  EXPECT_EQ(0, seq[3]);
  seq[3] = 8;
  // Shrinking to 1 and growing to 4 within the buffer zeroes element 3 although 8 had been written
  // there.
  seq.length(1);
  seq.length(4);
  EXPECT_EQ(0, seq[3]) << "regrown elements are zero again";
  seq[2] = 9;
  seq.length(1);
  // Only element 0 was inside the kept length, so the 9 at index 2 does not reach the new
  // 100-element buffer.
  seq.length(100);  // past the buffer: a new one
  EXPECT_EQ(5, seq[0]);
  EXPECT_EQ(0, seq[2]) << "elements past the kept length are zero in the grown buffer";
  EXPECT_EQ(0, seq[99]);

  // A copy takes the source's maximum; growing into that room gives zeros.
  OBFixSeq<CORBA_Long> roomy(8);
  roomy.length(8);
  for (CORBA_ULong i = 0; i < 8; ++i) roomy[i] = 3;
  roomy.length(2);
  OBFixSeq<CORBA_Long> copy(roomy);
  copy.length(8);
  OBFixSeq<CORBA_Long> assigned;
  assigned = roomy;
  assigned.length(8);
  for (CORBA_ULong i = 2; i < 8; ++i) {
    EXPECT_EQ(0, copy[i]);
    EXPECT_EQ(0, assigned[i]);
  }
}

// Counts live instances so the test can check that every element a sequence made was also
// destroyed.
struct Counted {
  static int live;
  int value = 0;
  Counted() { ++live; }
  Counted(const Counted& o) : value(o.value) { ++live; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --live; }
};
int Counted::live = 0;

TEST(NorvexSequences, VarSeqDefaultConstructsNewElementsAndFreesAll) {
  {
    // Growing default-constructs new elements; shrinking and growing again gives a fresh element
    // with value 0.
    OBVarSeq<Counted> seq;
    seq.length(3);
    seq[2].value = 4;
    seq.length(1);
    seq.length(3);
    EXPECT_EQ(0, seq[2].value);
    // The copy is deep, and self-assignment keeps its contents.
    OBVarSeq<Counted> copy(seq);
    copy[0].value = 9;
    EXPECT_EQ(0, seq[0].value);
    copy = copy;
    EXPECT_EQ(9, copy[0].value);
  }
  // Zero once both sequences are gone: every element constructed, copied or regrown was destroyed.
  EXPECT_EQ(0, Counted::live);
}

TEST(NorvexSequences, StrSeqOwnsItsTexts) {
  OBStrSeq seq;
  seq.length(2);
  seq[0] = "copied";                     // const char*: copied
  seq[1] = CORBA_string_dup("adopted");  // char*: adopted
  OBStrSeq copy = seq;
  seq[0] = "changed";
  EXPECT_STREQ("copied", copy[0].in());
  EXPECT_STREQ("adopted", copy[1].in());
}

class Probe : public CORBA_Object {
 public:
  explicit Probe(int* deleted) : deleted_(deleted) {}
  ~Probe() override { ++*deleted_; }

 private:
  int* deleted_;
};

// Each of a and b is deleted once, when its last holder goes at the end of the block, hence 2.
TEST(NorvexSequences, ObjVarCountsAsTheMappingSays) {
  int deleted = 0;
  Probe* a = new Probe(&deleted);
  Probe* b = new Probe(&deleted);
  {
    OBObjVar<CORBA_Object> first(a);  // adopts: count stays 1
    EXPECT_EQ(1, a->_OB_getRef());
    OBObjVar<CORBA_Object> second(first);  // holder copy: +1
    EXPECT_EQ(2, a->_OB_getRef());
    second = first;  // same object: nothing changes
    EXPECT_EQ(2, a->_OB_getRef());
    second = b;  // raw pointer: releases a, adopts b
    EXPECT_EQ(1, a->_OB_getRef());
    EXPECT_EQ(1, b->_OB_getRef());
    OBObjSeq<CORBA_Object> refs;
    refs.length(2);
    refs[0] = first;
    refs[1] = second;
    OBObjSeq<CORBA_Object> copies(refs);
    // Each sequence element holds a count, and copying the sequence adds one per element: a goes
    // from 1 holder to 3.
    EXPECT_EQ(3, a->_OB_getRef());
    EXPECT_EQ(3, b->_OB_getRef());
  }
  EXPECT_EQ(2, deleted);
}

TEST(NorvexSequences, VarHolderIsDeepAndReleasesOnReassign) {
  // OBVar adopts the new sequence; copying the holder copies the sequence itself, so changing one
  // leaves the other.
  OBVar<OBStrSeq> holder(new OBStrSeq);
  holder->length(1);
  (*holder)[0] = "x";
  OBVar<OBStrSeq> copy(holder);
  (*holder)[0] = "y";
  EXPECT_STREQ("x", (*copy)[0].in());
  // Assigning a raw pointer frees the copy it held and adopts the new empty sequence.
  copy = new OBStrSeq;
  EXPECT_EQ(0u, copy->length());
  // `_retn` hands over the pointer and leaves the holder null, so the caller must delete it.
  OBStrSeq* taken = holder._retn();
  EXPECT_EQ(nullptr, holder.ptr());
  delete taken;
}

}  // namespace
