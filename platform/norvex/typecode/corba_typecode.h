// CORBA_TypeCode: an immutable, counted description of an IDL type.
//
// Kinds: all but the value types (tk_value). The queries answer for the kinds
// that have the property and raise CORBA_BAD_PARAM otherwise (or for a member
// index out of range). Type codes returned by queries are borrowed from this
// one: valid while it is. equal() compares kind, ids, names, members, labels,
// bounds and content, recursively (the Any's type check).
//
// A type code knows its own CDR encoding in host byte order (no indirections),
// which OBMarshal copies; reading (typecode/ob_typecode_cdr.h) accepts either
// byte order, nested encapsulations and checked indirections.
#ifndef NORVEX_TYPECODE_CORBA_TYPECODE_H
#define NORVEX_TYPECODE_CORBA_TYPECODE_H

#include <string>
#include <vector>

#include "norvex/base/corba_types.h"
#include "norvex/base/ob_refcount.h"
#include "norvex/seq/ob_obj_var.h"

enum CORBA_TCKind : CORBA_ULong {
  CORBA_tk_null = 0,
  CORBA_tk_void = 1,
  CORBA_tk_short = 2,
  CORBA_tk_long = 3,
  CORBA_tk_ushort = 4,
  CORBA_tk_ulong = 5,
  CORBA_tk_float = 6,
  CORBA_tk_double = 7,
  CORBA_tk_boolean = 8,
  CORBA_tk_char = 9,
  CORBA_tk_octet = 10,
  CORBA_tk_any = 11,
  CORBA_tk_TypeCode = 12,
  CORBA_tk_Principal = 13,
  CORBA_tk_objref = 14,
  CORBA_tk_struct = 15,
  CORBA_tk_union = 16,
  CORBA_tk_enum = 17,
  CORBA_tk_string = 18,
  CORBA_tk_sequence = 19,
  CORBA_tk_array = 20,
  CORBA_tk_alias = 21,
  CORBA_tk_except = 22,
  CORBA_tk_longlong = 23,
  CORBA_tk_ulonglong = 24,
  CORBA_tk_longdouble = 25,
  CORBA_tk_wchar = 26,
  CORBA_tk_wstring = 27,
  CORBA_tk_fixed = 28,
  CORBA_tk_value = 29,
  CORBA_tk_value_box = 30,
  CORBA_tk_native = 31,
  CORBA_tk_abstract_interface = 32,
  CORBA_tk_local_interface = 33
};

class CORBA_TypeCode;
typedef CORBA_TypeCode* CORBA_TypeCode_ptr;
// Counting of type codes, null-safe (as for object references).
void OBDuplicate(CORBA_TypeCode* tc);
void OBRelease(CORBA_TypeCode* tc);
typedef OBObjVar<CORBA_TypeCode> CORBA_TypeCode_var;

// The size of a union label on the wire for a discriminator kind (unaliased),
// or 0 for a kind that cannot discriminate a union.
unsigned OBUnionLabelSize(CORBA_TCKind kind);

// What a type code is made of; CORBA_TypeCode::_OB_make checks that the parts
// fit the kind.
struct OBTypeCodeParts {
  CORBA_TCKind kind = CORBA_tk_null;
  std::string id;                        // objref-like kinds, struct, union, enum, alias, except, value box
  std::string name;                      // the same kinds
  std::vector<std::string> memberNames;  // struct, union, except; enum labels
  std::vector<CORBA_TypeCode_var> memberTypes;  // struct, union, except
  std::vector<CORBA_LongLong> memberLabels;     // union: each member's label value
  CORBA_TypeCode_var discriminator;             // union
  CORBA_Long defaultIndex = -1;                 // union: the default member, or -1
  CORBA_TypeCode_var content;                   // sequence, array, alias, value box
  CORBA_ULong length = 0;                       // string/wstring/sequence bound, array length
  CORBA_UShort digits = 0;                      // fixed
  CORBA_Short scale = 0;                        // fixed
};

class CORBA_TypeCode : public OBRefCount {
 public:
  // A new type code (count 1) from its parts; CORBA_BAD_TYPECODE when they do
  // not fit the kind.
  static CORBA_TypeCode_ptr _OB_make(OBTypeCodeParts parts);
  // A new type code of a kind without parameters (tk_long, tk_any, ...).
  static CORBA_TypeCode_ptr _OB_makeBasic(CORBA_TCKind kind);
  // A new type code from the hex text of an encapsulation (byte-order octet,
  // then the type code): CORBA_BAD_PARAM for text that is no hex,
  // CORBA_MARSHAL for CDR that is no type code.
  static CORBA_TypeCode_ptr _OB_fromHex(const char* hex);

  CORBA_TCKind kind() const noexcept { return parts_.kind; }
  bool equal(const CORBA_TypeCode* other) const;

  const char* id() const;
  const char* name() const;
  CORBA_ULong member_count() const;
  const char* member_name(CORBA_ULong index) const;
  CORBA_TypeCode_ptr member_type(CORBA_ULong index) const;
  CORBA_LongLong member_label(CORBA_ULong index) const;
  CORBA_TypeCode_ptr discriminator_type() const;
  CORBA_Long default_index() const;
  CORBA_ULong length() const;
  CORBA_TypeCode_ptr content_type() const;
  CORBA_UShort fixed_digits() const;
  CORBA_Short fixed_scale() const;

  // This type code with every alias stripped (this one when it is no alias).
  const CORBA_TypeCode* _OB_unaliased() const noexcept;
  // The CDR encoding in host byte order, as written at a 4-aligned offset.
  const std::vector<unsigned char>& _OB_encoding() const noexcept { return encoding_; }
  // The hex text of an encapsulation of this type code (host byte order).
  std::string _OB_toHex() const;

 private:
  explicit CORBA_TypeCode(OBTypeCodeParts parts);
  ~CORBA_TypeCode() override;
  void encode();

  OBTypeCodeParts parts_;
  std::vector<unsigned char> encoding_;
};

#endif  // NORVEX_TYPECODE_CORBA_TYPECODE_H
