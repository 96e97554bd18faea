// CDR primitives: byte images in both byte orders at every alignment, and the
// bounds every read must respect.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "norvex/norvex.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reverses a byte image; for the single values below, the reversed little-endian image is the one
// a big-endian sender puts on the wire.
Bytes Reversed(Bytes b) { return Bytes(b.rbegin(), b.rend()); }

// One primitive type packaged as type-erased callbacks, so a single loop can drive the count,
// write and read paths of every type the same way.
struct NumberCase {
  const char* name;
  size_t size;  // also the alignment
  // The value's bytes with no padding, lowest-addressed byte first.
  Bytes littleEndian;
  // Marshals the case's value at the position and advances it past any padding and the value.
  std::function<void(OBWritePos&)> write;
  // Adds the value's marshalled size, padding included, to a running offset; it does not start
  // from zero.
  std::function<void(CORBA_ULong&)> count;
  // Reads the value with `swap` and returns whether it is the expected one.
  std::function<bool(OBReadPos&, bool)> readMatches;
};

// Each lambda captures `value` by copy, so the returned case stays valid after this call returns.
template <class T>
NumberCase Case(const char* name, T value, Bytes le) {
  return NumberCase{name,
                    sizeof(T),
                    le,
                    [value](OBWritePos& p) { OBMarshal(value, p); },
                    [value](CORBA_ULong& s) { OBMarshalCount(value, s); },
                    [value](OBReadPos& p, bool swap) {
                      // Value-initialised so that a read which writes nothing cannot leave garbage
                      // that happens to match.
                      T read{};
                      OBUnmarshal(read, p, swap);
                      // memcmp compares bit patterns, so for float and double the read must give
                      // back the exact bits, not just a value that compares equal under ==.
                      return std::memcmp(&read, &value, sizeof(T)) == 0;
                    }};
}

// One case per CDR number type, from octet to double; the sizes 1, 2, 4 and 8 are also the
// alignments the loop checks.
std::vector<NumberCase> NumberCases() {
  return {
      Case<CORBA_Octet>("octet", 0xab, {0xab}),
      Case<CORBA_Char>("char", 'Z', {'Z'}),
      Case<CORBA_Short>("short", -2, {0xfe, 0xff}),
      Case<CORBA_UShort>("ushort", 0x1234, {0x34, 0x12}),
      Case<CORBA_Long>("long", -100000, {0x60, 0x79, 0xfe, 0xff}),
      Case<CORBA_ULong>("ulong", 0xdeadbeef, {0xef, 0xbe, 0xad, 0xde}),
      Case<CORBA_LongLong>("longlong", -2, {0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}),
      Case<CORBA_ULongLong>("ulonglong", 0x0102030405060708ull, {8, 7, 6, 5, 4, 3, 2, 1}),
      Case<CORBA_Float>("float", 1.5f, {0x00, 0x00, 0xc0, 0x3f}),
      Case<CORBA_Double>("double", -0.5, {0, 0, 0, 0, 0, 0, 0xe0, 0xbf}),
  };
}

TEST(NorvexCdr, NumbersHaveTheirImageAndAlignmentInBothByteOrders) {
  // The images are written natively and read back without swapping, which gives these bytes only
  // on a little-endian host.
  ASSERT_TRUE(OBHostIsLittleEndian()) << "the expected images are little-endian";
  for (const NumberCase& c : NumberCases()) {
    // Offsets 0 to 7 cover every remainder modulo 8, so each size meets every misalignment it can
    // have.
    for (size_t start = 0; start < 8; ++start) {
      SCOPED_TRACE(std::string(c.name) + " at offset " + std::to_string(start));
      // Bytes needed to reach the next multiple of the size. For a 4-byte long at offset 5: (4 - 5
      // % 4) % 4 = 3. The outer modulo turns a full step into 0, so offset 4 gives (4 - 0) % 4 = 0
      // rather than 4. For size 1 it is always 0.
      const size_t padding = (c.size - start % c.size) % c.size;
      // Counting starts at the write offset because padding depends on the absolute position; the
      // long at offset 5 counts to 5 + 3 + 4 = 12.
      CORBA_ULong counted = static_cast<CORBA_ULong>(start);
      c.count(counted);
      EXPECT_EQ(start + padding + c.size, counted);

      // The buffer ends exactly at the counted end, so a writer that pads or writes differently
      // from the counter would overrun it.
      OBBuffer buffer(counted);
      std::memset(buffer.data(), 0x55, buffer.length());  // padding must be rewritten as zero
      // Alignment is measured from the buffer's start; data() is 8-aligned, so offset and address
      // agree modulo 8.
      OBWritePos out(buffer, static_cast<CORBA_ULong>(start));
      c.write(out);
      // Writing must stop exactly where counting said, or messages sized by the counter would be
      // cut short or leave a gap.
      EXPECT_EQ(counted, out.offset());
      const Bytes written(buffer.data() + start, buffer.data() + counted);
      Bytes expected(padding, 0);
      expected.insert(expected.end(), c.littleEndian.begin(), c.littleEndian.end());
      EXPECT_EQ(expected, written);

      // Reads over the same buffer from the same offset, so the reader has to skip the same
      // padding the writer inserted.
      OBReadPos in(buffer, static_cast<CORBA_ULong>(start));
      EXPECT_TRUE(c.readMatches(in, false));
      // Nothing left means the reader consumed the padding and the whole value, as the writer did.
      EXPECT_EQ(0u, in.remaining());

      // The same value as a big-endian sender would have put it.
      Bytes big(start + padding, 0);
      const Bytes reversed = Reversed(c.littleEndian);
      big.insert(big.end(), reversed.begin(), reversed.end());
      // Builds a position over raw bytes with the same start offset and the same zero padding,
      // followed by the reversed image.
      OBReadPos swapped(big.data(), big.size(), start);
      // Swap is on, so each multi-byte value has to be reversed on read; for octet and char the
      // one byte reads the same either way.
      EXPECT_TRUE(c.readMatches(swapped, true));
    }
  }
}

// Large storage outlives its buffer for the thread's next large message:
// growing into it must still give zero bytes, never the old message's.
TEST(NorvexCdr, ReusedLargeStorageStillZeroesAddedBytes) {
  // One mebibyte, large enough to count as large storage.
  constexpr CORBA_ULong kLarge = 1024 * 1024;
  {
    // The first buffer grows large without zeroing, then fills every byte with a nonzero pattern,
    // so storage passed on at the end of the scope holds no zeros.
    OBBuffer first(16);
    first.resizeForOverwrite(kLarge);
    std::memset(first.data(), 0xAB, kLarge);
  }
  // The second buffer starts small and grows to the same large size, so it may receive the storage
  // the first buffer left behind.
  OBBuffer second(4);
  second.data()[0] = 9;
  second.resize(kLarge);
  ASSERT_EQ(kLarge, second.length());
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(second.data()) % 8);
  // The byte written before growing has to survive the move into the larger storage.
  EXPECT_EQ(9, second.data()[0]);
  size_t nonZero = 0;
  // Counts nonzero bytes instead of asserting on each one, so a failure gives one report rather
  // than a million.
  for (CORBA_ULong i = 1; i < kLarge; ++i) nonZero += second.data()[i] != 0;
  EXPECT_EQ(0u, nonZero);
}

TEST(NorvexCdr, BooleanIsOneUnalignedOctet) {
  OBBuffer buffer(3);
  // Starts at offset 1; a boolean takes no padding, so the two values land at 1 and 2 and fill the
  // 3-byte buffer exactly.
  OBWritePos out(buffer, 1);
  OBMarshal(true, out);
  OBMarshal(false, out);
  EXPECT_EQ(1, buffer.data()[1]);
  EXPECT_EQ(0, buffer.data()[2]);
  // Counting from the odd offset 1 adds exactly one octet, with no alignment step.
  CORBA_ULong size = 1;
  OBMarshalCount(true, size);
  EXPECT_EQ(2u, size);
  const unsigned char wire[] = {0, 1, 7};
  OBReadPos in(wire, 3);
  bool a = true, b = false, c = false;
  // The swap flag has no effect on a single octet, which the middle read checks by passing true.
  OBUnmarshal(a, in, false);
  OBUnmarshal(b, in, true);
  OBUnmarshal(c, in, false);
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
  EXPECT_TRUE(c);  // any non-zero octet reads as true
}

TEST(NorvexCdr, StringIsLengthWithNulCharactersAndNul) {
  // Starting at 1 forces 3 padding bytes before the 4-byte length.
  CORBA_ULong size = 1;
  OBMarshalCount("abc", size);
  EXPECT_EQ(12u, size);  // 3 padding, length 4, "abc\0"
  OBBuffer buffer(size);
  OBWritePos out(buffer, 1);
  OBMarshal("abc", out);
  // After the padding: the length 4 in little-endian order (it counts the NUL), then the
  // characters and the NUL.
  const Bytes expected = {0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 0};
  EXPECT_EQ(expected, Bytes(buffer.data() + 1, buffer.data() + size));

  OBReadPos in(buffer, 1);
  CORBA_String_var text;
  OBUnmarshal(text, in, false);
  EXPECT_STREQ("abc", text.in());

  // The length written as a big-endian sender would, read below with swap on.
  const Bytes big = {0, 0, 0, 4, 'x', 'y', 'z', 0};
  OBReadPos swapped(big.data(), big.size());
  OBUnmarshal(text, swapped, true);  // replaces and frees the previous text
  EXPECT_STREQ("xyz", text.in());

  // A null text goes out as the empty string.
  CORBA_ULong nullSize = 0;
  // The cast selects the const char* overload; 5 is a 4-byte length plus one NUL.
  OBMarshalCount(static_cast<const char*>(nullptr), nullSize);
  EXPECT_EQ(5u, nullSize);
}

// Bytes to read and a reader that must raise CORBA_MARSHAL on them instead of reading past the
// data or allocating what the length claims.
struct BadData {
  const char* name;
  Bytes bytes;
  std::function<void(OBReadPos&)> read;
};

TEST(NorvexCdr, MalformedOrShortDataRaisesMarshal) {
  // Each reader discards what it gets; only the exception matters.
  const auto readString = [](OBReadPos& p) {
    char* s = nullptr;
    OBUnmarshal(s, p, false);
    CORBA_string_free(s);
  };
  const auto readOctets = [](OBReadPos& p) {
    OBFixSeq<CORBA_Octet> seq;
    OBUnmarshal(seq, p, false);
  };
  const auto readLongs = [](OBReadPos& p) {
    OBFixSeq<CORBA_Long> seq;
    OBUnmarshal(seq, p, false);
  };
  const auto readStrings = [](OBReadPos& p) {
    OBStrSeq seq;
    OBUnmarshal(seq, p, false);
  };
  const auto readTexts = [](OBReadPos& p) {
    OBVarSeq<OBFixSeq<CORBA_Octet> > seq;
    OBUnmarshal(seq, p, false);
  };
  const auto readULong = [](OBReadPos& p) {
    CORBA_ULong v;
    OBUnmarshal(v, p, false);
  };
  // Each case reads without swapping, so every length is little-endian. A CDR string length always
  // counts its NUL, so 0 is malformed. A long count of 0x7fffffff needs 0x1fffffffc bytes, more
  // than 32 bits hold, so a check that multiplies in 32 bits would wrap. Every count has to be
  // compared with the bytes left before anything is allocated.
  const std::vector<BadData> cases = {
      {"ulong cut short", {1, 2, 3}, readULong},
      {"padding runs past the end",
       {9},
       [](OBReadPos& p) {
         CORBA_Octet o;
         OBUnmarshal(o, p, false);
         CORBA_Double d;
         OBUnmarshal(d, p, false);
       }},
      {"string of length 0", {0, 0, 0, 0}, readString},
      {"string without NUL", {3, 0, 0, 0, 'a', 'b', 'c'}, readString},
      {"string longer than the data", {9, 0, 0, 0, 'a', 0}, readString},
      {"string of length 0xffffffff", {0xff, 0xff, 0xff, 0xff, 'a', 0}, readString},
      {"octet count beyond the data", {5, 0, 0, 0, 1, 2}, readOctets},
      {"octet count 0xffffffff", {0xff, 0xff, 0xff, 0xff}, readOctets},
      {"long count beyond the data", {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, readLongs},
      {"long count that overflows 32 bits in bytes", {0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0}, readLongs},
      {"string count beyond the data", {0x00, 0x00, 0x00, 0x10, 1, 0, 0, 0, 0}, readStrings},
      {"text count beyond the data", {0xff, 0xff, 0xff, 0x00, 0, 0, 0, 0}, readTexts},
      {"string element without NUL", {1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b'}, readStrings},
  };
  for (const BadData& c : cases) {
    SCOPED_TRACE(c.name);
    OBReadPos in(c.bytes.data(), c.bytes.size());
    // An exception other than CORBA_MARSHAL, or none at all, fails the case named by the trace.
    EXPECT_THROW(c.read(in), CORBA_MARSHAL);
  }
}

TEST(NorvexCdr, SequencesRoundTripAndCountWhatTheyWrite) {
  // Octet values 0 and 255 are the extremes a reader could mishandle.
  OBFixSeq<CORBA_Octet> octets;
  octets.length(3);
  octets[0] = 1;
  octets[1] = 0;
  octets[2] = 255;
  OBFixSeq<CORBA_Double> doubles;
  doubles.length(2);
  doubles[0] = 1.25;
  doubles[1] = -8;
  OBStrSeq strings;
  strings.length(2);
  strings[0] = "one";
  strings[1] = "";
  OBVarSeq<OBFixSeq<CORBA_Octet> > texts;
  // texts[0] is left as a default, empty sequence; texts[1] is a copy of octets, so it reads back
  // as a nested sequence.
  texts.length(2);
  texts[1] = octets;
  // An empty sequence still writes its zero length.
  OBFixSeq<CORBA_Long> empty;

  CORBA_ULong size = 3;  // an odd start: every alignment is exercised
  OBMarshalCount(octets, size);
  OBMarshalCount(doubles, size);
  OBMarshalCount(strings, size);
  OBMarshalCount(texts, size);
  OBMarshalCount(empty, size);
  OBBuffer buffer(size);
  // Writing starts at 3, as counting did, so every alignment step happens at the same place.
  OBWritePos out(buffer, 3);
  OBMarshal(octets, out);
  OBMarshal(doubles, out);
  OBMarshal(strings, out);
  OBMarshal(texts, out);
  OBMarshal(empty, out);
  EXPECT_EQ(size, out.offset()) << "count and marshal must walk alike";

  OBReadPos in(buffer, 3);
  OBFixSeq<CORBA_Octet> octets2;
  OBFixSeq<CORBA_Double> doubles2;
  OBStrSeq strings2;
  OBVarSeq<OBFixSeq<CORBA_Octet> > texts2;
  OBFixSeq<CORBA_Long> empty2;
  // Given a length before reading, so the read must replace it with the zero on the wire; the
  // final check proves that.
  empty2.length(4);
  OBUnmarshal(octets2, in, false);
  OBUnmarshal(doubles2, in, false);
  OBUnmarshal(strings2, in, false);
  OBUnmarshal(texts2, in, false);
  OBUnmarshal(empty2, in, false);
  // Nothing left over shows that reading walked the same padding that counting and writing did.
  EXPECT_EQ(0u, in.remaining());
  EXPECT_TRUE(octets == octets2);
  EXPECT_TRUE(doubles == doubles2);
  ASSERT_EQ(2u, strings2.length());
  EXPECT_STREQ("one", strings2[0].in());
  EXPECT_STREQ("", strings2[1].in());
  ASSERT_EQ(2u, texts2.length());
  EXPECT_EQ(0u, texts2[0].length());
  EXPECT_TRUE(texts2[1] == octets);
  EXPECT_EQ(0u, empty2.length());
}

TEST(NorvexCdr, NumberSequenceFromABigEndianSenderIsSwappedPerElement) {
  // A count of 2, then two longs, all in big-endian order.
  const Bytes big = {0, 0, 0, 2, 0, 0, 0, 1, 0xff, 0xff, 0xff, 0xfe};
  OBReadPos in(big.data(), big.size());
  OBFixSeq<CORBA_Long> seq;
  // Swap applies to the count as well as to each element; an unswapped count would be far larger
  // than the data.
  OBUnmarshal(seq, in, true);
  ASSERT_EQ(2u, seq.length());
  EXPECT_EQ(1, seq[0]);
  EXPECT_EQ(-2, seq[1]);
}

TEST(NorvexCdr, WritingPastTheCountedSizeRaisesMarshalNotCompleted) {
  // Six bytes cannot hold "too long": 4 for the length plus 9 with the NUL.
  OBBuffer buffer(6);
  OBWritePos out(buffer, 0);
  try {
    OBMarshal("too long", out);
    FAIL() << "wrote past the buffer";
  } catch (const CORBA_MARSHAL& e) {
    // Nothing was sent, so the exception reports COMPLETED_NO.
    EXPECT_EQ(CORBA_COMPLETED_NO, e.completed());
  }
}

TEST(NorvexCdr, GeneratedSequenceLengthsAreBoundedBeforeAllocation) {
  const Bytes data = {0x00, 0x00, 0x01, 0x00, 1, 2, 3, 4};  // 65536 elements claimed
  OBReadPos in(data.data(), data.size());
  CORBA_ULong length = 0;
  // The fourth argument is taken as bytes per element: 65536 elements of 8 bytes cannot fit the 4
  // bytes after the length, so this throws before any allocation.
  EXPECT_THROW(OBUnmarshalLength(length, in, false, 8), CORBA_MARSHAL);
  const Bytes two = {2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  OBReadPos ok(two.data(), two.size());
  // 2 elements of 4 bytes need exactly the 8 bytes that follow the length, so this succeeds.
  OBUnmarshalLength(length, ok, false, 4);
  EXPECT_EQ(2u, length);
}

TEST(NorvexCdr, BufferDataStartIsEightAlignedAndGrowthKeepsContent) {
  OBBuffer buffer(5);
  // data() lies at most 7 bytes past the raw allocation, which places it at the next 8-aligned
  // address.
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(buffer.data()) % 8);
  EXPECT_GE(buffer.data(), buffer.raw());
  EXPECT_LE(buffer.data(), buffer.raw() + 7);
  std::memcpy(buffer.data(), "hello", 5);
  // Growth moves the content into new storage, keeps the 8-alignment and zeroes every added byte,
  // up to the last one.
  buffer.resize(100000);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(buffer.data()) % 8);
  EXPECT_EQ(0, std::memcmp(buffer.data(), "hello", 5));
  EXPECT_EQ(0, buffer.data()[99999]);
  // Shrinking and growing back within the current capacity must zero the bytes again rather than
  // expose what they held.
  buffer.resize(2);
  buffer.resize(5);
  EXPECT_EQ(0, buffer.data()[4]) << "regrown bytes are zero, not old content";
  std::memcpy(buffer.data(), "hello", 5);
  // Only "he" falls within the kept length; the bytes after it have to come back as zero in the
  // new storage, not copied.
  buffer.resize(2);
  buffer.resize(300000);  // past the capacity: new storage
  EXPECT_EQ(0, std::memcmp(buffer.data(), "he", 2));
  EXPECT_EQ(0, buffer.data()[2]) << "bytes past the kept length are zero in the new storage";
  EXPECT_EQ(0, buffer.data()[299999]);
}

TEST(NorvexCdr, BufferResizeForOverwriteKeepsContentAndAlignment) {
  OBBuffer buffer(3);
  std::memcpy(buffer.data(), "abc", 3);
  // Only the length, the alignment and the kept prefix are checked; the added bytes may hold
  // anything.
  buffer.resizeForOverwrite(200000);
  EXPECT_EQ(200000u, buffer.length());
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(buffer.data()) % 8);
  EXPECT_EQ(0, std::memcmp(buffer.data(), "abc", 3));
  // Shrinking keeps the prefix that remains.
  buffer.resizeForOverwrite(1);
  EXPECT_EQ(1u, buffer.length());
  EXPECT_EQ('a', buffer.data()[0]);
}

}  // namespace
