/*
 * Implements the scripted GIOP peer: a small CDR writer and reader, IOR building, and a Session
 * that owns the accepted sockets and carries out the steps. The constructor binds a loopback
 * listener on a kernel-chosen port and makes a wake pipe. run() starts a thread that calls each
 * Step on the one Session in order; the first std::exception ends the script, and its text becomes
 * the failure that finish() returns after joining. Every blocking wait polls the wake pipe too, so
 * the destructor can stop a waiting step before joining. The requests read and the connection
 * count are guarded by the peer's mutex, so the test thread can read them while a script runs.
 */
#include "support/giop_script_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace giop_test {

namespace {

// Stores 1 in a uint16_t and reads its first byte: 1 on a little-endian host, 0 on a big-endian
// one.
bool HostIsLittleEndian() {
  const uint16_t probe = 1;
  uint8_t first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

// Any step error uses this type; play() catches it as a std::exception and records its what().
struct StepFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads CDR in a given byte order, alignment from the message start.
class CdrReader {
 public:
  // Holds a reference, so the reader must not outlive the vector. `at` is an offset from the
  // message start, so alignment counts from byte 0 of the GIOP header.
  CdrReader(const std::vector<uint8_t>& bytes, size_t at, bool littleEndian)
      : bytes_(bytes), at_(at), littleEndian_(littleEndian) {}
  // Rounds up to a multiple of n: at 13 with n 4 becomes 16, and an offset already aligned stays
  // put.
  void align(size_t n) { at_ = (at_ + n - 1) / n * n; }
  uint8_t octet() {
    need(1);
    return bytes_[at_++];
  }
  uint16_t ushort() { return static_cast<uint16_t>(number(2)); }
  uint32_t ulong() { return static_cast<uint32_t>(number(4)); }
  // Reads the length, checks that many bytes remain, then copies them and moves past them.
  std::vector<uint8_t> octetSeq() {
    const uint32_t n = ulong();
    need(n);
    std::vector<uint8_t> out(bytes_.begin() + static_cast<long>(at_),
                             bytes_.begin() + static_cast<long>(at_ + n));
    at_ += n;
    return out;
  }
  // A CDR string counts its NUL in the length: length 4 with "abc\0" gives "abc". An empty
  // sequence, or one not ending in NUL, is rejected.
  std::string string() {
    std::vector<uint8_t> raw = octetSeq();
    if (raw.empty() || raw.back() != 0) throw StepFailure("request string without NUL");
    return std::string(raw.begin(), raw.end() - 1);
  }
  size_t at() const { return at_; }

 private:
  // Every read checks here first, so a short message throws StepFailure instead of reading past
  // the end.
  void need(size_t n) {
    if (at_ + n > bytes_.size()) throw StepFailure("request shorter than its header");
  }
  // Aligns, checks, then assembles n bytes in the stream's order. The bytes 01 00 00 00 give 1 in
  // little-endian order and 16777216 in big-endian order.
  uint64_t number(size_t n) {
    align(n);
    need(n);
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint64_t b = bytes_[at_ + i];
      v |= littleEndian_ ? b << (8 * i) : b << (8 * (n - 1 - i));
    }
    at_ += n;
    return v;
  }
  const std::vector<uint8_t>& bytes_;
  size_t at_;
  bool littleEndian_;
};

// Builds the 12-byte GIOP header: magic, version 1.minor, flags (bit 0 little-endian, bit 1 more
// fragments), message type, then the body size in the header's own byte order.
std::vector<uint8_t> Header(uint8_t minor, bool littleEndian, bool more, uint8_t type, uint32_t size) {
  CdrWriter w(littleEndian);
  w.raw({'G', 'I', 'O', 'P', 1, minor, static_cast<uint8_t>((littleEndian ? 1 : 0) | (more ? 2 : 0)), type});
  w.ulong(size);
  return w.bytes();
}

}  // namespace

// Pads with zeros until the size is a multiple of n. Alignment counts from the writer's first
// byte, so a writer begun at the message start aligns as the reader does.
CdrWriter& CdrWriter::align(size_t n) {
  while (bytes_.size() % n != 0) bytes_.push_back(0);
  return *this;
}

// Copies the host bytes and reverses them when the stream order differs from the host's. On a
// little-endian host, a big-endian ulong 1 is written as 00 00 00 01.
CdrWriter& CdrWriter::number(const void* value, size_t n) {
  align(n);
  uint8_t b[8];
  std::memcpy(b, value, n);
  if (littleEndian_ != HostIsLittleEndian()) {
    for (size_t i = 0; i < n / 2; ++i) std::swap(b[i], b[n - 1 - i]);
  }
  bytes_.insert(bytes_.end(), b, b + n);
  return *this;
}

// An octet needs no alignment.
CdrWriter& CdrWriter::octet(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}
CdrWriter& CdrWriter::ushort(uint16_t v) { return number(&v, 2); }
CdrWriter& CdrWriter::ulong(uint32_t v) { return number(&v, 4); }
CdrWriter& CdrWriter::ulonglong(uint64_t v) { return number(&v, 8); }
CdrWriter& CdrWriter::float32(float v) { return number(&v, 4); }
CdrWriter& CdrWriter::float64(double v) { return number(&v, 8); }

// The length counts the NUL: "abc" writes 4, then a, b, c and 0.
CdrWriter& CdrWriter::string(const std::string& text) {
  ulong(static_cast<uint32_t>(text.size() + 1));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  bytes_.push_back(0);
  return *this;
}

CdrWriter& CdrWriter::octetSeq(const std::vector<uint8_t>& bytes) {
  ulong(static_cast<uint32_t>(bytes.size()));
  return raw(bytes);
}

CdrWriter& CdrWriter::raw(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

// The inner writer's alignment counted from its own first byte, which is the rule inside an
// encapsulation.
CdrWriter& CdrWriter::encapsulation(const CdrWriter& inner) { return octetSeq(inner.bytes()); }

// The byte-order octet comes first, so the inner alignment counts it.
CdrWriter CdrWriter::encapsulationStart(bool littleEndian) {
  CdrWriter w(littleEndian);
  w.octet(littleEndian ? 1 : 0);
  return w;
}

void WriteIor(CdrWriter& w, const std::string& typeId, const std::vector<ProfileSpec>& profiles,
              const std::vector<std::pair<uint32_t, std::vector<uint8_t> > >& otherProfiles) {
  w.string(typeId);
  w.ulong(static_cast<uint32_t>(profiles.size() + otherProfiles.size()));
  for (const auto& other : otherProfiles) {  // foreign profiles first: they must be skipped
    w.ulong(other.first);
    w.octetSeq(other.second);
  }
  for (const ProfileSpec& p : profiles) {
    CdrWriter body = CdrWriter::encapsulationStart(p.littleEndian);
    body.octet(1).octet(p.iiopMinor).string(p.host).ushort(p.port).octetSeq(p.key);
    if (p.iiopMinor >= 1) {
      body.ulong(static_cast<uint32_t>(p.components.size()));
      for (const auto& c : p.components) body.ulong(c.first).octetSeq(c.second);
    }
    // Tag 0 precedes each IIOP profile body.
    w.ulong(0);  // TAG_INTERNET_IOP
    w.encapsulation(body);
  }
}

// Hex-encodes each byte of the encapsulated IOR as two lowercase digits, high nibble first, so
// byte 0x1f becomes "1f".
std::string IorString(const std::string& typeId, const std::vector<ProfileSpec>& profiles,
                      const std::vector<std::pair<uint32_t, std::vector<uint8_t> > >& otherProfiles,
                      bool littleEndian) {
  CdrWriter w = CdrWriter::encapsulationStart(littleEndian);
  WriteIor(w, typeId, profiles, otherProfiles);
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "IOR:";
  for (uint8_t b : w.bytes()) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Both messages are little-endian headers with size 0 and no body; they differ only in the type
// byte, 5 or 6.
std::vector<uint8_t> CloseConnectionMessage(uint8_t minor) { return Header(minor, true, false, 5, 0); }
std::vector<uint8_t> MessageErrorMessage(uint8_t minor) { return Header(minor, true, false, 6, 0); }

// What the steps share: the connections and the requests read.
class GiopScriptPeer::Session {
 public:
  // The mutex belongs to the peer and is shared with the test thread through requests() and
  // connections().
  Session(int listenFd, int wakeFd, std::mutex& mutex)
      : listenFd_(listenFd), wakeFd_(wakeFd), mutex_(mutex) {}
  // Closes only the connections still open; the peer closes the listener and the pipe itself.
  ~Session() {
    for (int fd : fds_) close(fd);
  }

  // Waits, bounded and stoppable, for a connection and makes it current, so later steps act on the
  // newest connection.
  void accept() {
    wait(listenFd_, POLLIN);
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) throw StepFailure("accept failed");
    fds_.push_back(fd);
    current_ = fd;
    std::lock_guard<std::mutex> lock(mutex_);
    ++connections_;
  }

  // Reads the 12-byte header, then `size` more bytes. For minor 0 it reads service contexts, id,
  // response flag, key, operation and principal. Otherwise it reads the id, a flags octet whose
  // low two bits mean a response is expected, three reserved octets, a target address that must be
  // KeyAddr (0), the key, the operation and the contexts.
  Request readRequest() {
    std::vector<uint8_t> message(12);
    if (!readExact(message.data(), 12)) throw StepFailure("connection closed instead of a request");
    if (std::memcmp(message.data(), "GIOP", 4) != 0) throw StepFailure("request is not GIOP");
    Request r;
    r.minor = message[5];
    r.littleEndian = (message[6] & 1) != 0;
    r.type = message[7];
    // The size is read in the byte order announced by the flags octet.
    const uint32_t size = CdrReader(message, 8, r.littleEndian).ulong();
    message.resize(12 + size);
    // Size 0 means a header-only message, so there is nothing more to read.
    if (size != 0 && !readExact(message.data() + 12, size)) throw StepFailure("request cut short");
    CdrReader in(message, 12, r.littleEndian);
    if (r.minor == 0) {
      const uint32_t contexts = in.ulong();
      for (uint32_t i = 0; i < contexts; ++i) {
        in.ulong();
        in.octetSeq();
      }
      r.requestId = in.ulong();
      r.responseExpected = in.octet() != 0;
      r.objectKey = in.octetSeq();
      r.operation = in.string();
      in.octetSeq();  // principal
    } else {
      r.requestId = in.ulong();
      r.responseExpected = (in.octet() & 3) != 0;
      in.octet();
      in.octet();
      in.octet();
      if (in.ushort() != 0) throw StepFailure("target address is not KeyAddr");
      r.objectKey = in.octetSeq();
      r.operation = in.string();
      const uint32_t contexts = in.ulong();
      for (uint32_t i = 0; i < contexts; ++i) {
        in.ulong();
        in.octetSeq();
      }
      // The arguments start 8-aligned, but the padding is skipped only when bytes follow the
      // request header.
      if (in.at() < message.size()) in.align(8);
    }
    // Clamped, so body() is empty rather than starting past the end.
    r.bodyOffset = in.at() < message.size() ? in.at() : message.size();
    r.message = std::move(message);
    // Locked because the test thread may call requests() meanwhile. last_ is touched only by the
    // script thread.
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(r);
    last_ = r;
    return r;
  }

  // Answers last_ by building the whole reply first, then sending it as one message or splitting
  // it into Fragment messages.
  void reply(uint32_t status, const BodyWriter& body, const ReplyOptions& options) {
    const bool le = !options.bigEndian;
    // With useOtherRequestId, request 7 is answered as 1007.
    const uint32_t requestId = options.useOtherRequestId ? last_.requestId + 1000 : last_.requestId;
    CdrWriter w(le);
    // The header carries size 0 until PatchSize writes the real size once the body is in.
    w.raw(Header(last_.minor, le, false, 1, 0));
    if (last_.minor == 0) {
      // The GIOP 1.0 reply header is empty service contexts, id and status, with no padding before
      // the body.
      w.ulong(0).ulong(requestId).ulong(status);
      if (body) body(w);
    } else {
      w.ulong(requestId).ulong(status).ulong(0);
      const size_t beforePadding = w.size();
      w.align(8);
      const size_t bodyStart = w.size();
      if (body) body(w);
      // With no body, the alignment padding is dropped, so the message ends at the reply header.
      if (w.size() == bodyStart) w = Truncated(w, beforePadding);
    }
    std::vector<uint8_t> message = w.bytes();
    // A GIOP 1.0 reply always goes whole, whatever the options say.
    if (options.firstFragment == 0 || last_.minor == 0) {
      PatchSize(message, le, message.size() - 12);
      // Sets the more-fragments flag, then appends a Fragment holding only the request id (size
      // 4).
      if (options.emptyLastFragment && last_.minor != 0) {
        message[6] = static_cast<uint8_t>(message[6] | 2);
        CdrWriter f(le);
        f.raw(Header(last_.minor, le, false, 7, 4));
        f.ulong(requestId);
        message.insert(message.end(), f.bytes().begin(), f.bytes().end());
      }
      send(message);
      return;
    }
    // The first message, then Fragment messages with the rest, all in one
    // send, so a client that gives up early cannot make the peer's send fail.
    const size_t first = options.firstFragment < message.size() ? options.firstFragment : message.size();
    std::vector<uint8_t> stream(message.begin(), message.begin() + static_cast<long>(first));
    stream[6] = static_cast<uint8_t>(stream[6] | (first < message.size() ? 2 : 0));
    PatchSize(stream, le, stream.size() - 12);
    for (size_t at = first; at < message.size(); at += options.fragmentSize) {
      const size_t n = std::min(options.fragmentSize, message.size() - at);
      const bool more = at + n < message.size();
      CdrWriter f(le);
      // Each Fragment's size is 4 for the request id plus n data bytes.
      f.raw(Header(last_.minor, le, more, 7, static_cast<uint32_t>(4 + n)));
      f.ulong(requestId);
      f.raw(std::vector<uint8_t>(message.begin() + static_cast<long>(at),
                                 message.begin() + static_cast<long>(at + n)));
      stream.insert(stream.end(), f.bytes().begin(), f.bytes().end());
    }
    send(stream);
  }

  // Loops until every byte is out. MSG_NOSIGNAL makes a closed connection a step failure rather
  // than a SIGPIPE.
  void send(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(current_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) throw StepFailure("send failed");
      done += static_cast<size_t>(n);
    }
  }

  // Closes only the current connection; the next read needs another accept first. A zero linger
  // timeout makes close send a reset.
  void closeCurrent(bool reset = false) {
    for (auto it = fds_.begin(); it != fds_.end(); ++it) {
      if (*it == current_) {
        if (reset) {
          const linger abort{1, 0};  // close sends a reset, not an end of file
          setsockopt(*it, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
        }
        close(*it);
        fds_.erase(it);
        break;
      }
    }
    current_ = -1;
  }

  // Passes on end of file or reset before any byte arrives. A byte fails the step, and silence
  // fails once the step timeout runs out.
  void awaitClientClose() {
    uint8_t byte = 0;
    if (readExact(&byte, 1)) throw StepFailure("client sent data instead of closing");
  }

  // The flood uses last_'s minor and request id, but the messages are little-endian whatever the
  // request used.
  void floodEmptyFragments() {
    if (current_ < 0) throw StepFailure("no current connection");
    const bool le = true;
    // The reply header alone (request id, NO_EXCEPTION, no service contexts):
    // 24 bytes, so the data of the next fragment would start 8-aligned.
    CdrWriter first(le);
    // Size 12 covers the request id, status 0 and a context count of 0, with the more-fragments
    // flag set.
    first.raw(Header(last_.minor, le, true, 1, 12));
    first.ulong(last_.requestId).ulong(0).ulong(0);
    CdrWriter fragment(le);
    fragment.raw(Header(last_.minor, le, true, 7, 4));
    fragment.ulong(last_.requestId);
    std::vector<uint8_t> stream = first.bytes();
    // 512 copies of the 16-byte Fragment (12-byte header plus id) make 8192 bytes, so the flood
    // needs fewer send calls.
    const std::vector<uint8_t> batch = [&]() {
      std::vector<uint8_t> bytes;
      for (int i = 0; i < 512; ++i) bytes.insert(bytes.end(), fragment.bytes().begin(), fragment.bytes().end());
      return bytes;
    }();
    // The first message, then the batch over and over; `at` runs through the
    // batch cyclically, so a partial send never cuts the stream of fragments.
    size_t firstSent = 0;
    size_t at = 0;
    const auto until = std::chrono::steady_clock::now() + kStepTimeout;
    while (std::chrono::steady_clock::now() < until) {
      // A 100 ms poll lets the deadline and the wake pipe be checked even while the socket stays
      // full.
      pollfd p[2] = {{current_, POLLOUT | POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      if (poll(p, 2, 100) < 0 && errno != EINTR) throw StepFailure("poll failed");
      if (p[1].revents != 0) throw StepFailure("stopped");
      // Readable means data, end of file or an error. Data fails the step, while end of file or a
      // hard error means the client gave up, which ends the step without failure.
      if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        uint8_t byte = 0;
        const ssize_t got = recv(current_, &byte, 1, MSG_DONTWAIT);
        if (got > 0) throw StepFailure("client sent data during the flood");
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) return;  // the client gave up
      }
      if ((p[0].revents & POLLOUT) == 0) continue;
      const bool inFirst = firstSent < stream.size();
      const uint8_t* from = inFirst ? stream.data() + firstSent : batch.data() + at;
      const size_t n = inFirst ? stream.size() - firstSent : batch.size() - at;
      const ssize_t sent = ::send(current_, from, n, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        return;  // EPIPE, ECONNRESET: the client closed the connection
      }
      if (inFirst) {
        firstSent += static_cast<size_t>(sent);
      } else {
        // Wraps around the batch: with at 8000, sending 500 leaves at 308. The batch holds whole
        // fragments, so resuming at `at` keeps the stream unbroken.
        at = (at + static_cast<size_t>(sent)) % batch.size();
      }
    }
    // Reaching the deadline means the client read fragments for the whole step timeout.
    throw StepFailure("client kept reading the fragment flood");
  }

  // Copies under the lock, so the caller gets a snapshot.
  std::vector<Request> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  int connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
  }

 private:
  // Keeps the first `size` bytes in the same byte order; reply() uses it to drop trailing padding.
  static CdrWriter Truncated(const CdrWriter& w, size_t size) {
    CdrWriter cut(w.littleEndian());
    cut.raw(std::vector<uint8_t>(w.bytes().begin(), w.bytes().begin() + static_cast<long>(size)));
    return cut;
  }
  // Overwrites header bytes 8 to 11 with the size, in the message's byte order.
  static void PatchSize(std::vector<uint8_t>& message, bool le, size_t size) {
    CdrWriter s(le);
    s.ulong(static_cast<uint32_t>(size));
    std::memcpy(message.data() + 8, s.bytes().data(), 4);
  }

  // Waits for `events` on `fd`; fails on the step timeout or when stopped.
  void wait(int fd, short events) {
    // The pipe becomes readable only after the destructor writes to it, which ends any wait.
    pollfd p[2] = {{fd, events, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = poll(p, 2, static_cast<int>(kStepTimeout.count()));
    if (ready == 0) throw StepFailure("timed out waiting for the client");
    if (ready < 0) throw StepFailure("poll failed");
    // The stop is reported even when the fd is ready as well.
    if (p[1].revents != 0) throw StepFailure("stopped");
  }
  // False on EOF before the first byte or in the middle.
  bool readExact(uint8_t* at, size_t n) {
    // A reset counts as end of file. EINTR and EAGAIN retry after another bounded wait.
    if (current_ < 0) throw StepFailure("no current connection");
    size_t done = 0;
    while (done < n) {
      wait(current_, POLLIN);
      const ssize_t got = recv(current_, at + done, n - done, 0);
      if (got == 0) return false;
      if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        if (errno == ECONNRESET) return false;
        throw StepFailure("recv failed");
      }
      done += static_cast<size_t>(got);
    }
    return true;
  }

  int listenFd_;
  int wakeFd_;
  std::mutex& mutex_;
  std::vector<int> fds_;
  int current_ = -1;
  Request last_;
  std::vector<Request> requests_;
  int connections_ = 0;
};

// Binding port 0 lets the kernel pick a free port; getsockname below reads it back.
GiopScriptPeer::GiopScriptPeer() {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listenFd_, 16) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  socklen_t length = sizeof(address);
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  int wake[2];
  // The peer keeps the write end, and the session gets the read end.
  if (pipe2(wake, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  session_.reset(new Session(listenFd_, wakeRead_, mutex_));
}

// The wake byte makes a waiting step throw "stopped", so the thread ends. The join must come
// before the session the thread uses is freed.
GiopScriptPeer::~GiopScriptPeer() {
  if (wakeWrite_ >= 0) {
    const char stop = 1;
    (void)!write(wakeWrite_, &stop, 1);
  }
  if (thread_.joinable()) thread_.join();
  session_.reset();
  close(listenFd_);
  close(wakeRead_);
  close(wakeWrite_);
}

std::string GiopScriptPeer::ior(const std::string& key, uint8_t iiopMinor) const {
  ProfileSpec profile;
  profile.iiopMinor = iiopMinor;
  profile.port = port_;
  profile.key.assign(key.begin(), key.end());
  return IorString("IDL:Test/Peer:1.0", {profile});
}

// Waits for any earlier script and clears its failure. The Session persists across runs, so
// connections and requests accumulate.
void GiopScriptPeer::run(std::vector<Step> steps) {
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_.clear();
  }
  thread_ = std::thread([this, steps]() { play(steps); });
}

// An empty failure means every step ran.
void GiopScriptPeer::play(std::vector<Step> steps) {
  std::string failure;
  try {
    for (Step& step : steps) step(*session_);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  failure_ = failure;
}

// Blocks with no bound of its own; it ends because every wait in a step is bounded.
std::string GiopScriptPeer::finish() {
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

std::vector<Request> GiopScriptPeer::requests() const { return session_->requests(); }
int GiopScriptPeer::connections() const { return session_->connections(); }

// Each factory returns a lambda that acts on the Session only when played. Arguments are captured
// by value, so a script outlives the caller's variables.
GiopScriptPeer::Step GiopScriptPeer::acceptConnection() {
  return [](Session& s) { s.accept(); };
}
GiopScriptPeer::Step GiopScriptPeer::readRequest() {
  return [](Session& s) { s.readRequest(); };
}
GiopScriptPeer::Step GiopScriptPeer::reply(uint32_t status, BodyWriter body, ReplyOptions options) {
  return [status, body, options](Session& s) { s.reply(status, body, options); };
}
GiopScriptPeer::Step GiopScriptPeer::send(std::vector<uint8_t> bytes) {
  return [bytes](Session& s) { s.send(bytes); };
}
GiopScriptPeer::Step GiopScriptPeer::closeConnection() {
  return [](Session& s) { s.closeCurrent(); };
}
GiopScriptPeer::Step GiopScriptPeer::resetConnection() {
  return [](Session& s) { s.closeCurrent(true); };
}
GiopScriptPeer::Step GiopScriptPeer::awaitClientClose() {
  return [](Session& s) { s.awaitClientClose(); };
}
GiopScriptPeer::Step GiopScriptPeer::floodEmptyFragments() {
  return [](Session& s) { s.floodEmptyFragments(); };
}

}  // namespace giop_test
