// OBConnection: one TCP connection to an IIOP endpoint, used by one request at
// a time. Resolving, connecting, every read and every write end at a
// deadline, also while bytes keep arriving, and never raise SIGPIPE.
//
// Connecting and sending do not block (a wait for room is a poll bounded by
// the deadline). Receiving blocks in the receive itself, with the socket's
// receive timeout set no later than the deadline: a reply that is on its way
// costs one system call, not a failed receive, a poll and another receive.
// The timeout is set again only when the time left has moved well away from
// the one in force, so calls of one timeout setting rarely pay for it.
//
// An idle connection is not polled before it carries a request (that would
// cost a system call on every call): a connection the server closed while it
// lay idle shows as a failed send or an end of file or reset before the reply,
// and `acknowledgedSince` then tells whether any byte of the request can have
// reached the server. Oneway requests, which get no reply, still check.
#ifndef NORVEX_IIOP_OB_CONNECTION_H
#define NORVEX_IIOP_OB_CONNECTION_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "norvex/base/corba_types.h"
#include "norvex/iiop/ob_deadline.h"

class OBConnection {
 public:
  // closed: end of file, or (writing) a reset; reset: a reset while reading.
  enum class Io { ok, closed, reset, timeout, failed };

  // Resolves the host and connects before `deadline` (none: no limit beyond
  // the system's). CORBA_TRANSIENT (COMPLETED_NO) when the name does not
  // resolve in time or no address accepts.
  static std::unique_ptr<OBConnection> open(const std::string& host, CORBA_UShort port,
                                            const OBDeadline& deadline);
  ~OBConnection();
  OBConnection(const OBConnection&) = delete;
  OBConnection& operator=(const OBConnection&) = delete;

  // Writes all bytes; `written` tells how many left before a failure.
  Io write(const unsigned char* data, size_t length, const OBDeadline& deadline, size_t& written);
  // Reads exactly `length` bytes; `timeout` once the deadline has passed,
  // however much data is still arriving.
  Io read(unsigned char* data, size_t length, const OBDeadline& deadline);
  // Reads at least `least` and at most `most` bytes, as many as one receive
  // gives once `least` are in; `got` tells how many arrived (also on failure).
  Io readSome(unsigned char* data, size_t least, size_t most, const OBDeadline& deadline, size_t& got);
  // Bytes written on this connection so far, all requests together.
  unsigned long long bytesWritten() const noexcept { return bytesWritten_; }
  // Whether the peer's TCP acknowledged any byte written after the first
  // `bytesBefore`; also true when the kernel cannot tell. A peer that closed
  // its end before those bytes came answers them with a reset, never with an
  // acknowledgement, and acknowledgements are cumulative: false means no byte
  // of them was taken in by the peer's TCP, so none reached its application.
  bool acknowledgedSince(unsigned long long bytesBefore) const;
  // True when the peer closed the connection, or sent something, while no
  // request was outstanding (one zero-timeout poll). Only for a request that
  // gets no reply, which could not reveal a closed connection afterwards.
  bool closedWhileIdle() const;

 private:
  explicit OBConnection(int fd) : fd_(fd) {}
  // Sets the receive timeout for a wait that must end by `deadline`; false
  // once the deadline has passed (or the timeout cannot be set).
  bool armReceiveTimeout(const OBDeadline& deadline);

  int fd_;
  // The receive timeout in force: -1 not set, 0 none (wait for ever).
  long long receiveTimeoutUs_ = -1;
  unsigned long long bytesWritten_ = 0;
  uint64_t ackedAtStart_ = 0;
  bool ackedAtStartKnown_ = false;
};

#endif  // NORVEX_IIOP_OB_CONNECTION_H
