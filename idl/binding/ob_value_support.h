// What every generated record (struct or exception), sequence and enum
// shares: walking members for the three marshalling functions, sequences of
// generated elements, and the Any operators.
//
// The member walks call the OBMarshal family unqualified; the overloads of the
// generated types are found where the walk is instantiated (they live, as the
// types do, in the global namespace).
#ifndef TESSARAN_IDL_BINDING_OB_VALUE_SUPPORT_H
#define TESSARAN_IDL_BINDING_OB_VALUE_SUPPORT_H

#include <cstddef>
#include <memory>

#include "norvex/norvex.h"

// Marshal count, marshal and unmarshal of members in declaration order.
template <class... Members>
void OBMarshalCountMembers(CORBA_ULong& size, const Members&... members) {
  (OBMarshalCount(members, size), ...);
}
template <class... Members>
void OBMarshalMembers(OBWritePos& pos, const Members&... members) {
  (OBMarshal(members, pos), ...);
}
template <class... Members>
void OBUnmarshalMembers(OBReadPos& pos, bool swap, Members&... members) {
  (OBUnmarshal(members, pos, swap), ...);
}

// An exception's repository id as it leads the exception on the wire; read
// and dropped when an exception is unmarshalled.
inline void OBUnmarshalExceptionId(OBReadPos& pos, bool swap) {
  CORBA_String_var id;
  OBUnmarshal(id, pos, swap);
}

// A sequence of generated elements: its length, then each element.
// `minElementSize` (the fewest bytes one element can take on the wire) bounds
// the length by the bytes left before anything is allocated.
template <class T>
void OBMarshalCountElements(const OBVarSeq<T>& seq, CORBA_ULong& size) {
  OBCountAlign(size, 4);
  OBCountAdd(size, 4);
  for (CORBA_ULong i = 0; i < seq.length(); ++i) OBMarshalCount(seq[i], size);
}
template <class T>
void OBMarshalElements(const OBVarSeq<T>& seq, OBWritePos& pos) {
  OBMarshal(seq.length(), pos);
  for (CORBA_ULong i = 0; i < seq.length(); ++i) OBMarshal(seq[i], pos);
}
template <class T>
void OBUnmarshalElements(OBVarSeq<T>& seq, OBReadPos& pos, bool swap, size_t minElementSize) {
  CORBA_ULong length = 0;
  OBUnmarshalLength(length, pos, swap, minElementSize);
  seq.length(length);
  for (CORBA_ULong i = 0; i < length; ++i) OBUnmarshal(seq[i], pos, swap);
}

// Any insertion of a record or sequence on the heap, which the Any takes
// over, with the type's support object.
template <class T>
void OBInsertValue(CORBA_Any& any, CORBA_TypeCode_ptr tc, T* adopted) {
  std::unique_ptr<T> owned(adopted);
  any.replace(tc, owned.get(), true, OBConstructedInfo<T>::_OB_instance());
  owned.release();
}

// Any extraction of a record or sequence: false (and `out` untouched) when
// the type codes differ; a value that arrived as octets is decoded once.
template <class T>
bool OBExtractValue(const CORBA_Any& any, CORBA_TypeCode_ptr tc, const T*& out) {
  if (!any.check_type(tc)) return false;
  any._OB_decodeOctets(OBConstructedInfo<T>::_OB_instance());
  out = static_cast<const T*>(any.value());
  return true;
}

// Any operators of an enum: a heap copy of its value, as the Any holds enums.
template <class E>
void OBInsertEnum(CORBA_Any& any, CORBA_TypeCode_ptr tc, E value) {
  std::unique_ptr<CORBA_ULong> held(new CORBA_ULong(static_cast<CORBA_ULong>(value)));
  any.replace(tc, held.get(), true);
  held.release();
}
template <class E>
bool OBExtractEnum(const CORBA_Any& any, CORBA_TypeCode_ptr tc, E& value) {
  if (!any.check_type(tc)) return false;
  any._OB_decodeOctets(nullptr);
  value = static_cast<E>(*static_cast<const CORBA_ULong*>(any.value()));
  return true;
}

// The marshalling functions of a record or sequence type T.
#define TESSARAN_IDL_MARSHAL_FUNCTIONS(T)                 \
  void OBMarshalCount(const T& value, CORBA_ULong& size); \
  void OBMarshal(const T& value, OBWritePos& pos);        \
  void OBUnmarshal(T& value, OBReadPos& pos, bool swap);

// Their definitions for a sequence T of generated elements, MIN_ELEMENT_SIZE
// being the fewest bytes one element takes on the wire (see
// OBUnmarshalElements).
#define TESSARAN_IDL_DEFINE_SEQUENCE_MARSHAL(T, MIN_ELEMENT_SIZE)                                 \
  void OBMarshalCount(const T& value, CORBA_ULong& size) { OBMarshalCountElements(value, size); } \
  void OBMarshal(const T& value, OBWritePos& pos) { OBMarshalElements(value, pos); }              \
  void OBUnmarshal(T& value, OBReadPos& pos, bool swap) {                                         \
    OBUnmarshalElements(value, pos, swap, MIN_ELEMENT_SIZE);                                      \
  }

// Their definitions for a user exception E without members: on the wire it
// is its repository id alone.
#define TESSARAN_IDL_DEFINE_EMPTY_EXCEPTION_MARSHAL(E)                                    \
  void OBMarshalCount(const E&, CORBA_ULong& size) { OBMarshalCount(E::_OB_id(), size); } \
  void OBMarshal(const E&, OBWritePos& pos) { OBMarshal(E::_OB_id(), pos); }              \
  void OBUnmarshal(E&, OBReadPos& pos, bool swap) { OBUnmarshalExceptionId(pos, swap); }

// The Any operators of a record or sequence type T: copying and consuming
// insertion, extraction (definitions: TESSARAN_IDL_DEFINE_VALUE_ANY, with the
// type code; for a sequence, the unnamed sequence type's).
#define TESSARAN_IDL_VALUE_ANY_OPERATORS(T)         \
  void operator<<=(CORBA_Any& any, const T& value); \
  void operator<<=(CORBA_Any& any, T* value);       \
  bool operator>>=(const CORBA_Any& any, const T*& value);

#define TESSARAN_IDL_DEFINE_VALUE_ANY(T, TC)                                                    \
  void operator<<=(CORBA_Any& any, const T& value) { OBInsertValue<T>(any, TC, new T(value)); } \
  void operator<<=(CORBA_Any& any, T* value) { OBInsertValue<T>(any, TC, value); }              \
  bool operator>>=(const CORBA_Any& any, const T*& value) { return OBExtractValue<T>(any, TC, value); }

// The Any operators of an enum E: insertion by value, extraction by copy.
#define TESSARAN_IDL_ENUM_ANY_OPERATORS(E)   \
  void operator<<=(CORBA_Any& any, E value); \
  bool operator>>=(const CORBA_Any& any, E& value);

#define TESSARAN_IDL_DEFINE_ENUM_ANY(E, TC)                                      \
  void operator<<=(CORBA_Any& any, E value) { OBInsertEnum<E>(any, TC, value); } \
  bool operator>>=(const CORBA_Any& any, E& value) { return OBExtractEnum<E>(any, TC, value); }

#endif  // TESSARAN_IDL_BINDING_OB_VALUE_SUPPORT_H
