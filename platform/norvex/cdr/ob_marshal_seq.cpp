/*
 * Marshals the ORB's own sequence types with the same three steps as the basic types: count, write
 * and read. Every sequence starts with its ulong length. Octet and number elements travel as one
 * memory block, while strings and nested octet sequences go element by element through their own
 * overloads. On reading, the count is checked against the bytes left before any sequence is
 * resized or any storage is allocated.
 */
#include "norvex/cdr/ob_marshal_seq.h"

#include <cstring>
#include <memory>

#include "norvex/base/byte_order.h"
#include "norvex/cdr/ob_marshal_basic.h"
#include "norvex/cdr/ob_marshal_string.h"

namespace {

// The fewest bytes an element can take: an octet sequence is at least its
// length; a string its length and its NUL.
constexpr size_t kMinOctetSeqSize = 4;
constexpr size_t kMinStringSize = 5;

// The length ulong is padded to 4 from the running size, then takes 4 bytes.
void CountLength(CORBA_ULong& size) {
  OBCountAlign(size, 4);
  OBCountAdd(size, 4);
}

}  // namespace

void OBUnmarshalLength(CORBA_ULong& length, OBReadPos& pos, bool swap, size_t minElementSize) {
  CORBA_ULong read = 0;
  OBUnmarshal(read, pos, swap);
  // A zero minimum is raised to 1 so each counted element still needs a byte; for example, 1000
  // strings need at least 5000 bytes left.
  pos.checkCount(read, minElementSize != 0 ? minElementSize : 1);
  length = read;
}

void OBMarshalCount(const OBFixSeq<CORBA_Octet>& seq, CORBA_ULong& size) {
  CountLength(size);
  OBCountAdd(size, seq.length());
}

void OBMarshal(const OBFixSeq<CORBA_Octet>& seq, OBWritePos& pos) {
  OBMarshal(seq.length(), pos);
  // take() still runs for an empty sequence; with zero bytes it only checks and moves nothing.
  unsigned char* at = pos.take(seq.length());
  if (seq.length() != 0) std::memcpy(at, &seq[0], seq.length());
}

void OBUnmarshal(OBFixSeq<CORBA_Octet>& seq, OBReadPos& pos, bool swap) {
  CORBA_ULong length = 0;
  OBUnmarshalLength(length, pos, swap, 1);
  // take() checks the whole length before the sequence is touched, so a short message leaves `seq`
  // unchanged.
  const unsigned char* bytes = pos.take(length);
  // A fresh block is allocated only when the current storage is too small; otherwise the existing
  // storage is reused by setting the length.
  if (length > seq.maximum()) {
    // Every byte of the new buffer is written next: zeroing it first would
    // touch a large answer twice.
    std::unique_ptr<CORBA_Octet[]> storage(new CORBA_Octet[length]);
    std::memcpy(storage.get(), bytes, length);
    // release() gives up the unique_ptr's ownership only after the copy has succeeded, and the
    // block is then passed to replace().
    seq.replace(length, length, storage.release(), true);
    return;
  }
  seq.length(length);
  if (length != 0) std::memcpy(&seq[0], bytes, length);
}

void OBMarshalCount(const OBVarSeq<OBFixSeq<CORBA_Octet> >& seq, CORBA_ULong& size) {
  CountLength(size);
  for (CORBA_ULong i = 0; i < seq.length(); ++i) OBMarshalCount(seq[i], size);
}

void OBMarshal(const OBVarSeq<OBFixSeq<CORBA_Octet> >& seq, OBWritePos& pos) {
  OBMarshal(seq.length(), pos);
  for (CORBA_ULong i = 0; i < seq.length(); ++i) OBMarshal(seq[i], pos);
}

void OBUnmarshal(OBVarSeq<OBFixSeq<CORBA_Octet> >& seq, OBReadPos& pos, bool swap) {
  CORBA_ULong length = 0;
  // Each nested octet sequence takes at least its 4-byte length, so a count of n needs 4n bytes
  // left before the outer sequence is resized.
  OBUnmarshalLength(length, pos, swap, kMinOctetSeqSize);
  seq.length(length);
  for (CORBA_ULong i = 0; i < length; ++i) OBUnmarshal(seq[i], pos, swap);
}

void OBMarshalCount(const OBStrSeq& seq, CORBA_ULong& size) {
  CountLength(size);
  for (CORBA_ULong i = 0; i < seq.length(); ++i) OBMarshalCount(seq[i], size);
}

void OBMarshal(const OBStrSeq& seq, OBWritePos& pos) {
  OBMarshal(seq.length(), pos);
  for (CORBA_ULong i = 0; i < seq.length(); ++i) OBMarshal(seq[i], pos);
}

void OBUnmarshal(OBStrSeq& seq, OBReadPos& pos, bool swap) {
  CORBA_ULong length = 0;
  OBUnmarshalLength(length, pos, swap, kMinStringSize);
  seq.length(length);
  for (CORBA_ULong i = 0; i < length; ++i) OBUnmarshal(seq[i], pos, swap);
}

void OBMarshalCountNumbers(CORBA_ULong length, size_t elementSize, CORBA_ULong& size) {
  CountLength(size);
  // An empty sequence is only its length, with no element alignment, which matches
  // OBMarshalNumbers and OBUnmarshalNumbers. Example: three long longs counted from size 14 pad to
  // 16, add 4 for the length, pad from 20 to 24, then add 24, ending at 48.
  if (length == 0) return;
  OBCountAlign(size, static_cast<unsigned>(elementSize));
  OBCountAdd(size, static_cast<size_t>(length) * elementSize);
}

void OBMarshalNumbers(const void* elements, CORBA_ULong length, size_t elementSize, OBWritePos& pos) {
  OBMarshal(length, pos);
  if (length == 0) return;
  // elementSize must be a power of two (1, 2, 4 or 8) for OBPadding's mask to give the right
  // padding.
  pos.align(static_cast<unsigned>(elementSize));
  const size_t bytes = static_cast<size_t>(length) * elementSize;
  std::memcpy(pos.take(bytes), elements, bytes);
}

const unsigned char* OBUnmarshalNumbers(CORBA_ULong& length, size_t elementSize, OBReadPos& pos, bool swap) {
  CORBA_ULong read = 0;
  OBUnmarshal(read, pos, swap);
  // No alignment is skipped for a zero count, since the writer wrote none.
  if (read == 0) {
    length = 0;
    return nullptr;
  }
  pos.align(static_cast<unsigned>(elementSize));
  // The check runs after the padding, so only the element bytes are compared with what remains.
  pos.checkCount(read, elementSize);
  length = read;
  // The returned pointer points into the message data, so that data must stay alive until the
  // caller has copied from it.
  return pos.take(static_cast<size_t>(read) * elementSize);
}

void OBCopySwappedNumbers(void* to, const unsigned char* from, CORBA_ULong length, size_t elementSize,
                          bool swap) {
  unsigned char* out = static_cast<unsigned char*>(to);
  std::memcpy(out, from, static_cast<size_t>(length) * elementSize);
  // Single octets have no byte order; larger elements are reversed one by one in the destination
  // after the bulk copy.
  if (!swap || elementSize == 1) return;
  for (CORBA_ULong i = 0; i < length; ++i)
    OBSwapBytes(out + static_cast<size_t>(i) * elementSize, static_cast<unsigned>(elementSize));
}
