// libFuzzer target: GIOP framing from a server, through a real TCP connection
// on 127.0.0.1. Each input is the byte stream a server sends after reading one
// request: message headers, reply headers, fragments, whatever they hold. The
// four octets "RQID" anywhere in it are replaced by the request's own id (in
// the input's first message's byte order), so inputs can get past the id
// checks. The call goes through the channel as a stub's would (connection
// pool, send, receive, fragment reassembly, reply header); a reply body is
// then read as a result and a text, a forward body as an IOR (never followed:
// the target connects to nothing but its own server). Any CORBA exception is
// a correct outcome; a crash, a hang, a leak or a sanitizer report is not.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "norvex/norvex.h"

namespace {

constexpr int kWaitMs = 2000;

// The listening socket of the target's own server, made once.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(fd_, 8) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::abort();
    }
    port_ = ntohs(address.sin_port);
  }
  int fd() const { return fd_; }
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

bool Wait(int fd, short events) {
  pollfd p{fd, events, 0};
  return poll(&p, 1, kWaitMs) > 0;
}

bool ReadExact(int fd, uint8_t* at, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (!Wait(fd, POLLIN)) return false;
    const ssize_t got = recv(fd, at + done, n - done, 0);
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// Accepts one connection, reads one request, sends `stream` with the request
// id put in, and closes.
void Serve(int listenFd, std::vector<uint8_t> stream) {
  if (!Wait(listenFd, POLLIN)) return;
  const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  uint8_t header[12];
  std::vector<uint8_t> body;
  if (ReadExact(fd, header, sizeof(header))) {
    const bool little = (header[6] & 1) != 0;
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= uint32_t(header[8 + (little ? i : 3 - i)]) << (8 * i);
    body.resize(size);
    if (size >= 4 && ReadExact(fd, body.data(), size)) {
      // A 1.2 request starts with its id; the reply's byte order is the first
      // message's (when there is one).
      const bool replyLittle = stream.size() > 6 ? (stream[6] & 1) != 0 : true;
      uint32_t id = 0;
      for (int i = 0; i < 4; ++i) id |= uint32_t(body[little ? i : 3 - i]) << (8 * i);
      uint8_t idBytes[4];
      for (int i = 0; i < 4; ++i) idBytes[replyLittle ? i : 3 - i] = uint8_t(id >> (8 * i));
      for (size_t at = 0; at + 4 <= stream.size(); ++at) {
        if (std::memcmp(stream.data() + at, "RQID", 4) == 0) std::memcpy(stream.data() + at, idBytes, 4);
      }
      size_t sent = 0;
      while (sent < stream.size() && Wait(fd, POLLOUT)) {
        const ssize_t n = send(fd, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
    }
  }
  close(fd);
}

// The server's thread, started once (a thread per input would cost more
// than the input): it serves one input's stream when given one.
class ServerThread {
 public:
  explicit ServerThread(int listenFd) : listenFd_(listenFd), thread_([this] { run(); }) { thread_.detach(); }

  void start(std::vector<uint8_t> stream) {
    std::lock_guard<std::mutex> lock(mutex_);
    stream_ = std::move(stream);
    pending_ = true;
    changed_.notify_all();
  }
  void awaitServed() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
  }

 private:
  void run() {
    for (;;) {
      std::vector<uint8_t> stream;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return pending_; });
        stream = std::move(stream_);
      }
      Serve(listenFd_, std::move(stream));
      std::lock_guard<std::mutex> lock(mutex_);
      pending_ = false;
      changed_.notify_all();
    }
  }

  const int listenFd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint8_t> stream_;
  bool pending_ = false;
  std::thread thread_;
};

void ReadReply(const OBBuffer& buffer, const OBReplyInfo& reply, const OBOctetAnswer& answer) {
  OBReadPos in(buffer, reply.offset);
  if (reply.forward) {
    OBIor ior;
    ior.unmarshal(in, reply.swap);
    OBIiopProfile profile;
    ior.iiopProfile(profile);
    return;
  }
  CORBA_ULong result = 0;
  OBUnmarshal(result, in, reply.swap);
  CORBA_ULong length = 0;
  if (answer.received) {
    OBUnmarshal(length, in, reply.swap);  // the octets themselves were received apart
    if (length != answer.length) OBThrowMarshal("answer length differs");
    return;
  }
  OBFixSeq<CORBA_Octet> text;
  OBUnmarshal(text, in, reply.swap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Listener listener;
  static ServerThread* const server = new ServerThread(listener.fd());  // lives as long as the process
  static const bool configured = [] {
    OBOrbSettings settings = CORBA_ORB::settings();
    settings.connectTimeoutMs = kWaitMs;
    settings.callTimeoutMs = kWaitMs;
    settings.maxMessageSize = 1u << 20;
    CORBA_ORB::settings(settings);
    return true;
  }();
  (void)configured;

  OBIiopProfile profile;
  profile.host = "127.0.0.1";
  profile.port = listener.port();
  profile.objectKey = {'K'};
  const std::shared_ptr<OBChannel> channel = OBMakeChannel(OBIor::fromIiop("IDL:Fuzz/Target:1.0", profile));

  server->start(std::vector<uint8_t>(data, data + size));
  try {
    const char* operation = "ping";
    const CORBA_ULong header = channel->headerSize(operation);
    CORBA_ULong length = header;
    const OBFixSeq<CORBA_Octet> argument;
    OBMarshalCount(argument, length);
    OBBuffer buffer(length);
    OBWritePos out(buffer, header);
    OBMarshal(argument, out);
    // No resend: a CloseConnection must not make the channel connect again.
    // The answer may be received apart, as the generated stubs allow.
    OBOctetAnswer answer;
    answer.leadingULongs = 1;
    const OBReplyInfo reply = channel->invoke(operation, buffer, 0, false, &answer);
    ReadReply(buffer, reply, answer);
  } catch (const CORBA_Exception&) {
  }
  OBEndForwardChain();
  server->awaitServed();
  CORBA_ORB::closeIdleConnections();
  return 0;
}
