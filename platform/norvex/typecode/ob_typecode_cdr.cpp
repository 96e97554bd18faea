/*
 * Reads type codes from CDR in either byte order and writes them by copying their stored
 * encodings. ReadTypeCode recurses through nested encapsulations and shares one ReadContext per
 * top-level read. The context bounds the nesting depth, resolves indirections to type codes
 * already finished in the same read and rejects ones into an unfinished type code. Each type code
 * is finally built through _OB_make, so read type codes pass the same checks as built ones.
 */
#include "norvex/typecode/ob_typecode_cdr.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "norvex/cdr/ob_encapsulation.h"
#include "norvex/cdr/ob_marshal_basic.h"
#include "norvex/cdr/ob_marshal_string.h"
#include "norvex/except/system_exceptions.h"

namespace {

// The fewest bytes a member can take: a name (length and NUL) and a kind; a
// union member adds a one-octet label; an enum label is a name alone.
constexpr size_t kMinStructMemberSize = 9;
// 4 bytes of name length plus 1 character and its NUL, plus 4 for the kind, gives 9; one label
// octet makes 10, and a name alone is 5.
constexpr size_t kMinUnionMemberSize = 10;
constexpr size_t kMinEnumLabelSize = 5;
// Indirections let a small text stand for a large type code; no type code this
// system meets comes near this size once written out in full.
constexpr size_t kMaxExpandedTypeCodeSize = 4 * 1024 * 1024;

// Holds the state of one top-level read; the map keeps no counts of its own.
struct ReadContext {
  // Indirections may not point before this, keeping them within the type code being read.
  const unsigned char* origin = nullptr;  // where the outermost type code starts
  // Starts of finished type codes, for resolving later indirections.
  std::map<const unsigned char*, CORBA_TypeCode*> complete;
  // Starts of type codes still being read; an indirection landing here would make a cycle.
  std::set<const unsigned char*> open;
  int depth = 0;
};

// The destructor undoes the increment, so the depth is restored on return and on any exception.
class DepthGuard {
 public:
  explicit DepthGuard(ReadContext& ctx) : ctx_(ctx) {
    if (++ctx_.depth > kOBMaxTypeCodeDepth) {
      // Undone here because a destructor does not run when its constructor throws.
      --ctx_.depth;
      OBThrowMarshal("type code nested too deeply");
    }
  }
  ~DepthGuard() { --ctx_.depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  ReadContext& ctx_;
};

CORBA_TypeCode_ptr ReadTypeCode(OBReadPos& pos, bool swap, ReadContext& ctx);

std::string ReadString(OBReadPos& pos, bool swap) {
  CORBA_String_var text;
  OBUnmarshal(text, pos, swap);
  return std::string(text.in());
}

CORBA_ULong ReadULong(OBReadPos& pos, bool swap) {
  CORBA_ULong value = 0;
  OBUnmarshal(value, pos, swap);
  return value;
}

// The offset counts from where the offset itself sits and must point backwards, no further than
// the origin. Read at origin+20, an offset of -8 targets origin+12; 0 or a positive value is
// rejected. Negating in long long keeps the most negative long from overflowing. The returned type
// code carries a new count for the caller.
CORBA_TypeCode_ptr FollowIndirection(OBReadPos& pos, bool swap, ReadContext& ctx) {
  const unsigned char* offsetAt = pos.cur();
  CORBA_Long offset = 0;
  OBUnmarshal(offset, pos, swap);
  const long long back = -static_cast<long long>(offset);
  if (back <= 0 || back > offsetAt - ctx.origin) OBThrowMarshal("type-code indirection out of range");
  const unsigned char* target = offsetAt - back;
  if (ctx.open.count(target) != 0) OBThrowMarshal("recursive type codes are not supported");
  const auto found = ctx.complete.find(target);
  if (found == ctx.complete.end()) OBThrowMarshal("type-code indirection to no type code");
  OBDuplicate(found->second);
  return found->second;
}

// The widths match OBUnionLabelSize. Enum labels are read as ulong, and a ulonglong is kept in the
// signed store by its bits.
CORBA_LongLong ReadUnionLabel(OBReadPos& pos, bool swap, CORBA_TCKind discriminatorKind) {
  switch (discriminatorKind) {
    case CORBA_tk_short: {
      CORBA_Short v = 0;
      OBUnmarshal(v, pos, swap);
      return v;
    }
    case CORBA_tk_ushort: {
      CORBA_UShort v = 0;
      OBUnmarshal(v, pos, swap);
      return v;
    }
    case CORBA_tk_long: {
      CORBA_Long v = 0;
      OBUnmarshal(v, pos, swap);
      return v;
    }
    case CORBA_tk_ulong:
    case CORBA_tk_enum:
      return ReadULong(pos, swap);
    case CORBA_tk_longlong: {
      CORBA_LongLong v = 0;
      OBUnmarshal(v, pos, swap);
      return v;
    }
    case CORBA_tk_ulonglong: {
      CORBA_ULongLong v = 0;
      OBUnmarshal(v, pos, swap);
      return static_cast<CORBA_LongLong>(v);
    }
    default: {  // boolean, char, octet
      CORBA_Octet v = 0;
      OBUnmarshal(v, pos, swap);
      return v;
    }
  }
}

void ReadMembers(OBReadPos& in, bool swap, ReadContext& ctx, OBTypeCodeParts& parts) {
  const CORBA_ULong count = ReadULong(in, swap);
  in.checkCount(count, kMinStructMemberSize);
  for (CORBA_ULong i = 0; i < count; ++i) {
    parts.memberNames.push_back(ReadString(in, swap));
    parts.memberTypes.emplace_back(ReadTypeCode(in, swap, ctx));
  }
}

// The discriminator must be read first, because its unaliased kind decides how each label is read.
void ReadUnionBody(OBReadPos& in, bool swap, ReadContext& ctx, OBTypeCodeParts& parts) {
  parts.discriminator = ReadTypeCode(in, swap, ctx);
  const CORBA_TCKind discriminatorKind = parts.discriminator->_OB_unaliased()->kind();
  if (OBUnionLabelSize(discriminatorKind) == 0) OBThrowMarshal("union discriminator of an invalid kind");
  OBUnmarshal(parts.defaultIndex, in, swap);
  const CORBA_ULong count = ReadULong(in, swap);
  in.checkCount(count, kMinUnionMemberSize);
  for (CORBA_ULong i = 0; i < count; ++i) {
    if (static_cast<CORBA_Long>(i) == parts.defaultIndex) {
      CORBA_Octet zero = 0;  // the default member's label is a zero octet
      // The octet is read only to step past it; the stored label is 0, as encode() expects.
      OBUnmarshal(zero, in, swap);
      parts.memberLabels.push_back(0);
    } else {
      parts.memberLabels.push_back(ReadUnionLabel(in, swap, discriminatorKind));
    }
    parts.memberNames.push_back(ReadString(in, swap));
    parts.memberTypes.emplace_back(ReadTypeCode(in, swap, ctx));
  }
}

// The nested encapsulation can declare its own byte order, so everything inside is read with
// innerSwap. Sequence and array are the only complex kinds without an id and a name.
void ReadComplexBody(OBReadPos& pos, bool swap, ReadContext& ctx, OBTypeCodeParts& parts) {
  bool innerSwap = false;
  OBReadPos in = OBReadEncapsulation(pos, swap, innerSwap);
  const CORBA_TCKind kind = parts.kind;
  if (kind != CORBA_tk_sequence && kind != CORBA_tk_array) {
    parts.id = ReadString(in, innerSwap);
    parts.name = ReadString(in, innerSwap);
  }
  switch (kind) {
    case CORBA_tk_struct:
    case CORBA_tk_except:
      ReadMembers(in, innerSwap, ctx, parts);
      break;
    case CORBA_tk_union:
      ReadUnionBody(in, innerSwap, ctx, parts);
      break;
    case CORBA_tk_enum: {
      const CORBA_ULong count = ReadULong(in, innerSwap);
      in.checkCount(count, kMinEnumLabelSize);
      for (CORBA_ULong i = 0; i < count; ++i) parts.memberNames.push_back(ReadString(in, innerSwap));
      break;
    }
    case CORBA_tk_sequence:
    case CORBA_tk_array:
      parts.content = ReadTypeCode(in, innerSwap, ctx);
      parts.length = ReadULong(in, innerSwap);
      break;
    case CORBA_tk_alias:
    case CORBA_tk_value_box:
      parts.content = ReadTypeCode(in, innerSwap, ctx);
      break;
    default:  // objref, native, abstract and local interfaces: id and name only
      break;
  }
}

// The 4-byte alignment matches the offset OBMarshal writes at. The first call sets the origin.
CORBA_TypeCode_ptr ReadTypeCode(OBReadPos& pos, bool swap, ReadContext& ctx) {
  DepthGuard depth(ctx);
  pos.align(4);
  const unsigned char* start = pos.cur();
  if (ctx.origin == nullptr) ctx.origin = start;
  const CORBA_ULong kind = ReadULong(pos, swap);
  // 0xffffffff marks an indirection in place of a kind.
  if (kind == 0xffffffffu) return FollowIndirection(pos, swap, ctx);
  if (kind > CORBA_tk_local_interface || kind == CORBA_tk_value) OBThrowMarshal("unsupported TypeCode kind");

  // Marked open only after the kind passes, so no bad kind is left registered.
  ctx.open.insert(start);
  OBTypeCodeParts parts;
  parts.kind = static_cast<CORBA_TCKind>(kind);
  switch (parts.kind) {
    case CORBA_tk_string:
    case CORBA_tk_wstring:
      parts.length = ReadULong(pos, swap);
      break;
    case CORBA_tk_fixed:
      OBUnmarshal(parts.digits, pos, swap);
      OBUnmarshal(parts.scale, pos, swap);
      break;
    case CORBA_tk_objref:
    case CORBA_tk_struct:
    case CORBA_tk_union:
    case CORBA_tk_enum:
    case CORBA_tk_sequence:
    case CORBA_tk_array:
    case CORBA_tk_alias:
    case CORBA_tk_except:
    case CORBA_tk_value_box:
    case CORBA_tk_native:
    case CORBA_tk_abstract_interface:
    case CORBA_tk_local_interface:
      ReadComplexBody(pos, swap, ctx, parts);
      break;
    default:  // kinds without parameters
      break;
  }
  CORBA_TypeCode_ptr tc = nullptr;
  try {
    // Checking failures become CORBA_MARSHAL, so the reader reports every bad input the same way.
    tc = CORBA_TypeCode::_OB_make(std::move(parts));
  } catch (const CORBA_BAD_TYPECODE& e) {
    OBThrowMarshal(e.reason());
  }
  // A resolved indirection is copied whole into each parent's encoding, so a short input could
  // expand greatly; the size is checked after expansion.
  if (tc->_OB_encoding().size() > kMaxExpandedTypeCodeSize) {
    OBRelease(tc);
    OBThrowMarshal("type code too large once written out");
  }
  ctx.open.erase(start);
  // Recorded so that later indirections in the same read can share this type code.
  ctx.complete[start] = tc;
  return tc;
}

}  // namespace

// Must count exactly what OBMarshal writes: padding to 4, then the whole encoding.
void OBMarshalCount(CORBA_TypeCode_ptr tc, CORBA_ULong& size) {
  if (tc == nullptr) throw CORBA_BAD_TYPECODE("null type code", 0, CORBA_COMPLETED_NO);
  OBCountAlign(size, 4);
  OBCountAdd(size, tc->_OB_encoding().size());
}

void OBMarshal(CORBA_TypeCode_ptr tc, OBWritePos& pos) {
  if (tc == nullptr) throw CORBA_BAD_TYPECODE("null type code", 0, CORBA_COMPLETED_NO);
  pos.align(4);
  const std::vector<unsigned char>& encoding = tc->_OB_encoding();
  unsigned char* at = pos.take(encoding.size());
  std::copy(encoding.begin(), encoding.end(), at);
}

// A fresh context per call means indirections resolve only within this one type code.
void OBUnmarshal(CORBA_TypeCode_ptr& tc, OBReadPos& pos, bool swap) {
  ReadContext ctx;
  tc = ReadTypeCode(pos, swap, ctx);
}

// The var owns the result while it is checked, so trailing bytes after the type code still release
// it before throwing.
CORBA_TypeCode_ptr OBReadTypeCodeEncapsulation(const unsigned char* bytes, size_t length) {
  bool swap = false;
  OBReadPos pos = OBEncapsulationReader(bytes, length, swap);
  CORBA_TypeCode_var tc;
  OBUnmarshal(tc.out(), pos, swap);
  if (pos.remaining() != 0) OBThrowMarshal("bytes after the type code");
  return tc._retn();
}
