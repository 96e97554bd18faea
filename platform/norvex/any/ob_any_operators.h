// The ORB's own Any insertion (<<=) and extraction (>>=) operators: numbers,
// boolean, char, octet, strings, type codes, object references, Anys, and the
// unnamed octet and string sequences. Generated code adds its own for records,
// sequences, interfaces and enums.
//
// Insertion copies (strings, sequences, Anys, duplicated references and type
// codes); the pointer forms of the sequences are consumed. Extraction checks
// the type code (equal) and returns false, leaving the output untouched, on a
// mismatch; a value that arrived as octets is decoded once. Extracted pointers
// stay owned by the Any.
#ifndef NORVEX_ANY_OB_ANY_OPERATORS_H
#define NORVEX_ANY_OB_ANY_OPERATORS_H

#include <type_traits>

#include "norvex/any/corba_any.h"
#include "norvex/object/corba_object.h"
#include "norvex/seq/ob_fix_seq.h"
#include "norvex/seq/ob_str_seq.h"

#define NORVEX_DECLARE_NUMBER_ANY(TYPE)         \
  void operator<<=(CORBA_Any& any, TYPE value); \
  bool operator>>=(const CORBA_Any& any, TYPE& value);
NORVEX_DECLARE_NUMBER_ANY(CORBA_Short)
NORVEX_DECLARE_NUMBER_ANY(CORBA_UShort)
NORVEX_DECLARE_NUMBER_ANY(CORBA_Long)
NORVEX_DECLARE_NUMBER_ANY(CORBA_ULong)
NORVEX_DECLARE_NUMBER_ANY(CORBA_LongLong)
NORVEX_DECLARE_NUMBER_ANY(CORBA_ULongLong)
NORVEX_DECLARE_NUMBER_ANY(CORBA_Float)
NORVEX_DECLARE_NUMBER_ANY(CORBA_Double)
NORVEX_DECLARE_NUMBER_ANY(CORBA_Char)
NORVEX_DECLARE_NUMBER_ANY(CORBA_Octet)
#undef NORVEX_DECLARE_NUMBER_ANY

// Booleans take exactly `bool`, so no pointer is inserted as a boolean by mistake.
void OBInsertBoolean(CORBA_Any& any, CORBA_Boolean value);
template <class T, typename std::enable_if<std::is_same<T, bool>::value, int>::type = 0>
inline void operator<<=(CORBA_Any& any, T value) {
  OBInsertBoolean(any, value);
}
bool operator>>=(const CORBA_Any& any, CORBA_Boolean& value);

void operator<<=(CORBA_Any& any, const char* text);
bool operator>>=(const CORBA_Any& any, const char*& text);

void operator<<=(CORBA_Any& any, CORBA_TypeCode_ptr tc);
bool operator>>=(const CORBA_Any& any, CORBA_TypeCode_ptr& tc);

void operator<<=(CORBA_Any& any, CORBA_Object* obj);
bool operator>>=(const CORBA_Any& any, CORBA_Object*& obj);

void operator<<=(CORBA_Any& any, const CORBA_Any& value);
bool operator>>=(const CORBA_Any& any, const CORBA_Any*& value);

void operator<<=(CORBA_Any& any, const OBFixSeq<CORBA_Octet>& seq);
void operator<<=(CORBA_Any& any, OBFixSeq<CORBA_Octet>* seq);
bool operator>>=(const CORBA_Any& any, const OBFixSeq<CORBA_Octet>*& seq);

void operator<<=(CORBA_Any& any, const OBStrSeq& seq);
void operator<<=(CORBA_Any& any, OBStrSeq* seq);
bool operator>>=(const CORBA_Any& any, const OBStrSeq*& seq);

#endif  // NORVEX_ANY_OB_ANY_OPERATORS_H
