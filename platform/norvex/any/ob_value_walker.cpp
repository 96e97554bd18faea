/*
 * Walks one CDR value by its type code alone, reading from an OBReadPos and optionally copying it
 * to an OBWritePos and counting its marshalled size. A Walker lives for one OBWalkValue call:
 * value() recurses by kind, numbers pass through number(), which aligns, swaps and writes them in
 * host order, and byte runs pass through octets(). Two limits bound hostile input: a depth cap on
 * recursion and a step budget that grows with the bytes read. Before looping over a sequence or
 * array, sequenceOf checks the remaining bytes against the count times the element's minimum size,
 * which is cached per type code.
 */
#include "norvex/any/ob_value_walker.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "norvex/base/byte_order.h"
#include "norvex/cdr/ob_marshal_basic.h"
#include "norvex/iiop/ob_ior.h"
#include "norvex/typecode/ob_typecode_cdr.h"

namespace {

// Beyond this depth value() throws and minSize gives up with 0.
constexpr int kMaxWalkDepth = 128;
// Ceiling for minSize results; sums saturate at it through CappedAdd.
constexpr size_t kSizeCap = static_cast<size_t>(1) << 32;
// What a walk may do is bounded by what it reads: every value walked is one
// step, and a walk may take kFreeSteps plus kStepsPerByte for every byte it
// has read so far. Values that take no bytes (empty structs, arrays of them)
// would otherwise multiply without consuming input: nested arrays of
// zero-size elements walk length^depth elements out of a few bytes.
constexpr uint64_t kFreeSteps = 1u << 16;
// Example: after reading 100 bytes a walk may have taken 65536 + 16 * 100 = 67136 steps; step
// 67137 throws.
constexpr uint64_t kStepsPerByte = 16;

size_t CappedAdd(size_t a, size_t b) { return std::min(kSizeCap, a + b); }

class Walker {
 public:
  // start_ is the read offset at entry, so the budget counts only bytes this walk consumed.
  Walker(OBReadPos& in, bool swap, OBWritePos* out, CORBA_ULong* size)
      : in_(in), swap_(swap), out_(out), size_(size), start_(in.offset()) {}

  void value(const CORBA_TypeCode* tc, int depth);

 private:
  void step() {
    const uint64_t read = in_.offset() - start_;
    if (++steps_ > kFreeSteps + kStepsPerByte * read) {
      OBThrowMarshal("value walks more elements than its bytes allow");
    }
  }
  // The fewest bytes a value of type `tc` takes (alignment aside), at most
  // 2^32. Remembered per type code: type codes shared through indirections
  // would otherwise be measured again at every use.
  size_t minSize(const CORBA_TypeCode* tc, int depth);
  // An aligned number of `n` bytes (alignment `align`), swapped as a whole.
  const unsigned char* number(unsigned n, unsigned align) {
    in_.align(align);
    // 16 bytes holds the largest number walked, a long double.
    unsigned char bytes[16];
    std::memcpy(bytes, in_.take(n), n);
    // Swapping a local copy means the output always gets host order, whatever the input's order.
    if (swap_) OBSwapBytes(bytes, n);
    if (out_ != nullptr) {
      // The output is aligned on its own because its offset can differ from the input's.
      out_->align(align);
      std::memcpy(out_->take(n), bytes, n);
    }
    if (size_ != nullptr) {
      OBCountAlign(*size_, align);
      OBCountAdd(*size_, n);
    }
    // last_ lets callers memcpy the host-order value out; the next number overwrites it.
    std::memcpy(last_, bytes, n);
    return last_;
  }
  CORBA_ULong ulong() {
    CORBA_ULong v = 0;
    std::memcpy(&v, number(4, 4), 4);
    return v;
  }
  void octets(size_t n) {
    const unsigned char* bytes = in_.take(n);
    // n is 0 for an empty run; the copy is skipped then.
    if (out_ != nullptr && n != 0) std::memcpy(out_->take(n), bytes, n);
    if (size_ != nullptr) OBCountAdd(*size_, n);
  }
  void string() {
    const CORBA_ULong length = ulong();
    // A CDR string's length counts its NUL, so even the empty string has length 1 and 0 is
    // malformed.
    if (length == 0) OBThrowMarshal("string length 0 (no terminating NUL)");
    // Makes sure `length` bytes remain before the last one is read.
    in_.checkCount(length, 1);
    if (in_.cur()[length - 1] != 0) OBThrowMarshal("string does not end in NUL");
    octets(length);
  }
  CORBA_LongLong discriminator(const CORBA_TypeCode* tc);
  void sequenceOf(const CORBA_TypeCode* element, CORBA_ULong count, int depth) {
    // Rejects a count that cannot fit in the remaining bytes before any looping; elements of
    // minimum size 0 (an empty struct) count as 1 byte so the count stays bounded. Example: 1000
    // longs need at least 4000 bytes left.
    in_.checkCount(count, std::max<size_t>(1, minSize(element, 0)));
    const CORBA_TCKind kind = element->_OB_unaliased()->kind();
    // Single-byte elements need no swap or alignment, so they are copied as one run and take no
    // per-element steps.
    if (kind == CORBA_tk_octet || kind == CORBA_tk_char || kind == CORBA_tk_boolean) {
      octets(count);
      return;
    }
    for (CORBA_ULong i = 0; i < count; ++i) value(element, depth + 1);
  }

  OBReadPos& in_;
  bool swap_;
  OBWritePos* out_;
  CORBA_ULong* size_;
  const size_t start_;
  uint64_t steps_ = 0;
  std::unordered_map<const CORBA_TypeCode*, size_t> minSizes_;
  // The type codes of nested Anys, kept for the whole walk: a released one's
  // address could come back for another type and meet a stale size above.
  std::vector<CORBA_TypeCode_var> nestedTypes_;
  unsigned char last_[16] = {};
};

size_t Walker::minSize(const CORBA_TypeCode* tc, int depth) {
  // Returns without caching; a size of 0 only weakens the sequence check, and value() throws at
  // this depth anyway.
  if (depth > kMaxWalkDepth) return 0;
  const auto known = minSizes_.find(tc);
  if (known != minSizes_.end()) return known->second;
  size_t result = 0;
  switch (tc->kind()) {
    case CORBA_tk_boolean:
    case CORBA_tk_char:
    case CORBA_tk_octet:
      result = 1;
      break;
    case CORBA_tk_short:
    case CORBA_tk_ushort:
      result = 2;
      break;
    case CORBA_tk_long:
    case CORBA_tk_ulong:
    case CORBA_tk_float:
    case CORBA_tk_enum:
    case CORBA_tk_sequence:
    case CORBA_tk_any:
    case CORBA_tk_TypeCode:
    case CORBA_tk_Principal:
      result = 4;
      break;
    case CORBA_tk_longlong:
    case CORBA_tk_ulonglong:
    case CORBA_tk_double:
      result = 8;
      break;
    case CORBA_tk_longdouble:
      result = 16;
      break;
    case CORBA_tk_string:
      // A length ulong plus at least the NUL.
      result = 5;
      break;
    case CORBA_tk_objref:
      // At least a type id length, its NUL and a profile count: 4 + 1 + 4.
      result = 9;
      break;
    case CORBA_tk_fixed:
      // Two digits per byte plus the sign half-byte: 5 digits take (5 + 2) / 2 = 3 bytes.
      result = (tc->fixed_digits() + 2u) / 2u;
      break;
    case CORBA_tk_alias:
      result = minSize(tc->content_type(), depth + 1);
      break;
    case CORBA_tk_array:
      result = std::min(kSizeCap, static_cast<size_t>(tc->length()) * minSize(tc->content_type(), depth + 1));
      break;
    case CORBA_tk_struct:
    case CORBA_tk_except:
      // An exception starts with its repository id string, at least 5 bytes.
      result = tc->kind() == CORBA_tk_except ? 5 : 0;
      for (CORBA_ULong i = 0; i < tc->member_count(); ++i)
        result = CappedAdd(result, minSize(tc->member_type(i), depth + 1));
      break;
    case CORBA_tk_union:
      // Only the discriminator counts: a label matching no member with no default selects no
      // member at all.
      result = OBUnionLabelSize(tc->discriminator_type()->_OB_unaliased()->kind());
      break;
    default:
      // Other kinds count 0 bytes.
      break;
  }
  minSizes_.emplace(tc, result);
  return result;
}

// Widens the label to CORBA_LongLong: short and long sign-extend, ushort, ulong and enum
// zero-extend, the 8-byte kinds are taken as they are, and every other kind reads one byte.
CORBA_LongLong Walker::discriminator(const CORBA_TypeCode* tc) {
  switch (tc->_OB_unaliased()->kind()) {
    case CORBA_tk_short: {
      CORBA_Short v = 0;
      std::memcpy(&v, number(2, 2), 2);
      return v;
    }
    case CORBA_tk_ushort: {
      CORBA_UShort v = 0;
      std::memcpy(&v, number(2, 2), 2);
      return v;
    }
    case CORBA_tk_long: {
      CORBA_Long v = 0;
      std::memcpy(&v, number(4, 4), 4);
      return v;
    }
    case CORBA_tk_ulong:
    case CORBA_tk_enum:
      return ulong();
    case CORBA_tk_longlong:
    case CORBA_tk_ulonglong: {
      CORBA_LongLong v = 0;
      std::memcpy(&v, number(8, 8), 8);
      return v;
    }
    default:
      return *number(1, 1);
  }
}

void Walker::value(const CORBA_TypeCode* tc, int depth) {
  if (depth > kMaxWalkDepth) OBThrowMarshal("value nested too deeply");
  // Counted before the kind is known, so even null and void values use budget.
  step();
  switch (tc->kind()) {
    case CORBA_tk_null:
    case CORBA_tk_void:
      return;
    case CORBA_tk_boolean:
    case CORBA_tk_char:
    case CORBA_tk_octet:
      number(1, 1);
      return;
    case CORBA_tk_short:
    case CORBA_tk_ushort:
      number(2, 2);
      return;
    case CORBA_tk_long:
    case CORBA_tk_ulong:
    case CORBA_tk_float:
    case CORBA_tk_enum:
      number(4, 4);
      return;
    case CORBA_tk_longlong:
    case CORBA_tk_ulonglong:
    case CORBA_tk_double:
      number(8, 8);
      return;
    case CORBA_tk_longdouble:
      // A long double is 16 bytes aligned to 8.
      number(16, 8);
      return;
    case CORBA_tk_string:
      string();
      return;
    case CORBA_tk_fixed:
      octets((tc->fixed_digits() + 2u) / 2u);
      return;
    case CORBA_tk_Principal: {
      const CORBA_ULong length = ulong();
      in_.checkCount(length, 1);
      octets(length);
      return;
    }
    case CORBA_tk_sequence:
      // The count comes from the stream and is checked in sequenceOf before any element is walked.
      sequenceOf(tc->content_type(), ulong(), depth);
      return;
    case CORBA_tk_array:
      // An array's length comes from the type code but is checked against the remaining bytes the
      // same way.
      sequenceOf(tc->content_type(), tc->length(), depth);
      return;
    case CORBA_tk_alias:
      value(tc->content_type(), depth + 1);
      return;
    case CORBA_tk_except:
      string();  // the repository id comes first, then the members
      [[fallthrough]];
    case CORBA_tk_struct:
      for (CORBA_ULong i = 0; i < tc->member_count(); ++i) value(tc->member_type(i), depth + 1);
      return;
    case CORBA_tk_union: {
      const CORBA_LongLong label = discriminator(tc->discriminator_type());
      // Takes the first non-default member whose label equals the discriminator, else the default;
      // with no match and no default, nothing follows the discriminator. Example: labels 1 and 2
      // on members 0 and 1, default 2: label 2 walks member 1, label 7 walks member 2.
      CORBA_Long chosen = -1;
      for (CORBA_ULong i = 0; i < tc->member_count() && chosen < 0; ++i) {
        if (static_cast<CORBA_Long>(i) != tc->default_index() && tc->member_label(i) == label) {
          chosen = static_cast<CORBA_Long>(i);
        }
      }
      if (chosen < 0) chosen = tc->default_index();
      if (chosen >= 0) value(tc->member_type(static_cast<CORBA_ULong>(chosen)), depth + 1);
      return;
    }
    case CORBA_tk_objref: {
      OBIor ior;
      // An IOR is decoded whole and written again from its decoded form rather than copied byte
      // for byte.
      ior.unmarshal(in_, swap_);
      if (out_ != nullptr) ior.marshal(*out_);
      if (size_ != nullptr) ior.marshalCount(*size_);
      return;
    }
    case CORBA_tk_TypeCode:
    case CORBA_tk_any: {
      CORBA_TypeCode_var read;
      // The type code is decoded and written again; for an Any the value after it is walked by
      // that type code, one level deeper.
      OBUnmarshal(read.out(), in_, swap_);
      if (out_ != nullptr) OBMarshal(read.in(), *out_);
      if (size_ != nullptr) OBMarshalCount(read.in(), *size_);
      if (tc->kind() == CORBA_tk_any) value(read.in(), depth + 1);
      nestedTypes_.push_back(std::move(read));
      return;
    }
    default:
      OBThrowMarshal("values of this kind are not supported");
  }
}

}  // namespace

// A new Walker per call, so the step budget and size cache start empty each time.
void OBWalkValue(CORBA_TypeCode_ptr tc, OBReadPos& in, bool swap, OBWritePos* out, CORBA_ULong* size) {
  Walker(in, swap, out, size).value(tc, 0);
}
