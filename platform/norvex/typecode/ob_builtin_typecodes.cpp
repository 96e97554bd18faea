/*
 * Defines the built-in type code constants, each from the hex text of an encapsulation in the form
 * _OB_fromHex accepts. Each one describes a kind needing no generated code: the basic kinds, the
 * unbounded string, the Object reference and two unnamed sequences.
 */
#include "norvex/typecode/ob_builtin_typecodes.h"

// Little-endian encapsulations: byte-order octet 1, padding, the type code.
const OBTypeCodeConst CORBA__tc_null("0100000000000000");
const OBTypeCodeConst CORBA__tc_void("0100000001000000");
const OBTypeCodeConst CORBA__tc_short("0100000002000000");
const OBTypeCodeConst CORBA__tc_long("0100000003000000");
const OBTypeCodeConst CORBA__tc_ushort("0100000004000000");
const OBTypeCodeConst CORBA__tc_ulong("0100000005000000");
const OBTypeCodeConst CORBA__tc_float("0100000006000000");
const OBTypeCodeConst CORBA__tc_double("0100000007000000");
const OBTypeCodeConst CORBA__tc_boolean("0100000008000000");
const OBTypeCodeConst CORBA__tc_char("0100000009000000");
const OBTypeCodeConst CORBA__tc_octet("010000000a000000");
const OBTypeCodeConst CORBA__tc_any("010000000b000000");
const OBTypeCodeConst CORBA__tc_TypeCode("010000000c000000");
const OBTypeCodeConst CORBA__tc_longlong("0100000017000000");
const OBTypeCodeConst CORBA__tc_ulonglong("0100000018000000");
const OBTypeCodeConst CORBA__tc_string("010000001200000000000000");
// Object is the only constant here whose kind carries an id and a name, so its text holds both
// inside a nested encapsulation, as encode() writes them.
const OBTypeCodeConst CORBA__tc_Object(
    "010000000e00000033000000010000001d00000049444c3a6f6d672e6f72672f434f5242412f4f626a6563743a312e30"
    "00000000070000004f626a65637400");
const OBTypeCodeConst OB_tc_OctetSequence("01000000130000000c000000010000000a00000000000000");
const OBTypeCodeConst OB_tc_StringSequence("01000000130000001000000001000000120000000000000000000000");
