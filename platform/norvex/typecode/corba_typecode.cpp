/*
 * Builds immutable type codes from OBTypeCodeParts, answers the standard queries on them, compares
 * them structurally and converts them to and from hex text. _OB_make first checks that the parts
 * fit their kind, then the private constructor writes the CDR encoding once into encoding_, so
 * marshalling later only copies bytes. The queries guard each property with the same kind
 * predicates that encode() and Equal use. A parent's encoding embeds each nested type code by
 * copying that child's stored encoding, so no indirections are ever written.
 */
#include "norvex/typecode/corba_typecode.h"

#include <cstring>
#include <utility>

#include "norvex/base/ob_hex.h"
#include "norvex/cdr/ob_cdr_builder.h"
#include "norvex/except/system_exceptions.h"
#include "norvex/typecode/ob_typecode_cdr.h"

// Null is ignored, so callers may pass a nil type code.
void OBDuplicate(CORBA_TypeCode* tc) {
  if (tc != nullptr) tc->_OB_incRef();
}

void OBRelease(CORBA_TypeCode* tc) {
  if (tc != nullptr) tc->_OB_decRef();
}

namespace {

// Used by the queries for a kind that lacks the property and also for a member index past the end.
[[noreturn]] void ThrowBadKind() {
  throw CORBA_BAD_PARAM("TypeCode kind has no such property", 0, CORBA_COMPLETED_NO);
}
// Used when parts handed to _OB_make do not fit their kind.
[[noreturn]] void ThrowBadParts(const char* reason) {
  throw CORBA_BAD_TYPECODE(reason, 0, CORBA_COMPLETED_NO);
}

// The kinds whose encapsulation starts with an id and a name, in that order.
bool HasIdAndName(CORBA_TCKind kind) {
  switch (kind) {
    case CORBA_tk_objref:
    case CORBA_tk_struct:
    case CORBA_tk_union:
    case CORBA_tk_enum:
    case CORBA_tk_alias:
    case CORBA_tk_except:
    case CORBA_tk_value_box:
    case CORBA_tk_native:
    case CORBA_tk_abstract_interface:
    case CORBA_tk_local_interface:
      return true;
    default:
      return false;
  }
}

// Enum counts as having members because its labels are kept in memberNames, though it has no
// member types.
bool HasMembers(CORBA_TCKind kind) {
  return kind == CORBA_tk_struct || kind == CORBA_tk_union || kind == CORBA_tk_except ||
         kind == CORBA_tk_enum;
}

// The kinds whose parts carry exactly one nested content type code.
bool HasContent(CORBA_TCKind kind) {
  return kind == CORBA_tk_sequence || kind == CORBA_tk_array || kind == CORBA_tk_alias ||
         kind == CORBA_tk_value_box;
}

// Relies on the enum numbering: every kind from tk_null (0) to tk_TypeCode (12) is basic, plus the
// five listed. For example tk_string (18) is not, because it carries a bound.
bool IsBasic(CORBA_TCKind kind) {
  return kind <= CORBA_tk_TypeCode || kind == CORBA_tk_Principal || kind == CORBA_tk_longlong ||
         kind == CORBA_tk_ulonglong || kind == CORBA_tk_longdouble || kind == CORBA_tk_wchar;
}

}  // namespace

// Callers pass the unaliased kind; an alias itself yields 0. Enum discriminators take 4 bytes,
// like ulong.
unsigned OBUnionLabelSize(CORBA_TCKind kind) {
  switch (kind) {
    case CORBA_tk_boolean:
    case CORBA_tk_char:
    case CORBA_tk_octet:
      return 1;
    case CORBA_tk_short:
    case CORBA_tk_ushort:
      return 2;
    case CORBA_tk_long:
    case CORBA_tk_ulong:
    case CORBA_tk_enum:
      return 4;
    case CORBA_tk_longlong:
    case CORBA_tk_ulonglong:
      return 8;
    default:
      return 0;
  }
}

namespace {

// Rejects parts that encode() or the queries could not handle, such as a nil member type that
// nested() would dereference. Enum members are names only, so only the struct, except and union
// kinds have their member types checked.
void CheckParts(const OBTypeCodeParts& p) {
  const CORBA_TCKind k = p.kind;
  if (k == CORBA_tk_value) ThrowBadParts("value type codes are not supported");
  if (k > CORBA_tk_local_interface) ThrowBadParts("unknown TypeCode kind");
  if (k == CORBA_tk_struct || k == CORBA_tk_except || k == CORBA_tk_union) {
    if (p.memberNames.size() != p.memberTypes.size())
      ThrowBadParts("member names and types differ in number");
    for (const CORBA_TypeCode_var& t : p.memberTypes) {
      if (t.is_nil()) ThrowBadParts("member without a type");
    }
  }
  if (k == CORBA_tk_union) {
    // The discriminator is judged after stripping aliases: an alias of tk_long gives 4 and passes,
    // while tk_string gives 0 and is rejected.
    if (p.discriminator.is_nil() || OBUnionLabelSize(p.discriminator->_OB_unaliased()->kind()) == 0) {
      ThrowBadParts("union without a valid discriminator");
    }
    if (p.memberLabels.size() != p.memberNames.size())
      ThrowBadParts("union labels and members differ in number");
    // Accepts -1 (no default) or a valid member index. With 3 members, -1, 0, 1 and 2 pass; -2 and
    // 3 throw.
    if (p.defaultIndex < -1 ||
        (p.defaultIndex >= 0 && static_cast<size_t>(p.defaultIndex) >= p.memberNames.size())) {
      ThrowBadParts("union default index out of range");
    }
  }
  if (HasContent(k) && p.content.is_nil()) ThrowBadParts("type code without its content type");
}

}  // namespace

// The parts are never changed after this, so encoding_ stays in step with them for the type code's
// whole life.
CORBA_TypeCode::CORBA_TypeCode(OBTypeCodeParts parts) : parts_(std::move(parts)) { encode(); }

CORBA_TypeCode::~CORBA_TypeCode() = default;

// Checks before constructing, because the constructor encodes at once and would read nested type
// codes without checking them.
CORBA_TypeCode_ptr CORBA_TypeCode::_OB_make(OBTypeCodeParts parts) {
  CheckParts(parts);
  return new CORBA_TypeCode(std::move(parts));
}

CORBA_TypeCode_ptr CORBA_TypeCode::_OB_makeBasic(CORBA_TCKind kind) {
  if (!IsBasic(kind)) ThrowBadParts("kind has parameters");
  OBTypeCodeParts parts;
  parts.kind = kind;
  return _OB_make(std::move(parts));
}

// The decoded bytes are handed to the encapsulation reader, which reports bad CDR itself.
CORBA_TypeCode_ptr CORBA_TypeCode::_OB_fromHex(const char* hex) {
  std::vector<unsigned char> bytes;
  if (hex == nullptr || !OBHexDecode(hex, std::strlen(hex), bytes)) {
    throw CORBA_BAD_PARAM("type-code text is not hex", 0, CORBA_COMPLETED_NO);
  }
  return OBReadTypeCodeEncapsulation(bytes.data(), bytes.size());
}

// The layout is the kind as a ulong, then, depending on the kind, nothing, a bound, the fixed
// digits and scale, or a ulong byte count followed by an encapsulation body.
void CORBA_TypeCode::encode() {
  const OBTypeCodeParts& p = parts_;
  OBCdrBuilder out;
  out.ulong(p.kind);
  if (IsBasic(p.kind)) {
    encoding_ = out.release();
    return;
  }
  if (p.kind == CORBA_tk_string || p.kind == CORBA_tk_wstring) {
    out.ulong(p.length);
    encoding_ = out.release();
    return;
  }
  if (p.kind == CORBA_tk_fixed) {
    out.ushort(p.digits);
    // The signed scale is written as an unsigned short of the same bits; a scale of -2 is written
    // as 0xfffe, which the reader takes back into a CORBA_Short.
    out.ushort(static_cast<CORBA_UShort>(p.scale));
    encoding_ = out.release();
    return;
  }
  // Alignment inside the body is counted from the start of the body, independently of where the
  // outer encoding is later placed.
  OBCdrBuilder body = OBCdrBuilder::encapsulation();
  // Each stored encoding was laid out as if it began at a 4-aligned offset, so the body is padded
  // to 4 before the copy to keep the child's internal alignment right.
  auto nested = [&body](const CORBA_TypeCode_var& tc) {
    body.align(4);
    body.raw(tc->encoding_);
  };
  if (HasIdAndName(p.kind)) {
    body.string(p.id);
    body.string(p.name);
  }
  switch (p.kind) {
    case CORBA_tk_struct:
    case CORBA_tk_except:
      body.ulong(static_cast<CORBA_ULong>(p.memberNames.size()));
      for (size_t i = 0; i < p.memberNames.size(); ++i) {
        body.string(p.memberNames[i]);
        nested(p.memberTypes[i]);
      }
      break;
    case CORBA_tk_union: {
      nested(p.discriminator);
      // Written as a signed long, so -1 marks a union without a default member.
      body.longValue(p.defaultIndex);
      body.ulong(static_cast<CORBA_ULong>(p.memberNames.size()));
      const unsigned labelSize = OBUnionLabelSize(p.discriminator->_OB_unaliased()->kind());
      for (size_t i = 0; i < p.memberNames.size(); ++i) {
        // Labels are kept as signed 64-bit values and cut to the wire width; with a short
        // discriminator, a label of -1 is written as 0xffff.
        const CORBA_ULongLong label = static_cast<CORBA_ULongLong>(p.memberLabels[i]);
        // The zero octet is written whatever the label width, and the reader expects the same.
        if (static_cast<CORBA_Long>(i) == p.defaultIndex) {
          body.octet(0);  // the default member's label is a zero octet
        } else if (labelSize == 1) {
          body.octet(static_cast<CORBA_Octet>(label));
        } else if (labelSize == 2) {
          body.ushort(static_cast<CORBA_UShort>(label));
        } else if (labelSize == 4) {
          body.ulong(static_cast<CORBA_ULong>(label));
        } else {
          body.ulonglong(label);
        }
        body.string(p.memberNames[i]);
        nested(p.memberTypes[i]);
      }
      break;
    }
    case CORBA_tk_enum:
      body.ulong(static_cast<CORBA_ULong>(p.memberNames.size()));
      for (const std::string& label : p.memberNames) body.string(label);
      break;
    case CORBA_tk_sequence:
    case CORBA_tk_array:
      nested(p.content);
      // The bound comes after the content type, the order ReadComplexBody reads it in.
      body.ulong(p.length);
      break;
    case CORBA_tk_alias:
    case CORBA_tk_value_box:
      nested(p.content);
      break;
    default:  // objref, native, abstract and local interfaces: id and name only
      break;
  }
  // The body length prefix is a ulong, so a larger body could not be described.
  if (body.bytes().size() > 0xffffffffu) throw CORBA_IMP_LIMIT("type code too large", 0, CORBA_COMPLETED_NO);
  out.ulong(static_cast<CORBA_ULong>(body.bytes().size()));
  out.raw(body.bytes());
  encoding_ = out.release();
}

namespace {

// Declared ahead because SameMembers and Equal call each other.
bool Equal(const CORBA_TypeCode* a, const CORBA_TypeCode* b);

// Members are compared pairwise in order. Enums stop after the names; unions also compare labels.
bool SameMembers(const CORBA_TypeCode* a, const CORBA_TypeCode* b) {
  const CORBA_ULong n = a->member_count();
  if (n != b->member_count()) return false;
  for (CORBA_ULong i = 0; i < n; ++i) {
    if (std::strcmp(a->member_name(i), b->member_name(i)) != 0) return false;
    if (a->kind() == CORBA_tk_enum) continue;
    if (!Equal(a->member_type(i), b->member_type(i))) return false;
    if (a->kind() == CORBA_tk_union && a->member_label(i) != b->member_label(i)) return false;
  }
  return true;
}

bool Equal(const CORBA_TypeCode* a, const CORBA_TypeCode* b) {
  // Pointer identity short-circuits, and two nulls count as equal.
  if (a == b) return true;
  // Aliases are not stripped, so an alias and the type it names differ here because their kinds
  // differ.
  if (a == nullptr || b == nullptr || a->kind() != b->kind()) return false;
  const CORBA_TCKind k = a->kind();
  // Ids and names must match exactly, byte for byte.
  if (HasIdAndName(k) && (std::strcmp(a->id(), b->id()) != 0 || std::strcmp(a->name(), b->name()) != 0)) {
    return false;
  }
  if (k == CORBA_tk_union && (a->default_index() != b->default_index() ||
                              !Equal(a->discriminator_type(), b->discriminator_type()))) {
    return false;
  }
  if (HasMembers(k) && !SameMembers(a, b)) return false;
  if ((k == CORBA_tk_string || k == CORBA_tk_wstring || k == CORBA_tk_sequence || k == CORBA_tk_array) &&
      a->length() != b->length()) {
    return false;
  }
  if (k == CORBA_tk_fixed &&
      (a->fixed_digits() != b->fixed_digits() || a->fixed_scale() != b->fixed_scale())) {
    return false;
  }
  // The content is compared recursively, so two sequences match only if their element types match
  // as well.
  if (HasContent(k) && !Equal(a->content_type(), b->content_type())) return false;
  return true;
}

}  // namespace

bool CORBA_TypeCode::equal(const CORBA_TypeCode* other) const { return Equal(this, other); }

// The returned text belongs to this type code and stays valid as long as it does.
const char* CORBA_TypeCode::id() const {
  if (!HasIdAndName(kind())) ThrowBadKind();
  return parts_.id.c_str();
}

const char* CORBA_TypeCode::name() const {
  if (!HasIdAndName(kind())) ThrowBadKind();
  return parts_.name.c_str();
}

CORBA_ULong CORBA_TypeCode::member_count() const {
  if (!HasMembers(kind())) ThrowBadKind();
  return static_cast<CORBA_ULong>(parts_.memberNames.size());
}

// member_count() performs the kind check, so a kind without members also throws here.
const char* CORBA_TypeCode::member_name(CORBA_ULong index) const {
  if (index >= member_count()) ThrowBadKind();
  return parts_.memberNames[index].c_str();
}

CORBA_TypeCode_ptr CORBA_TypeCode::member_type(CORBA_ULong index) const {
  if (kind() == CORBA_tk_enum || index >= member_count()) ThrowBadKind();
  // Returned without taking a count; the caller borrows it.
  return parts_.memberTypes[index].in();
}

CORBA_LongLong CORBA_TypeCode::member_label(CORBA_ULong index) const {
  if (kind() != CORBA_tk_union || index >= member_count()) ThrowBadKind();
  // The default member's stored label is 0, as written and read.
  return parts_.memberLabels[index];
}

CORBA_TypeCode_ptr CORBA_TypeCode::discriminator_type() const {
  if (kind() != CORBA_tk_union) ThrowBadKind();
  return parts_.discriminator.in();
}

CORBA_Long CORBA_TypeCode::default_index() const {
  if (kind() != CORBA_tk_union) ThrowBadKind();
  return parts_.defaultIndex;
}

CORBA_ULong CORBA_TypeCode::length() const {
  const CORBA_TCKind k = kind();
  if (k != CORBA_tk_string && k != CORBA_tk_wstring && k != CORBA_tk_sequence && k != CORBA_tk_array) {
    ThrowBadKind();
  }
  return parts_.length;
}

CORBA_TypeCode_ptr CORBA_TypeCode::content_type() const {
  if (!HasContent(kind())) ThrowBadKind();
  return parts_.content.in();
}

CORBA_UShort CORBA_TypeCode::fixed_digits() const {
  if (kind() != CORBA_tk_fixed) ThrowBadKind();
  return parts_.digits;
}

CORBA_Short CORBA_TypeCode::fixed_scale() const {
  if (kind() != CORBA_tk_fixed) ThrowBadKind();
  return parts_.scale;
}

// Follows the alias chain to its end; CheckParts guarantees every alias has content, so the loop
// never reaches null.
const CORBA_TypeCode* CORBA_TypeCode::_OB_unaliased() const noexcept {
  const CORBA_TypeCode* tc = this;
  while (tc->parts_.kind == CORBA_tk_alias) tc = tc->parts_.content.in();
  return tc;
}

// The encoding is copied after padding to 4 so that its internal alignment holds, and _OB_fromHex
// can read the result back.
std::string CORBA_TypeCode::_OB_toHex() const {
  OBCdrBuilder text = OBCdrBuilder::encapsulation();
  text.align(4);
  text.raw(encoding_);
  return OBHexEncode(text.bytes().data(), text.bytes().size());
}
