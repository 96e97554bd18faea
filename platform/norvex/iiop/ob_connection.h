// OBConnection: one TCP connection to an IIOP endpoint, used by one request at
// a time. Resolving, connecting, every read and every write end at a
// deadline, also while bytes keep arriving; the socket is non-blocking
// underneath and never raises SIGPIPE.
#ifndef NORVEX_IIOP_OB_CONNECTION_H
#define NORVEX_IIOP_OB_CONNECTION_H

#include <cstddef>
#include <memory>
#include <string>

#include "norvex/base/corba_types.h"
#include "norvex/iiop/ob_deadline.h"

class OBConnection {
 public:
  enum class Io { ok, closed, timeout, failed };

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
  // True when the peer closed the connection, or sent something, while no
  // request was outstanding: the connection must not carry another request.
  bool closedWhileIdle() const;

 private:
  explicit OBConnection(int fd) : fd_(fd) {}
  int fd_;
};

#endif  // NORVEX_IIOP_OB_CONNECTION_H
