// norvex: the ORB the report-server client is written against (client side
// only: no servants, no object adapter). What it provides, type by type:
//
// Mapping types (base/corba_types.h)
//   CORBA_Octet, CORBA_Boolean, CORBA_Char, CORBA_Short, CORBA_UShort,
//   CORBA_Long, CORBA_ULong, CORBA_LongLong, CORBA_ULongLong, CORBA_Float,
//   CORBA_Double: fixed-width, the same on both lines (never `long`).
//
// Byte order (base/byte_order.h)
//   OBHostIsLittleEndian (also the GIOP byte-order flag of what is sent),
//   OBSwapBytes.
//
// Strings (base/corba_string.h)
//   CORBA_string_alloc / CORBA_string_dup / CORBA_string_free: the ORB's
//   string allocator; all null-safe. CORBA_String_var owns one text.
//
// Counting (base/ob_refcount.h, object/corba_object.h)
//   OBRefCount: atomic 32-bit count, 1 at creation, deleted at 0 through the
//   virtual destructor. OBDuplicate(T*) / OBRelease(T*): null-safe +1 / -1,
//   for CORBA_Object and CORBA_TypeCode (generated classes add their own).
//
// Exceptions (except/)
//   CORBA_Exception (slots: dtor, _raise, _type_id, _OB_clone, _rep_id) ->
//   CORBA_SystemException (reason(), minor(), completed()) -> one class per
//   standard system exception, CORBA_<NAME>(reason, minor, completion), thrown
//   by value; CORBA_UserException for generated user exceptions;
//   CORBA_CompletionStatus CORBA_COMPLETED_YES/NO/MAYBE; OBThrowSystemException.
//
// Sequences and holders (seq/)
//   OBFixSeq<T>: fixed-size elements; the mapping's four fields maximum,
//     length, release, data (elements from data()); deep copies keep the maximum.
//   OBVarSeq<T>: variable-size elements, default-constructed on growth.
//   OBStrSeq: OBVarSeq<CORBA_String_var>.
//   OBObjSeq<T>: OBVarSeq<OBObjVar<T>>, sequences of references.
//   OBObjVar<T>: owning holder of one counted reference (adopts raw pointers).
//   OBVar<T>: the `_var` holder of a heap record or sequence (deep copies).
//
// CDR (cdr/)
//   OBBuffer: raw storage, 8-aligned data start, length; holds a request and
//     then its reply.
//   OBWritePos / OBReadPos: positions whose alignment counts from the message
//     (or encapsulation) start; reads are bounded (CORBA_MARSHAL), writes
//     cannot pass the counted size.
//   OBMarshalCount(value, size) / OBMarshal(value, pos) / OBUnmarshal(value,
//     pos, swap) for: octet, boolean (exactly bool), char, short, ushort,
//     long, ulong, long long, unsigned long long, float, double; strings
//     (const char*, CORBA_String_var; reading needs length >= 1 and a final
//     NUL); OBFixSeq of octets (bulk) and of numbers; OBStrSeq; sequences of
//     octet sequences; object references and OBObjSeq<CORBA_Object>; TypeCode;
//     CORBA_Any. OBUnmarshalLength checks a generated sequence's count
//     against the bytes left before anything is allocated.
//   OBCdrBuilder: growable writer for encapsulations (type codes, profiles).
//
// Object references (object/, iiop/ob_ior.h)
//   CORBA_Object: virtual root of interface classes; _duplicate, _nil,
//     _OB_narrowHelp (root: "IDL:omg.org/CORBA/Object:1.0"),
//     _OB_repositoryId, _OB_copyFrom, _OB_forward (retargets atomically),
//     _OB_remoteIsA, _OB_channel, the two settings _OB_timeout / _OB_resend.
//   OBIor: IOR with IIOP 1.0/1.1/1.2 profiles; unknown profiles and tagged
//     components kept and skipped; "IOR:" hex and "corbaloc:" forms.
//   CORBA_ORB::string_to_object / object_to_string / settings /
//     closeIdleConnections.
//
// Invocation (object/ob_channel.h, giop/, iiop/)
//   OBChannel: headerSize(op), invoke(op, buffer, timeout, resend) ->
//     OBReplyInfo{offset, swap, userException, forward},
//     invokeOneway(op, buffer, resend). A stub takes the channel once per
//     call; no channel means the reference cannot invoke (NO_IMPLEMENT).
//     Forward limit: 10 consecutive forwards per calling thread, then
//     CORBA_TRANSIENT (kept in OBChannel::invoke).
//   OBGiopChannel: GIOP 1.2 (1.0 for IIOP 1.0/1.1 profiles or by setting)
//     over TCP, synchronous on the caller's thread (the ORB starts no thread),
//     pooled connections carrying one request at a time, reassembled
//     fragments, either byte order, timeouts from OBOrbSettings. One
//     deadline per call (iiop/ob_deadline.h) bounds every wait: name
//     resolution and connect (also by the connect timeout), sending, and the
//     reply with all its fragments, however fast bytes keep arriving.
//     A location forward that cannot be followed is COMPLETED_NO.
//
// Type codes (typecode/)
//   CORBA_TypeCode: counted, immutable; kind(), equal(), id(), name(),
//     member_*(), discriminator_type(), default_index(), length(),
//     content_type(); _OB_fromHex, _OB_toHex; CORBA_TCKind CORBA_tk_*.
//   OBTypeCodeConst: constexpr hex text + own lock + type code built on first
//     conversion; released at unload. CORBA__tc_* for the basic types.
//
// Any (any/)
//   CORBA_Any: replace(tc, value, adopt, info), type(), value(),
//     check_type(tc), copies, CDR (type code, then value); values from the
//     wire kept as octets with their byte order until decoded once.
//   OBInfo (destroy, alloc, free, dup, marshal, marshalCount, unmarshal) and
//     OBConstructedInfo<T>; the ORB's own <<= and >>= operators.
#ifndef NORVEX_NORVEX_H
#define NORVEX_NORVEX_H

#include "norvex/any/corba_any.h"
#include "norvex/any/ob_any_operators.h"
#include "norvex/any/ob_info.h"
#include "norvex/base/byte_order.h"
#include "norvex/base/corba_string.h"
#include "norvex/base/corba_types.h"
#include "norvex/base/ob_refcount.h"
#include "norvex/cdr/ob_buffer.h"
#include "norvex/cdr/ob_cdr_builder.h"
#include "norvex/cdr/ob_cdr_pos.h"
#include "norvex/cdr/ob_encapsulation.h"
#include "norvex/cdr/ob_marshal_basic.h"
#include "norvex/cdr/ob_marshal_seq.h"
#include "norvex/cdr/ob_marshal_string.h"
#include "norvex/except/corba_exception.h"
#include "norvex/except/system_exceptions.h"
#include "norvex/iiop/ob_ior.h"
#include "norvex/object/corba_object.h"
#include "norvex/object/corba_orb.h"
#include "norvex/object/ob_channel.h"
#include "norvex/object/ob_object_cdr.h"
#include "norvex/object/ob_orb_settings.h"
#include "norvex/seq/ob_fix_seq.h"
#include "norvex/seq/ob_obj_seq.h"
#include "norvex/seq/ob_obj_var.h"
#include "norvex/seq/ob_str_seq.h"
#include "norvex/seq/ob_var.h"
#include "norvex/seq/ob_var_seq.h"
#include "norvex/typecode/corba_typecode.h"
#include "norvex/typecode/ob_builtin_typecodes.h"
#include "norvex/typecode/ob_typecode_cdr.h"
#include "norvex/typecode/ob_typecode_const.h"

#endif  // NORVEX_NORVEX_H
