#include "norvex/iiop/ob_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "norvex/except/system_exceptions.h"

OBDeadline OBDeadline::after(CORBA_ULong ms) {
  OBDeadline deadline;
  if (ms != 0) {
    deadline.none_ = false;
    deadline.at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  }
  return deadline;
}

int OBDeadline::pollTimeoutMs() const {
  if (none_) return -1;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(at_ - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  // Round up so a wait never ends just before the deadline and spins.
  return left.count() > 0x7ffffffe ? 0x7fffffff : static_cast<int>(left.count()) + 1;
}

namespace {

class AddressList {
 public:
  AddressList(const std::string& host, CORBA_UShort port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list_) != 0) list_ = nullptr;
  }
  ~AddressList() {
    if (list_ != nullptr) freeaddrinfo(list_);
  }
  AddressList(const AddressList&) = delete;
  AddressList& operator=(const AddressList&) = delete;
  const addrinfo* first() const { return list_; }

 private:
  addrinfo* list_ = nullptr;
};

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
  return fd;
}

}  // namespace

std::unique_ptr<OBConnection> OBConnection::open(const std::string& host, CORBA_UShort port,
                                                 CORBA_ULong timeoutMs) {
  const OBDeadline deadline = OBDeadline::after(timeoutMs);
  const AddressList addresses(host, port);
  if (addresses.first() == nullptr) {
    throw CORBA_TRANSIENT("cannot resolve the server's host", 0, CORBA_COMPLETED_NO);
  }
  for (const addrinfo* a = addresses.first(); a != nullptr; a = a->ai_next) {
    const int fd = ConnectOne(a, deadline);
    if (fd >= 0) return std::unique_ptr<OBConnection>(new OBConnection(fd));
    if (deadline.pollTimeoutMs() == 0) break;
  }
  throw CORBA_TRANSIENT("cannot connect to the server", 0, CORBA_COMPLETED_NO);
}

OBConnection::~OBConnection() { close(fd_); }

OBConnection::Io OBConnection::write(const unsigned char* data, size_t length, const OBDeadline& deadline,
                                     size_t& written) {
  written = 0;
  while (written < length) {
    const ssize_t n = send(fd_, data + written, length - written, MSG_NOSIGNAL);
    if (n > 0) {
      written += static_cast<size_t>(n);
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
  size_t done = 0;
  while (done < length) {
    const ssize_t n = recv(fd_, data + done, length - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return Io::closed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitFor(fd_, POLLIN, deadline)) return Io::timeout;
      continue;
    }
    return errno == ECONNRESET ? Io::closed : Io::failed;
  }
  return Io::ok;
}

bool OBConnection::closedWhileIdle() const {
  pollfd p{};
  p.fd = fd_;
  p.events = POLLIN;
  return poll(&p, 1, 0) != 0;  // readable, hung up, failed: all unusable when idle
}
