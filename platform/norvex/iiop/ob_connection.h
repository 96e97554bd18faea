// OBConnection: one TCP connection to an IIOP endpoint, used by one request at
// a time. Every read and write waits at most until a deadline; the socket is
// non-blocking underneath and never raises SIGPIPE.
#ifndef NORVEX_IIOP_OB_CONNECTION_H
#define NORVEX_IIOP_OB_CONNECTION_H

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "norvex/base/corba_types.h"

// A point in time to give up at, or none.
class OBDeadline {
 public:
  // `ms` from now; 0 means no deadline.
  static OBDeadline after(CORBA_ULong ms);
  // What poll() should wait: -1 for ever, else the milliseconds left (0 when passed).
  int pollTimeoutMs() const;

 private:
  bool none_ = true;
  std::chrono::steady_clock::time_point at_;
};

class OBConnection {
 public:
  enum class Io { ok, closed, timeout, failed };

  // Connects within `timeoutMs` (0: no limit beyond the system's).
  // CORBA_TRANSIENT (COMPLETED_NO) when no address accepts.
  static std::unique_ptr<OBConnection> open(const std::string& host, CORBA_UShort port,
                                            CORBA_ULong timeoutMs);
  ~OBConnection();
  OBConnection(const OBConnection&) = delete;
  OBConnection& operator=(const OBConnection&) = delete;

  // Writes all bytes; `written` tells how many left before a failure.
  Io write(const unsigned char* data, size_t length, const OBDeadline& deadline, size_t& written);
  // Reads exactly `length` bytes.
  Io read(unsigned char* data, size_t length, const OBDeadline& deadline);
  // True when the peer closed the connection, or sent something, while no
  // request was outstanding: the connection must not carry another request.
  bool closedWhileIdle() const;

 private:
  explicit OBConnection(int fd) : fd_(fd) {}
  int fd_;
};

#endif  // NORVEX_IIOP_OB_CONNECTION_H
