/*
 * Builds once the GIOP request bytes for ping("a", "", "b") addressed to the IIOP profile in an
 * IOR, connects one TCP socket, and times nothing itself. roundTrip sends those bytes and reads
 * one reply message. It first reads the fixed header, then the body size that header gives. The
 * constructor must succeed before roundTrip is used.
 */
#include "plain_tcp_call.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "OVVSKServer/OVVSKServer.h"
#include "norvex/giop/ob_giop_message.h"
#include "norvex/iiop/ob_ior.h"

namespace {

ASFTypes_UTF8String Text(const char* text) {
  ASFTypes_UTF8String seq;
  seq.length(static_cast<CORBA_ULong>(std::strlen(text)));
  // Text("") yields an empty sequence, and the copy is skipped then.
  if (seq.length() != 0) std::memcpy(&seq[0], text, seq.length());
  return seq;
}

int Connect(const std::string& host, CORBA_UShort port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  // Each resolved address is tried in turn until one connects; the loop stops at the first socket
  // that succeeds.
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd >= 0) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  }
  return fd;
}

}  // namespace

PlainTcpCall::PlainTcpCall(const std::string& ior) : reply_(4096) {
  OBIiopProfile profile;
  if (!OBIor::fromString(ior.c_str()).iiopProfile(profile)) throw std::runtime_error("no IIOP profile");
  // The message the project's stub writes for ping("a", "", "b"), as its
  // channel would for this profile (GIOP 1.2 from IIOP 1.2 on, else 1.0).
  const CORBA_Octet minor = profile.minor >= 2 ? 2 : 0;
  const char* operation = "ping";
  const ASFTypes_UTF8String in1 = Text("a"), in2 = Text(""), in3 = Text("b");
  // The header's size is computed first, so the arguments can be counted and written after it. The
  // header itself is written last, once the total size is known.
  const CORBA_ULong header = OBGiopRequestHeaderSize(minor, profile.objectKey.size(), operation);
  CORBA_ULong size = header;
  OBMarshalCount(in1, size);
  OBMarshalCount(in2, size);
  OBMarshalCount(in3, size);
  OBBuffer buffer(size);
  OBWritePos pos(buffer, header);
  OBMarshal(in1, pos);
  OBMarshal(in2, pos);
  OBMarshal(in3, pos);
  // The header is written over the space reserved at offset 0.
  OBWriteGiopRequestHeader(buffer, size, minor, 1, true, profile.objectKey, operation);
  request_.assign(buffer.data(), buffer.data() + size);

  fd_ = Connect(profile.host, profile.port);
  if (fd_ < 0) throw std::runtime_error("cannot connect to " + profile.host);
}

PlainTcpCall::~PlainTcpCall() {
  if (fd_ >= 0) close(fd_);
}

bool PlainTcpCall::roundTrip() {
  if (send(fd_, request_.data(), request_.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request_.size())) {
    return false;
  }
  size_t got = 0;
  size_t total = kOBGiopHeaderSize;
  while (got < total) {
    const ssize_t n = recv(fd_, reply_.data() + got, reply_.size() - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
    // Runs once: after it, total includes the body. With a body of 20 bytes, total becomes
    // kOBGiopHeaderSize + 20.
    if (total == kOBGiopHeaderSize && got >= kOBGiopHeaderSize) {
      OBGiopMessageHeader message;
      if (!OBParseGiopHeader(reply_.data(), message)) return false;
      total += message.size;
      // Grows the 4096-byte buffer so that the whole body fits.
      if (total > reply_.size()) reply_.resize(total);
    }
  }
  // If recv delivered bytes past this message, got exceeds total and the call fails.
  return got == total;
}
