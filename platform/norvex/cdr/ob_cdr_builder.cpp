/*
 * Appends CDR values to a growing byte vector in host byte order, padding with zeros so each
 * fixed-size value sits at a multiple of its size counted from the builder's first byte. Strings
 * and octet sequences carry a ulong length first, and sizes that cannot fit in 32 bits raise
 * CORBA_IMP_LIMIT before anything is written.
 */
#include "norvex/cdr/ob_cdr_builder.h"

#include <cstring>

#include "norvex/base/byte_order.h"
#include "norvex/except/system_exceptions.h"

OBCdrBuilder OBCdrBuilder::encapsulation() {
  OBCdrBuilder builder;
  // 1 marks little-endian host data and 0 big-endian; because this octet is byte 0, all later
  // alignment counts from it.
  builder.octet(OBHostIsLittleEndian() ? 1 : 0);
  return builder;
}

void OBCdrBuilder::align(unsigned n) {
  while (bytes_.size() % n != 0) bytes_.push_back(0);
}

template <class T>
void OBCdrBuilder::fixed(T value) {
  // Example: a ulong written after three bytes gets one zero byte of padding and lands at offset
  // 4.
  align(sizeof(T));
  unsigned char encoded[sizeof(T)];
  std::memcpy(encoded, &value, sizeof(T));
  bytes_.insert(bytes_.end(), encoded, encoded + sizeof(T));
}

void OBCdrBuilder::ushort(CORBA_UShort value) { fixed(value); }
void OBCdrBuilder::ulong(CORBA_ULong value) { fixed(value); }
void OBCdrBuilder::ulonglong(CORBA_ULongLong value) { fixed(value); }

void OBCdrBuilder::string(const std::string& text) {
  // The CDR length counts the terminating NUL, so the text must stay below 0xffffffff characters
  // for that length to fit a ulong.
  if (text.size() >= 0xffffffffu) throw CORBA_IMP_LIMIT("string longer than 4 GiB", 0, CORBA_COMPLETED_NO);
  ulong(static_cast<CORBA_ULong>(text.size() + 1));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  bytes_.push_back(0);
}

void OBCdrBuilder::octets(const unsigned char* data, size_t length) {
  bytes_.insert(bytes_.end(), data, data + length);
}

// Unlike string(), this length has no terminator added, so exactly 0xffffffff octets still fit.
void OBCdrBuilder::octetSequence(const std::vector<unsigned char>& data) {
  if (data.size() > 0xffffffffu) throw CORBA_IMP_LIMIT("sequence longer than 4 GiB", 0, CORBA_COMPLETED_NO);
  ulong(static_cast<CORBA_ULong>(data.size()));
  raw(data);
}
