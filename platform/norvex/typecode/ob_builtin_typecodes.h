// The type codes of the basic IDL types, of Object, and of the unnamed octet
// and string sequences, as constants like the generated ones. The ORB's own Any
// operators use them.
#ifndef NORVEX_TYPECODE_OB_BUILTIN_TYPECODES_H
#define NORVEX_TYPECODE_OB_BUILTIN_TYPECODES_H

#include "norvex/typecode/ob_typecode_const.h"

extern const OBTypeCodeConst CORBA__tc_null;
extern const OBTypeCodeConst CORBA__tc_void;
extern const OBTypeCodeConst CORBA__tc_short;
extern const OBTypeCodeConst CORBA__tc_long;
extern const OBTypeCodeConst CORBA__tc_ushort;
extern const OBTypeCodeConst CORBA__tc_ulong;
extern const OBTypeCodeConst CORBA__tc_float;
extern const OBTypeCodeConst CORBA__tc_double;
extern const OBTypeCodeConst CORBA__tc_boolean;
extern const OBTypeCodeConst CORBA__tc_char;
extern const OBTypeCodeConst CORBA__tc_octet;
extern const OBTypeCodeConst CORBA__tc_any;
extern const OBTypeCodeConst CORBA__tc_TypeCode;
extern const OBTypeCodeConst CORBA__tc_longlong;
extern const OBTypeCodeConst CORBA__tc_ulonglong;
extern const OBTypeCodeConst CORBA__tc_string;      // unbounded string
extern const OBTypeCodeConst CORBA__tc_Object;      // objref "IDL:omg.org/CORBA/Object:1.0", "Object"
extern const OBTypeCodeConst OB_tc_OctetSequence;   // unnamed unbounded sequence<octet>
extern const OBTypeCodeConst OB_tc_StringSequence;  // unnamed unbounded sequence<string>

#endif  // NORVEX_TYPECODE_OB_BUILTIN_TYPECODES_H
