#include "norvex/iiop/ob_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "norvex/except/system_exceptions.h"
#include "norvex/iiop/ob_resolver.h"
#include "norvex/iiop/ob_tcp_acked.h"

namespace {

// Waits for `events` on `fd`; false on timeout.
bool WaitFor(int fd, short events, const OBDeadline& deadline) {
  pollfd p{};
  p.fd = fd;
  p.events = events;
  for (;;) {
    const int ready = poll(&p, 1, deadline.pollTimeoutMs());
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // let the next call report the error
  }
}

// A connected, non-blocking socket, or -1.
int ConnectOne(const addrinfo* address, const OBDeadline& deadline) {
  const int fd =
      socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
  if (fd < 0) return -1;
  if (connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
    if (errno != EINPROGRESS || !WaitFor(fd, POLLOUT, deadline)) {
      close(fd);
      return -1;
    }
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      close(fd);
      return -1;
    }
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  // From here on receives block (under a timeout) and sends say MSG_DONTWAIT.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::unique_ptr<OBConnection> OBConnection::open(const std::string& host, CORBA_UShort port,
                                                 const OBDeadline& deadline) {
  const OBAddressList addresses = OBResolve(host, port, deadline);
  for (const addrinfo* a = addresses.first(); a != nullptr; a = a->ai_next) {
    if (deadline.passed()) break;
    const int fd = ConnectOne(a, deadline);
    if (fd < 0) continue;
    std::unique_ptr<OBConnection> connection(new OBConnection(fd));
    // What the kernel counts as acknowledged before any data (the handshake
    // counts on some kernels): the base of acknowledgedSince().
    connection->ackedAtStartKnown_ = OBTcpBytesAcked(fd, connection->ackedAtStart_);
    return connection;
  }
  throw CORBA_TRANSIENT("cannot connect to the server", 0, CORBA_COMPLETED_NO);
}

OBConnection::~OBConnection() { close(fd_); }

OBConnection::Io OBConnection::write(const unsigned char* data, size_t length, const OBDeadline& deadline,
                                     size_t& written) {
  written = 0;
  while (written < length) {
    // Checked before every send, not only when the socket is full: a peer
    // that reads just fast enough must not stretch the call past its time.
    if (deadline.passed()) return Io::timeout;
    const ssize_t n = send(fd_, data + written, length - written, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      written += static_cast<size_t>(n);
      bytesWritten_ += static_cast<unsigned long long>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd_, POLLOUT, deadline)) return Io::timeout;
      continue;
    }
    return (n < 0 && (errno == EPIPE || errno == ECONNRESET)) ? Io::closed : Io::failed;
  }
  return Io::ok;
}

OBConnection::Io OBConnection::read(unsigned char* data, size_t length, const OBDeadline& deadline) {
  size_t got = 0;
  return readSome(data, length, length, deadline, got);
}

OBConnection::Io OBConnection::readSome(unsigned char* data, size_t least, size_t most,
                                        const OBDeadline& deadline, size_t& got) {
  size_t& done = got;
  done = 0;
  while (done < least) {
    // Checked before every receive, not only when nothing is waiting: a peer
    // that keeps sending (endless empty fragments, a byte at a time) must not
    // hold the caller past the call's time.
    if (!armReceiveTimeout(deadline)) return Io::timeout;
    const ssize_t n = recv(fd_, data + done, most - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return Io::closed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) continue;  // the timeout: the deadline decides
    // A reset after the peer's end of file shows as EPIPE.
    return (errno == ECONNRESET || errno == EPIPE) ? Io::reset : Io::failed;
  }
  return Io::ok;
}

bool OBConnection::armReceiveTimeout(const OBDeadline& deadline) {
  long long wanted = 0;
  if (!deadline.none()) {
    // One reading of the clock: what is left also tells whether the deadline passed.
    const long long left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline.left()).count();
    if (left <= 0) return false;
    // The timeout in force may stay while it ends before the deadline and not
    // much earlier; a wait that ends early is simply made again.
    if (receiveTimeoutUs_ > 0 && receiveTimeoutUs_ <= left && receiveTimeoutUs_ >= left / 2) return true;
    // Some room below the time left, so the next calls can keep it.
    wanted = left > 2000 ? left - left / 8 : left;
  } else if (receiveTimeoutUs_ == 0) {
    return true;
  }
  timeval timeout{};
  timeout.tv_sec = static_cast<time_t>(wanted / 1000000);
  timeout.tv_usec = static_cast<suseconds_t>(wanted % 1000000);
  if (setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0) {
    receiveTimeoutUs_ = -1;
    return false;
  }
  receiveTimeoutUs_ = wanted;
  return true;
}

bool OBConnection::acknowledgedSince(unsigned long long bytesBefore) const {
  uint64_t acked = 0;
  if (!ackedAtStartKnown_ || !OBTcpBytesAcked(fd_, acked)) return true;  // unknown: assume it arrived
  return acked - ackedAtStart_ > bytesBefore;
}

bool OBConnection::closedWhileIdle() const {
  pollfd p{};
  p.fd = fd_;
  p.events = POLLIN;
  return poll(&p, 1, 0) != 0;  // readable, hung up, failed: all unusable when idle
}
