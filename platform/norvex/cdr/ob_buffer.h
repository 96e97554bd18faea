// OBBuffer: the storage of one GIOP message, request or reply.
//
// The raw storage is `length + 7` bytes and the data start is its address
// rounded up to a multiple of 8, so CDR alignment counted from the data start
// is alignment in memory. A stub sizes the buffer for its request; the channel
// then grows or shrinks the same buffer to hold the reply, keeping the data
// start 8-aligned. New bytes are zero, so padding never carries old memory;
// only a reader that overwrites them all skips that.
//
// Large storage is not handed back to the allocator when a buffer lets go of
// it: each thread keeps its largest recent block (256 KiB to 64 MiB) for the
// next buffer that grows, so a stream of large replies read whole does not map
// and fault in fresh memory on every call. Text answers, the large replies of
// the report server, do not pass through a buffer (their octets are received
// into the answer's own storage), so a thread holds such a block only after a
// large reply of another form (a list of records, a chunk of binary data).
#ifndef NORVEX_CDR_OB_BUFFER_H
#define NORVEX_CDR_OB_BUFFER_H

#include <cstddef>
#include <memory>

#include "norvex/base/corba_types.h"

class OBBuffer {
 public:
  OBBuffer() noexcept;
  explicit OBBuffer(CORBA_ULong length);
  OBBuffer(OBBuffer&& other) noexcept;
  OBBuffer& operator=(OBBuffer&& other) noexcept;
  OBBuffer(const OBBuffer&) = delete;
  OBBuffer& operator=(const OBBuffer&) = delete;
  ~OBBuffer();

  unsigned char* raw() const noexcept { return raw_.get(); }
  unsigned char* data() const noexcept { return data_; }
  CORBA_ULong length() const noexcept { return length_; }

  // Changes the length, keeping the first min(old, new) bytes; added bytes are zero.
  void resize(CORBA_ULong newLength);
  // As resize(), but the added bytes are left unset: for a reader that fills
  // every one of them next (a reply read off the connection).
  void resizeForOverwrite(CORBA_ULong newLength);
  // Frees the storage now; the buffer becomes empty.
  void free() noexcept;

 private:
  void setLength(CORBA_ULong newLength, bool zeroAdded);
  // Gives the storage to the thread's spare (or frees it); the buffer becomes empty.
  void releaseStorage() noexcept;

  std::unique_ptr<unsigned char[]> raw_;
  unsigned char* data_;
  CORBA_ULong length_;
  size_t capacity_;  // bytes usable from data_
};

#endif  // NORVEX_CDR_OB_BUFFER_H
