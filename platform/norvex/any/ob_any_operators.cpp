/*
 * Implements the ORB's own Any insertion and extraction operators on top of CORBA_Any::replace,
 * check_type, _OB_decodeOctets and value(). Each insertion hands replace a heap value with adopt
 * set, so the Any frees it: a fresh copy for numbers, strings, Anys and the by-reference sequence
 * forms, a holder around a duplicated reference for type codes and objects, and the caller's
 * pointer for the sequence pointer forms. Extraction goes through Extract (type check, then a
 * one-time decode of wire octets, then the held pointer) and casts it to the same form insertion
 * stored, so both sides of a kind must agree on that form.
 */
#include "norvex/any/ob_any_operators.h"

#include "norvex/cdr/ob_marshal_seq.h"
#include "norvex/object/ob_object_cdr.h"
#include "norvex/typecode/ob_builtin_typecodes.h"

namespace {

// The held value once the type code matches (octets decoded first), or null.
const void* Extract(const CORBA_Any& any, CORBA_TypeCode_ptr tc, OBInfo* info = nullptr) {
  // A mismatch returns before any decoding, so octets are never decoded as a type they were not
  // checked against.
  if (!any.check_type(tc)) return nullptr;
  // Callable on a const Any because the representation fields are mutable; info is null for the
  // ORB's own kinds, which the Any decodes by their unaliased type code.
  any._OB_decodeOctets(info);
  return any.value();
}

template <class T>
void InsertCopy(CORBA_Any& any, CORBA_TypeCode_ptr tc, T value) {
  // The kinds using this (numbers, boolean, char, octet) are held as a heap CORBA_<type> with no
  // OBInfo, and the Any deletes this copy later.
  any.replace(tc, new T(value), true);
}

template <class T>
bool ExtractCopy(const CORBA_Any& any, CORBA_TypeCode_ptr tc, T& value) {
  const void* held = Extract(any, tc);
  if (held == nullptr) return false;
  // Copies the value out, so the caller keeps nothing pointing into the Any.
  value = *static_cast<const T*>(held);
  return true;
}

}  // namespace

// Each numeric kind gets a pair under its built-in type code; since extraction needs an equal type
// code, an Any holding a CORBA_Long does not extract into a CORBA_Short.
#define NORVEX_DEFINE_NUMBER_ANY(TYPE, TC)                                           \
  void operator<<=(CORBA_Any& any, TYPE value) { InsertCopy<TYPE>(any, TC, value); } \
  bool operator>>=(const CORBA_Any& any, TYPE& value) { return ExtractCopy<TYPE>(any, TC, value); }
NORVEX_DEFINE_NUMBER_ANY(CORBA_Short, CORBA__tc_short)
NORVEX_DEFINE_NUMBER_ANY(CORBA_UShort, CORBA__tc_ushort)
NORVEX_DEFINE_NUMBER_ANY(CORBA_Long, CORBA__tc_long)
NORVEX_DEFINE_NUMBER_ANY(CORBA_ULong, CORBA__tc_ulong)
NORVEX_DEFINE_NUMBER_ANY(CORBA_LongLong, CORBA__tc_longlong)
NORVEX_DEFINE_NUMBER_ANY(CORBA_ULongLong, CORBA__tc_ulonglong)
NORVEX_DEFINE_NUMBER_ANY(CORBA_Float, CORBA__tc_float)
NORVEX_DEFINE_NUMBER_ANY(CORBA_Double, CORBA__tc_double)
NORVEX_DEFINE_NUMBER_ANY(CORBA_Char, CORBA__tc_char)
NORVEX_DEFINE_NUMBER_ANY(CORBA_Octet, CORBA__tc_octet)
#undef NORVEX_DEFINE_NUMBER_ANY

void OBInsertBoolean(CORBA_Any& any, CORBA_Boolean value) {
  InsertCopy<CORBA_Boolean>(any, CORBA__tc_boolean, value);
}

bool operator>>=(const CORBA_Any& any, CORBA_Boolean& value) {
  return ExtractCopy<CORBA_Boolean>(any, CORBA__tc_boolean, value);
}

void operator<<=(CORBA_Any& any, const char* text) {
  // A null text is inserted as the empty string, because replace rejects a missing value.
  CORBA_String_var copy(text != nullptr ? text : "");
  any.replace(CORBA__tc_string, copy.inout(), true);
  // Ownership leaves the holder only after replace has returned, so if replace throws, the holder
  // still frees the copy.
  copy._retn();
}

bool operator>>=(const CORBA_Any& any, const char*& text) {
  const void* held = Extract(any, CORBA__tc_string);
  if (held == nullptr) return false;
  // The text stays owned by the Any and is valid until the Any is replaced or destroyed.
  text = static_cast<const char*>(held);
  return true;
}

void operator<<=(CORBA_Any& any, CORBA_TypeCode_ptr tc) {
  // The extra reference taken here is the one the new holder owns, so the caller keeps its own.
  OBDuplicate(tc);
  any.replace(CORBA__tc_TypeCode, new CORBA_TypeCode_var(tc), true);
}

bool operator>>=(const CORBA_Any& any, CORBA_TypeCode_ptr& tc) {
  const void* held = Extract(any, CORBA__tc_TypeCode);
  if (held == nullptr) return false;
  // The reference stays owned by the Any's holder; the caller must not release it.
  tc = static_cast<const CORBA_TypeCode_var*>(held)->in();
  return true;
}

void operator<<=(CORBA_Any& any, CORBA_Object* obj) {
  OBDuplicate(obj);
  any.replace(CORBA__tc_Object, new CORBA_Object_var(obj), true);
}

bool operator>>=(const CORBA_Any& any, CORBA_Object*& obj) {
  const void* held = Extract(any, CORBA__tc_Object);
  if (held == nullptr) return false;
  obj = static_cast<const CORBA_Object_var*>(held)->in();
  return true;
}

void operator<<=(CORBA_Any& any, const CORBA_Any& value) {
  // Nests a deep copy, so later changes to `value` do not reach the inserted Any.
  any.replace(CORBA__tc_any, new CORBA_Any(value), true);
}

bool operator>>=(const CORBA_Any& any, const CORBA_Any*& value) {
  const void* held = Extract(any, CORBA__tc_any);
  if (held == nullptr) return false;
  value = static_cast<const CORBA_Any*>(held);
  return true;
}

// Copies the sequence to the heap and goes through the pointer form, which consumes it.
void operator<<=(CORBA_Any& any, const OBFixSeq<CORBA_Octet>& seq) { any <<= new OBFixSeq<CORBA_Octet>(seq); }

void operator<<=(CORBA_Any& any, OBFixSeq<CORBA_Octet>* seq) {
  // The shared support object frees, copies and marshals the sequence; replace rejects this kind
  // without one.
  any.replace(OB_tc_OctetSequence, seq, true, OBConstructedInfo<OBFixSeq<CORBA_Octet> >::_OB_instance());
}

bool operator>>=(const CORBA_Any& any, const OBFixSeq<CORBA_Octet>*& seq) {
  // The info lets octets from the wire be unmarshalled into a new sequence before the cast.
  const void* held =
      Extract(any, OB_tc_OctetSequence, OBConstructedInfo<OBFixSeq<CORBA_Octet> >::_OB_instance());
  if (held == nullptr) return false;
  seq = static_cast<const OBFixSeq<CORBA_Octet>*>(held);
  return true;
}

void operator<<=(CORBA_Any& any, const OBStrSeq& seq) { any <<= new OBStrSeq(seq); }

void operator<<=(CORBA_Any& any, OBStrSeq* seq) {
  any.replace(OB_tc_StringSequence, seq, true, OBConstructedInfo<OBStrSeq>::_OB_instance());
}

bool operator>>=(const CORBA_Any& any, const OBStrSeq*& seq) {
  const void* held = Extract(any, OB_tc_StringSequence, OBConstructedInfo<OBStrSeq>::_OB_instance());
  if (held == nullptr) return false;
  seq = static_cast<const OBStrSeq*>(held);
  return true;
}
