#include "norvex/cdr/ob_cdr_pos.h"

#include <cstring>

#include "norvex/except/system_exceptions.h"

void OBThrowMarshal(const char* reason) { throw CORBA_MARSHAL(reason, 0, CORBA_COMPLETED_MAYBE); }

namespace {

[[noreturn]] void ThrowWriteOverflow() {
  throw CORBA_MARSHAL("marshalled more than the counted size", 0, CORBA_COMPLETED_NO);
}

size_t Padding(size_t offset, unsigned n) { return (n - (offset % n)) % n; }

}  // namespace

OBWritePos::OBWritePos(OBBuffer& buffer, CORBA_ULong offset)
    : OBWritePos(buffer.data(), buffer.length(), offset) {}

OBWritePos::OBWritePos(unsigned char* base, size_t length, size_t offset)
    : base_(base), cur_(base + (offset <= length ? offset : length)), end_(base + length) {
  if (offset > length) ThrowWriteOverflow();
}

void OBWritePos::align(unsigned n) {
  const size_t pad = Padding(offset(), n);
  if (pad != 0) std::memset(take(pad), 0, pad);
}

unsigned char* OBWritePos::take(size_t n) {
  if (n > remaining()) ThrowWriteOverflow();
  unsigned char* at = cur_;
  cur_ += n;
  return at;
}

OBReadPos::OBReadPos(const OBBuffer& buffer, CORBA_ULong offset)
    : OBReadPos(buffer.data(), buffer.length(), offset) {}

OBReadPos::OBReadPos(const unsigned char* base, size_t length, size_t offset)
    : base_(base), cur_(base + (offset <= length ? offset : length)), end_(base + length) {
  if (offset > length) OBThrowMarshal("read position beyond the data");
}

void OBReadPos::align(unsigned n) {
  const size_t pad = Padding(offset(), n);
  if (pad > remaining()) OBThrowMarshal("data ends inside alignment padding");
  cur_ += pad;
}

const unsigned char* OBReadPos::take(size_t n) {
  if (n > remaining()) OBThrowMarshal("data ends before the value");
  const unsigned char* at = cur_;
  cur_ += n;
  return at;
}

void OBReadPos::checkCount(CORBA_ULong count, size_t minElementSize) const {
  // 64-bit arithmetic: a 32-bit count times a small size cannot overflow it.
  if (static_cast<unsigned long long>(count) * minElementSize > remaining()) {
    OBThrowMarshal("sequence count larger than the data left");
  }
}

void OBCountAlign(CORBA_ULong& size, unsigned n) { OBCountAdd(size, Padding(size, n)); }

void OBCountAdd(CORBA_ULong& size, size_t n) {
  if (n > 0xffffffffu - size) {
    throw CORBA_IMP_LIMIT("message larger than 4 GiB", 0, CORBA_COMPLETED_NO);
  }
  size += static_cast<CORBA_ULong>(n);
}
