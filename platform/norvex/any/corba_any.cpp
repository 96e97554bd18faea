/*
 * Implements the Any as a type code plus its value, held in one of two forms: a decoded value
 * behind a void pointer, or the raw CDR octets it was unmarshalled from. A decoded value is
 * handled through the caller's OBInfo or, for kinds the ORB knows, through the operation structs
 * that WithKnownKind picks, so a null info_ means the kind must be a known one. Unmarshalling only
 * stores octets, after walking them to find their end. _OB_decodeOctets turns them into a value on
 * demand, and marshalling re-walks stored octets instead of decoding them.
 */
#include "norvex/any/corba_any.h"

#include <memory>
#include <utility>

#include "norvex/any/ob_value_walker.h"
#include "norvex/cdr/ob_marshal_basic.h"
#include "norvex/cdr/ob_marshal_string.h"
#include "norvex/except/system_exceptions.h"
#include "norvex/object/ob_object_cdr.h"
#include "norvex/typecode/ob_builtin_typecodes.h"
#include "norvex/typecode/ob_typecode_cdr.h"

namespace {

// What the Any does with a value of a kind the ORB knows, for one C++ type.
template <class T>
struct HeapValue {
  static void free(void* v) { delete static_cast<T*>(v); }
  static void* dup(const void* v) { return new T(*static_cast<const T*>(v)); }
  static void put(const void* v, OBWritePos* out, CORBA_ULong* size) {
    if (out != nullptr) OBMarshal(*static_cast<const T*>(v), *out);
    if (size != nullptr) OBMarshalCount(*static_cast<const T*>(v), *size);
  }
  static void* get(OBReadPos& in, bool swap) {
    // The unique_ptr frees the new value if OBUnmarshal throws before ownership passes to the Any.
    std::unique_ptr<T> v(new T());
    OBUnmarshal(*v, in, swap);
    return v.release();
  }
};

struct StringValue {
  // Strings are CORBA string allocations, so they are freed and copied with the CORBA string
  // functions rather than with delete and new.
  static void free(void* v) { CORBA_string_free(static_cast<char*>(v)); }
  static void* dup(const void* v) { return CORBA_string_dup(static_cast<const char*>(v)); }
  static void put(const void* v, OBWritePos* out, CORBA_ULong* size) {
    if (out != nullptr) OBMarshal(static_cast<const char*>(v), *out);
    if (size != nullptr) OBMarshalCount(static_cast<const char*>(v), *size);
  }
  static void* get(OBReadPos& in, bool swap) {
    char* text = nullptr;
    OBUnmarshal(text, in, swap);
    return text;
  }
};

// Holders of counted references: the Any keeps one count through the holder.
template <class T>
struct HolderValue {
  // The Any's value pointer addresses a heap holder, not the object itself; free, dup and get all
  // act on that holder.
  typedef OBObjVar<T> Holder;
  static void free(void* v) { delete static_cast<Holder*>(v); }
  static void* dup(const void* v) { return new Holder(*static_cast<const Holder*>(v)); }
  static void put(const void* v, OBWritePos* out, CORBA_ULong* size) {
    T* held = static_cast<const Holder*>(v)->in();
    if (out != nullptr) OBMarshal(held, *out);
    if (size != nullptr) OBMarshalCount(held, *size);
  }
  static void* get(OBReadPos& in, bool swap) {
    std::unique_ptr<Holder> holder(new Holder);
    OBUnmarshal(holder->out(), in, swap);
    return holder.release();
  }
};

struct AnyValue {
  static void free(void* v) { delete static_cast<CORBA_Any*>(v); }
  static void* dup(const void* v) { return new CORBA_Any(*static_cast<const CORBA_Any*>(v)); }
  static void put(const void* v, OBWritePos* out, CORBA_ULong* size) {
    if (out != nullptr) OBMarshal(*static_cast<const CORBA_Any*>(v), *out);
    if (size != nullptr) OBMarshalCount(*static_cast<const CORBA_Any*>(v), *size);
  }
  static void* get(OBReadPos& in, bool swap) {
    std::unique_ptr<CORBA_Any> any(new CORBA_Any);
    OBUnmarshal(*any, in, swap);
    return any.release();
  }
};

// Calls `f` with the value operations of `kind` (an object of one of the
// structs above); false when the ORB does not know the kind.
template <class F>
bool WithKnownKind(CORBA_TCKind kind, F&& f) {
  // Only the static members of the ops object are used, so each generic lambda in the callers is
  // instantiated once per value type. tk_enum shares the CORBA_ULong path, since CDR encodes an
  // enum as an unsigned long.
  switch (kind) {
    case CORBA_tk_short:
      f(HeapValue<CORBA_Short>());
      return true;
    case CORBA_tk_ushort:
      f(HeapValue<CORBA_UShort>());
      return true;
    case CORBA_tk_long:
      f(HeapValue<CORBA_Long>());
      return true;
    case CORBA_tk_ulong:
    case CORBA_tk_enum:
      f(HeapValue<CORBA_ULong>());
      return true;
    case CORBA_tk_longlong:
      f(HeapValue<CORBA_LongLong>());
      return true;
    case CORBA_tk_ulonglong:
      f(HeapValue<CORBA_ULongLong>());
      return true;
    case CORBA_tk_float:
      f(HeapValue<CORBA_Float>());
      return true;
    case CORBA_tk_double:
      f(HeapValue<CORBA_Double>());
      return true;
    case CORBA_tk_boolean:
      f(HeapValue<CORBA_Boolean>());
      return true;
    case CORBA_tk_char:
      f(HeapValue<CORBA_Char>());
      return true;
    case CORBA_tk_octet:
      f(HeapValue<CORBA_Octet>());
      return true;
    case CORBA_tk_string:
      f(StringValue());
      return true;
    case CORBA_tk_objref:
      f(HolderValue<CORBA_Object>());
      return true;
    case CORBA_tk_TypeCode:
      f(HolderValue<CORBA_TypeCode>());
      return true;
    case CORBA_tk_any:
      f(AnyValue());
      return true;
    default:
      return false;
  }
}

// null and void carry no value, so the Any stores a null pointer for them.
bool HasNoValue(CORBA_TCKind kind) { return kind == CORBA_tk_null || kind == CORBA_tk_void; }

// Unaliased so that an alias of long, for example, is handled exactly as long.
CORBA_TCKind KindOf(const CORBA_TypeCode_var& tc) { return tc->_OB_unaliased()->kind(); }

}  // namespace

CORBA_Any::CORBA_Any()
    : value_(nullptr), owns_(false), info_(nullptr), phase_(0), octetsSwap_(false), holdsOctets_(false) {
  // The duplicate gives tc_ a count of its own to release later.
  CORBA_TypeCode_ptr null = CORBA__tc_null;
  OBDuplicate(null);
  tc_ = null;
}

CORBA_Any::CORBA_Any(const CORBA_Any& other) : CORBA_Any() { copyFrom(other); }

// Copying first means a throwing copy leaves *this untouched. After clear(), the fields swapped
// into `copy` are null, so its destructor frees nothing.
CORBA_Any& CORBA_Any::operator=(const CORBA_Any& other) {
  if (this != &other) {
    CORBA_Any copy(other);
    clear();
    tc_ = copy.tc_;
    std::swap(value_, copy.value_);
    std::swap(owns_, copy.owns_);
    std::swap(info_, copy.info_);
    octets_.swap(copy.octets_);
    phase_ = copy.phase_;
    octetsSwap_ = copy.octetsSwap_;
    std::swap(holdsOctets_, copy.holdsOctets_);
  }
  return *this;
}

CORBA_Any::~CORBA_Any() { clear(); }

void CORBA_Any::clear() noexcept {
  // Only owned values are freed; a value handed to replace() without adopt remains the caller's.
  if (value_ != nullptr && owns_) {
    if (info_ != nullptr) {
      info_->free(value_);
    } else {
      // With no info_, the kind is always a known one, because replace(), copyFrom() and
      // _OB_decodeOctets store a value without info only for known kinds.
      WithKnownKind(KindOf(tc_), [this](auto ops) { ops.free(value_); });
    }
  }
  value_ = nullptr;
  owns_ = false;
  info_ = nullptr;
  octets_.clear();
  holdsOctets_ = false;
}

void CORBA_Any::copyFrom(const CORBA_Any& other) {
  tc_ = other.tc_;
  // Octets are copied undecoded, together with their alignment phase and byte order.
  if (other.holdsOctets_) {
    octets_ = other.octets_;
    phase_ = other.phase_;
    octetsSwap_ = other.octetsSwap_;
    holdsOctets_ = true;
    return;
  }
  if (other.value_ == nullptr) return;
  if (other.info_ != nullptr) {
    value_ = other.info_->dup(other.value_);
  } else {
    WithKnownKind(KindOf(tc_), [&](auto ops) { value_ = ops.dup(other.value_); });
  }
  // The copy owns its value even when the source only borrowed it.
  owns_ = true;
  info_ = other.info_;
}

void CORBA_Any::replace(CORBA_TypeCode_ptr tc, void* value, bool adopt, OBInfo* info) {
  // All checks come before any change, so a thrown BAD_PARAM leaves the Any as it was.
  if (tc == nullptr) throw CORBA_BAD_PARAM("Any without a type code", 0, CORBA_COMPLETED_NO);
  const CORBA_TCKind kind = tc->_OB_unaliased()->kind();
  if (!HasNoValue(kind)) {
    if (value == nullptr) throw CORBA_BAD_PARAM("Any without a value", 0, CORBA_COMPLETED_NO);
    // The empty lambda only asks whether WithKnownKind knows the kind.
    if (info == nullptr && !WithKnownKind(kind, [](auto) {})) {
      throw CORBA_BAD_PARAM("Any value of this kind needs its support object", 0, CORBA_COMPLETED_NO);
    }
  }
  // Duplicated into a local _var first, so tc keeps a count of its own even when it is the type
  // code the Any already holds.
  OBDuplicate(tc);
  CORBA_TypeCode_var held(tc);
  if (value != value_) clear();  // the same value handed over again is kept, not freed
  tc_ = held;
  value_ = HasNoValue(kind) ? nullptr : value;
  // A no-value kind never owns anything, whatever `adopt` says.
  owns_ = adopt && value_ != nullptr;
  info_ = info;
  octets_.clear();
  holdsOctets_ = false;
}

bool CORBA_Any::check_type(CORBA_TypeCode_ptr tc) const { return tc_->equal(tc); }

void CORBA_Any::_OB_decodeOctets(OBInfo* info) const {
  // This is a no-op when the Any already holds a decoded value or none; otherwise it replaces the
  // octets with an owned value of tc_'s kind.
  if (!holdsOctets_) return;
  OBReadPos in(octets_.data(), octets_.size(), phase_);
  void* decoded = nullptr;
  if (info != nullptr) {
    decoded = info->alloc();
    try {
      info->unmarshal(decoded, in, octetsSwap_);
    } catch (...) {
      info->free(decoded);
      throw;
    }
  } else if (!WithKnownKind(KindOf(tc_), [&](auto ops) { decoded = ops.get(in, octetsSwap_); })) {
    throw CORBA_BAD_PARAM("Any value of this kind needs its support object", 0, CORBA_COMPLETED_NO);
  }
  value_ = decoded;
  owns_ = true;
  info_ = info;
  octets_.clear();
  holdsOctets_ = false;
}

void CORBA_Any::_OB_setOctets(CORBA_TypeCode_ptr tc, std::vector<unsigned char> octets, unsigned phase,
                              bool swap) {
  // Unlike replace(), this clears unconditionally, after first taking its own count on tc.
  if (tc == nullptr) throw CORBA_BAD_PARAM("Any without a type code", 0, CORBA_COMPLETED_NO);
  OBDuplicate(tc);
  CORBA_TypeCode_var held(tc);
  clear();
  tc_ = held;
  // For null and void the octets are dropped, and the Any keeps only the type code.
  if (HasNoValue(tc->_OB_unaliased()->kind())) return;
  octets_ = std::move(octets);
  phase_ = phase;
  octetsSwap_ = swap;
  holdsOctets_ = true;
}

void CORBA_Any::_OB_marshalValue(OBWritePos& pos) const {
  // Stored octets are walked with the type code and written to pos rather than copied byte for
  // byte, because their byte order (octetsSwap_) and alignment (phase_) belong to the stream they
  // came from.
  if (holdsOctets_) {
    OBReadPos in(octets_.data(), octets_.size(), phase_);
    OBWalkValue(tc_.in(), in, octetsSwap_, &pos, nullptr);
  } else if (value_ != nullptr) {
    if (info_ != nullptr) {
      info_->marshal(value_, pos);
    } else {
      WithKnownKind(KindOf(tc_), [&](auto ops) { ops.put(value_, &pos, nullptr); });
    }
  }
}

void CORBA_Any::_OB_marshalValueCount(CORBA_ULong& size) const {
  // Covers the same three cases as _OB_marshalValue but adds to `size` instead of writing; the two
  // must stay in step.
  if (holdsOctets_) {
    OBReadPos in(octets_.data(), octets_.size(), phase_);
    OBWalkValue(tc_.in(), in, octetsSwap_, nullptr, &size);
  } else if (value_ != nullptr) {
    if (info_ != nullptr) {
      info_->marshalCount(value_, size);
    } else {
      WithKnownKind(KindOf(tc_), [&](auto ops) { ops.put(value_, nullptr, &size); });
    }
  }
}

void OBMarshalCount(const CORBA_Any& any, CORBA_ULong& size) {
  // Type code first, then the value: the same order that OBMarshal writes and OBUnmarshal reads.
  OBMarshalCount(any.type(), size);
  any._OB_marshalValueCount(size);
}

void OBMarshal(const CORBA_Any& any, OBWritePos& pos) {
  OBMarshal(any.type(), pos);
  any._OB_marshalValue(pos);
}

void OBUnmarshal(CORBA_Any& any, OBReadPos& pos, bool swap) {
  CORBA_TypeCode_var tc;
  OBUnmarshal(tc.out(), pos, swap);
  // Example: a value starting at stream offset 13 gives phase 5. The vector then begins with 5
  // zero bytes, so reading from index 5 puts 8-byte boundaries where they were in the stream.
  const unsigned phase = static_cast<unsigned>(pos.offset() % 8);
  const unsigned char* start = pos.cur();
  // With no output and no count, the walk only advances pos past the value, which marks where its
  // octets end.
  OBWalkValue(tc.in(), pos, swap, nullptr, nullptr);
  std::vector<unsigned char> octets(phase, 0);
  octets.insert(octets.end(), start, pos.cur());
  any._OB_setOctets(tc.in(), std::move(octets), phase, swap);
}
