// OBCdrBuilder: a growable CDR writer for data whose size is not counted in
// advance: type-code encodings, IOR profiles and other encapsulations.
//
// Host byte order; alignment counts from the builder's first byte, which is
// what an encapsulation needs (its alignment restarts at its byte-order octet).
// Request buffers are written with OBWritePos instead.
#ifndef NORVEX_CDR_OB_CDR_BUILDER_H
#define NORVEX_CDR_OB_CDR_BUILDER_H

#include <string>
#include <utility>
#include <vector>

#include "norvex/base/corba_types.h"

class OBCdrBuilder {
 public:
  // A builder that starts an encapsulation: the host's byte-order octet.
  static OBCdrBuilder encapsulation();

  void align(unsigned n);
  void octet(CORBA_Octet value) { bytes_.push_back(value); }
  void ushort(CORBA_UShort value);
  void ulong(CORBA_ULong value);
  void longValue(CORBA_Long value) { ulong(static_cast<CORBA_ULong>(value)); }
  void ulonglong(CORBA_ULongLong value);
  void string(const std::string& text);
  void octets(const unsigned char* data, size_t length);
  // An octet sequence: the length, then the bytes.
  void octetSequence(const std::vector<unsigned char>& data);
  // Appends bytes already encoded, without a length.
  void raw(const std::vector<unsigned char>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

  const std::vector<unsigned char>& bytes() const noexcept { return bytes_; }
  std::vector<unsigned char> release() noexcept { return std::move(bytes_); }

 private:
  template <class T>
  void fixed(T value);

  std::vector<unsigned char> bytes_;
};

#endif  // NORVEX_CDR_OB_CDR_BUILDER_H
