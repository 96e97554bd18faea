// CDR of the sequences the ORB supplies: octets (bulk), the fixed-size number
// types (OBFixSeq<CORBA_Long> and the like), strings (OBStrSeq) and sequences
// of octet sequences (texts). A sequence is its length as a ulong, then its
// elements; the elements of a number sequence are aligned to their size when
// there is at least one.
//
// Reading checks the count against the bytes left before it allocates
// anything (each element takes at least its minimum size), so a corrupt or
// hostile count raises CORBA_MARSHAL instead of allocating. Generated code does
// the same for its own sequences with OBUnmarshalLength.
#ifndef NORVEX_CDR_OB_MARSHAL_SEQ_H
#define NORVEX_CDR_OB_MARSHAL_SEQ_H

#include <type_traits>

#include "norvex/cdr/ob_cdr_pos.h"
#include "norvex/seq/ob_fix_seq.h"
#include "norvex/seq/ob_str_seq.h"
#include "norvex/seq/ob_var_seq.h"

// Reads a sequence length and checks that `length` elements of at least
// `minElementSize` bytes each can follow (else CORBA_MARSHAL).
void OBUnmarshalLength(CORBA_ULong& length, OBReadPos& pos, bool swap, size_t minElementSize);

void OBMarshalCount(const OBFixSeq<CORBA_Octet>& seq, CORBA_ULong& size);
void OBMarshal(const OBFixSeq<CORBA_Octet>& seq, OBWritePos& pos);
void OBUnmarshal(OBFixSeq<CORBA_Octet>& seq, OBReadPos& pos, bool swap);

void OBMarshalCount(const OBVarSeq<OBFixSeq<CORBA_Octet> >& seq, CORBA_ULong& size);
void OBMarshal(const OBVarSeq<OBFixSeq<CORBA_Octet> >& seq, OBWritePos& pos);
void OBUnmarshal(OBVarSeq<OBFixSeq<CORBA_Octet> >& seq, OBReadPos& pos, bool swap);

void OBMarshalCount(const OBStrSeq& seq, CORBA_ULong& size);
void OBMarshal(const OBStrSeq& seq, OBWritePos& pos);
void OBUnmarshal(OBStrSeq& seq, OBReadPos& pos, bool swap);

// Number sequences: the element bytes go as one block in host order; reading
// swaps each element when `swap` is set.
void OBMarshalCountNumbers(CORBA_ULong length, size_t elementSize, CORBA_ULong& size);
void OBMarshalNumbers(const void* elements, CORBA_ULong length, size_t elementSize, OBWritePos& pos);
// Reads the length and returns where the element bytes start (already checked).
const unsigned char* OBUnmarshalNumbers(CORBA_ULong& length, size_t elementSize, OBReadPos& pos, bool swap);
void OBCopySwappedNumbers(void* to, const unsigned char* from, CORBA_ULong length, size_t elementSize,
                          bool swap);

template <class T>
using OBIfNumberElement =
    typename std::enable_if<std::is_arithmetic<T>::value && !std::is_same<T, bool>::value &&
                                !std::is_same<T, CORBA_Octet>::value,
                            int>::type;

template <class T, OBIfNumberElement<T> = 0>
void OBMarshalCount(const OBFixSeq<T>& seq, CORBA_ULong& size) {
  OBMarshalCountNumbers(seq.length(), sizeof(T), size);
}

template <class T, OBIfNumberElement<T> = 0>
void OBMarshal(const OBFixSeq<T>& seq, OBWritePos& pos) {
  OBMarshalNumbers(seq.length() != 0 ? &seq[0] : nullptr, seq.length(), sizeof(T), pos);
}

template <class T, OBIfNumberElement<T> = 0>
void OBUnmarshal(OBFixSeq<T>& seq, OBReadPos& pos, bool swap) {
  CORBA_ULong length = 0;
  const unsigned char* bytes = OBUnmarshalNumbers(length, sizeof(T), pos, swap);
  seq.length(length);
  if (length != 0) OBCopySwappedNumbers(&seq[0], bytes, length, sizeof(T), swap);
}

#endif  // NORVEX_CDR_OB_MARSHAL_SEQ_H
