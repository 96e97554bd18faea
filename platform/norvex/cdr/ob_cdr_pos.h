// Positions in CDR data: OBWritePos (marshalling into a request buffer) and
// OBReadPos (unmarshalling a reply or an encapsulation), plus the counting
// helpers of OBMarshalCount.
//
// A position knows the start its alignment counts from (the message start, or
// an encapsulation's start) and the end of the data. Every read checks the
// bytes left and raises CORBA_MARSHAL (COMPLETED_MAYBE: the peer may have acted
// on the message) instead of reading past the end; every write checks the room
// left and raises CORBA_MARSHAL (COMPLETED_NO) when a marshal function writes
// more than its count promised. Padding written for alignment is zero.
//
// The steps every value takes (align, take, count) are inline: a small call
// marshals and reads some forty of them, and out of line each one cost more
// than the step itself. The raising paths stay out of line.
#ifndef NORVEX_CDR_OB_CDR_POS_H
#define NORVEX_CDR_OB_CDR_POS_H

#include <cstddef>
#include <cstring>

#include "norvex/base/corba_types.h"
#include "norvex/cdr/ob_buffer.h"

// The padding before a value aligned to `n` (a power of two) at `offset`.
inline size_t OBPadding(size_t offset, unsigned n) noexcept { return (0 - offset) & (n - 1); }

class OBWritePos {
 public:
  // At `offset` bytes after the buffer's data start; alignment counts from the data start.
  OBWritePos(OBBuffer& buffer, CORBA_ULong offset) : OBWritePos(buffer.data(), buffer.length(), offset) {}
  OBWritePos(unsigned char* base, size_t length, size_t offset = 0)
      : base_(base), cur_(base + (offset <= length ? offset : length)), end_(base + length) {
    if (offset > length) throwOverflow();
  }

  // Writes zero padding up to the next multiple of `n` (1, 2, 4 or 8).
  void align(unsigned n) {
    const size_t pad = OBPadding(offset(), n);
    if (pad != 0) std::memset(take(pad), 0, pad);
  }
  // Reserves the next `n` bytes and returns where they start.
  unsigned char* take(size_t n) {
    if (n > remaining()) throwOverflow();
    unsigned char* at = cur_;
    cur_ += n;
    return at;
  }
  size_t offset() const noexcept { return static_cast<size_t>(cur_ - base_); }
  size_t remaining() const noexcept { return static_cast<size_t>(end_ - cur_); }

 private:
  [[noreturn]] static void throwOverflow();

  unsigned char* base_;
  unsigned char* cur_;
  unsigned char* end_;
};

class OBReadPos {
 public:
  OBReadPos() noexcept : base_(nullptr), cur_(nullptr), end_(nullptr) {}
  // At `offset` bytes after the buffer's data start, bounded by its length.
  OBReadPos(const OBBuffer& buffer, CORBA_ULong offset) : OBReadPos(buffer.data(), buffer.length(), offset) {}
  OBReadPos(const unsigned char* base, size_t length, size_t offset = 0)
      : base_(base), cur_(base + (offset <= length ? offset : length)), end_(base + length) {
    if (offset > length) throwShort("read position beyond the data");
  }

  // Skips padding up to the next multiple of `n` (1, 2, 4 or 8).
  void align(unsigned n) {
    const size_t pad = OBPadding(offset(), n);
    if (pad > remaining()) throwShort("data ends inside alignment padding");
    cur_ += pad;
  }
  // Returns where the next `n` bytes start and steps over them.
  const unsigned char* take(size_t n) {
    if (n > remaining()) throwShort("data ends before the value");
    const unsigned char* at = cur_;
    cur_ += n;
    return at;
  }
  // Raises MARSHAL unless `count` elements of at least `minElementSize` bytes
  // each could still follow. Run before allocating anything for a count.
  void checkCount(CORBA_ULong count, size_t minElementSize) const;

  const unsigned char* base() const noexcept { return base_; }
  const unsigned char* cur() const noexcept { return cur_; }
  const unsigned char* end() const noexcept { return end_; }
  size_t offset() const noexcept { return static_cast<size_t>(cur_ - base_); }
  size_t remaining() const noexcept { return static_cast<size_t>(end_ - cur_); }

 private:
  [[noreturn]] static void throwShort(const char* reason);

  const unsigned char* base_;
  const unsigned char* cur_;
  const unsigned char* end_;
};

// Counting: alignment relative to the running size, which starts at the header
// size, i.e. at an offset from the message start. Overflowing 32 bits raises
// CORBA_IMP_LIMIT (COMPLETED_NO).
[[noreturn]] void OBThrowCountOverflow();
inline void OBCountAdd(CORBA_ULong& size, size_t n) {
  if (n > 0xffffffffu - size) OBThrowCountOverflow();
  size += static_cast<CORBA_ULong>(n);
}
inline void OBCountAlign(CORBA_ULong& size, unsigned n) { OBCountAdd(size, OBPadding(size, n)); }

// The CORBA_MARSHAL raised for data that is too short or malformed.
[[noreturn]] void OBThrowMarshal(const char* reason);

#endif  // NORVEX_CDR_OB_CDR_POS_H
