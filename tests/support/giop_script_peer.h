// A scripted raw GIOP server for tests: listens on 127.0.0.1 (ephemeral port)
// and plays a list of steps on its own thread: accept a connection, read a
// request, send a reply (either byte order, fragmented or whole), send
// CloseConnection or MessageError or any bytes, close, wait for the client to
// close. It sends exactly what a test scripts, including what a conforming
// ORB would never send. Every wait is bounded (kStepTimeout), so a script that
// the client does not follow ends with a failure instead of hanging.
//
// It is independent of the ORB under test: it has its own small CDR writer.
#ifndef TESSARAN_TESTS_SUPPORT_GIOP_SCRIPT_PEER_H
#define TESSARAN_TESTS_SUPPORT_GIOP_SCRIPT_PEER_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace giop_test {

// CDR bytes in a chosen byte order; alignment counts from the first byte.
class CdrWriter {
 public:
  explicit CdrWriter(bool littleEndian = true) : littleEndian_(littleEndian) {}

  CdrWriter& align(size_t n);
  CdrWriter& octet(uint8_t v);
  CdrWriter& boolean(bool v) { return octet(v ? 1 : 0); }
  CdrWriter& ushort(uint16_t v);
  CdrWriter& ulong(uint32_t v);
  CdrWriter& ulonglong(uint64_t v);
  CdrWriter& float32(float v);
  CdrWriter& float64(double v);
  CdrWriter& string(const std::string& text);  // length with NUL, chars, NUL
  CdrWriter& octetSeq(const std::vector<uint8_t>& bytes);
  CdrWriter& raw(const std::vector<uint8_t>& bytes);
  // An encapsulation: its length, then the inner writer's bytes.
  CdrWriter& encapsulation(const CdrWriter& inner);
  // Starts an encapsulation: the byte-order octet.
  static CdrWriter encapsulationStart(bool littleEndian);

  bool littleEndian() const { return littleEndian_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  CdrWriter& number(const void* value, size_t n);
  bool littleEndian_;
  std::vector<uint8_t> bytes_;
};

// An IIOP profile body as a peer would publish it.
struct ProfileSpec {
  uint8_t iiopMinor = 2;
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  std::vector<uint8_t> key = {'K'};
  bool littleEndian = true;
  std::vector<std::pair<uint32_t, std::vector<uint8_t> > > components;
};
// Writes an IOR (type id, then the profiles) at the writer's position.
void WriteIor(CdrWriter& w, const std::string& typeId, const std::vector<ProfileSpec>& profiles,
              const std::vector<std::pair<uint32_t, std::vector<uint8_t> > >& otherProfiles = {});
// "IOR:" and the hex of an encapsulation of such an IOR.
std::string IorString(const std::string& typeId, const std::vector<ProfileSpec>& profiles,
                      const std::vector<std::pair<uint32_t, std::vector<uint8_t> > >& otherProfiles = {},
                      bool littleEndian = true);

// A request as the peer read it.
struct Request {
  uint8_t minor = 0;
  bool littleEndian = true;
  uint8_t type = 0;
  uint32_t requestId = 0;
  bool responseExpected = false;
  std::vector<uint8_t> objectKey;
  std::string operation;
  std::vector<uint8_t> message;  // the whole message, GIOP header first
  size_t bodyOffset = 0;         // where the arguments start in `message`
  std::vector<uint8_t> body() const {
    return std::vector<uint8_t>(message.begin() + bodyOffset, message.end());
  }
};

// Writes a reply body into `w`, which is positioned in the whole message
// (so alignment is right).
using BodyWriter = std::function<void(CdrWriter& w)>;

struct ReplyOptions {
  bool bigEndian = false;
  // 0: one message. Otherwise the first message carries the first
  // `firstFragment` bytes of the message and Fragment messages of
  // `fragmentSize` bytes of data follow (both multiples of 8 for a valid reply).
  size_t firstFragment = 0;
  size_t fragmentSize = 0;
  bool useOtherRequestId = false;  // answer a request id that was not asked
  // With firstFragment 0: the whole reply in a first message that announces
  // more fragments, then one empty Fragment (the request id alone).
  bool emptyLastFragment = false;
};

std::vector<uint8_t> CloseConnectionMessage(uint8_t minor);
std::vector<uint8_t> MessageErrorMessage(uint8_t minor);

class GiopScriptPeer {
 public:
  class Session;
  using Step = std::function<void(Session&)>;

  static constexpr std::chrono::milliseconds kStepTimeout{10000};

  GiopScriptPeer();
  ~GiopScriptPeer();
  GiopScriptPeer(const GiopScriptPeer&) = delete;
  GiopScriptPeer& operator=(const GiopScriptPeer&) = delete;

  uint16_t port() const { return port_; }
  // A stringified IOR of an object here with this key.
  std::string ior(const std::string& key = "K", uint8_t iiopMinor = 2) const;

  // Starts playing the steps on the peer's thread.
  void run(std::vector<Step> steps);
  // Waits (bounded) for the steps to end; the failure that stopped them, or "".
  std::string finish();
  std::vector<Request> requests() const;
  // Connections accepted so far.
  int connections() const;

  // Steps.
  static Step acceptConnection();
  static Step readRequest();
  static Step reply(uint32_t status, BodyWriter body, ReplyOptions options = ReplyOptions());
  static Step send(std::vector<uint8_t> bytes);
  static Step closeConnection();
  // Closes the current connection with a reset (no end of file).
  static Step resetConnection();
  // Waits until the client closes the current connection (EOF).
  static Step awaitClientClose();
  // Answers the last request with the start of a reply that announces more
  // fragments, then sends empty fragments (the request id alone, more to
  // come) without end, until the client closes the connection. Fails when the
  // client is still reading after the step timeout.
  static Step floodEmptyFragments();

 private:
  void play(std::vector<Step> steps);

  int listenFd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::unique_ptr<Session> session_;
  mutable std::mutex mutex_;
  std::string failure_;
};

}  // namespace giop_test

#endif  // TESSARAN_TESTS_SUPPORT_GIOP_SCRIPT_PEER_H
