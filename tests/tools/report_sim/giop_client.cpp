#include "giop_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace report_sim_test {

namespace {

// The poll timeout in milliseconds, applied to each single wait, so a slow transfer that keeps
// making progress can take longer than this in total.
constexpr int kWaitMs = 60000;

// Every failure becomes a std::runtime_error with this prefix, the exception type the tests expect
// from a failing call.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("GIOP client: " + what); }

// CDR bytes read in the sender's byte order; alignment counts from `base`
// (the start of the message or encapsulation the bytes belong to).
class CdrIn {
 public:
  // base is the offset of data[0] inside the stream the alignment refers to; with base 1, a ulong
  // sitting after three data bytes starts at stream offset 4, which needs no padding.
  CdrIn(const std::uint8_t* data, std::size_t size, bool little_endian, std::size_t base = 0)
      : data_(data), size_(size), little_(little_endian), base_(base) {}

  // Skips padding bytes until base_ + position_ is a multiple of n; for example base 12, position
  // 5 and n 4 moves position to 8, which is stream offset 20.
  void align(std::size_t n) {
    while ((base_ + position_) % n != 0) ++position_;
  }
  std::uint8_t octet() {
    need(1);
    return data_[position_++];
  }
  // In little-endian the first byte is the low one: bytes 0x34 0x12 give 0x1234, and the same
  // bytes read big-endian give 0x3412.
  std::uint16_t ushort() {
    align(2);
    need(2);
    const std::uint16_t a = data_[position_], b = data_[position_ + 1];
    position_ += 2;
    return little_ ? static_cast<std::uint16_t>(a | b << 8) : static_cast<std::uint16_t>(a << 8 | b);
  }
  // Puts the four bytes together, the first one lowest when little-endian: 01 00 00 00 reads as 1
  // little-endian and as 16777216 big-endian.
  std::uint32_t ulong() {
    align(4);
    need(4);
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t byte = data_[position_ + static_cast<std::size_t>(i)];
      value |= little_ ? byte << (8 * i) : byte << (8 * (3 - i));
    }
    position_ += 4;
    return value;
  }
  // A CDR octet sequence is a ulong count and then the raw bytes, with no alignment after the
  // count; object keys, profiles and the text arguments and answers all use it.
  std::string octets() {
    const std::uint32_t length = ulong();
    need(length);
    std::string bytes(reinterpret_cast<const char*>(data_ + position_), length);
    position_ += length;
    return bytes;
  }
  // The CDR length includes the terminating NUL, and this drops it; a zero length gives an empty
  // text without failing.
  std::string string() {
    std::string text = octets();
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
  }

 private:
  // A length read from the wire that is larger than what is left fails with "truncated CDR data"
  // before any bytes are copied.
  void need(std::size_t n) const {
    if (size_ - position_ < n) fail("truncated CDR data");
  }

  const std::uint8_t* data_;
  std::size_t size_;
  bool little_;
  std::size_t base_;
  std::size_t position_ = 0;
};

// CDR bytes written little-endian; alignment counts from the message start.
class CdrOut {
 public:
  // Hands back a mutable reference so call() can patch the message size into the header after the
  // body is encoded.
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  // Pads with zero bytes, counting from the vector start; call() writes the GIOP header into the
  // same buffer, so that start is the message start.
  void align(std::size_t n) {
    while (bytes_.size() % n != 0) bytes_.push_back(0);
  }
  void octet(std::uint8_t value) { bytes_.push_back(value); }
  // Always little-endian, which matches the byte-order flag that call() sends.
  void ulong(std::uint32_t value) {
    align(4);
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  // Adds no terminating NUL, unlike string().
  void octets(const std::string& value) {
    ulong(static_cast<std::uint32_t>(value.size()));
    bytes_.insert(bytes_.end(), value.begin(), value.end());
  }
  // The length counts the NUL that is added: "ping" goes out as length 5 followed by p, i, n, g,
  // 0.
  void string(const std::string& value) {
    ulong(static_cast<std::uint32_t>(value.size() + 1));
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    bytes_.push_back(0);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Turns each pair of hex digits, high digit first, into one byte, so "ab01" becomes {0xab, 0x01};
// odd input is rejected because it would leave half a byte.
std::vector<std::uint8_t> from_hex(const std::string& hex) {
  if (hex.size() % 2 != 0) fail("odd IOR length");
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Returns true once poll reports the socket ready, and false on a timeout or a poll error; EINTR
// restarts the wait with the full timeout.
bool wait_for(int socket, short events) {
  pollfd ready{socket, events, 0};
  for (;;) {
    const int polled = ::poll(&ready, 1, kWaitMs);
    if (polled < 0 && errno == EINTR) continue;
    return polled > 0;
  }
}

}  // namespace

GiopClient::GiopClient(const std::string& ior) {
  // Input shorter than four characters compares unequal here and fails, rather than throwing out
  // of range.
  if (ior.compare(0, 4, "IOR:") != 0) fail("not a stringified IOR");
  // The bytes after "IOR:" form a CDR encapsulation: a byte-order octet, then the type id and the
  // profile list.
  const std::vector<std::uint8_t> encapsulation = from_hex(ior.substr(4));
  if (encapsulation.empty()) fail("empty IOR");
  // A nonzero first octet means little-endian; base 1 makes alignment count from the encapsulation
  // start, which includes that octet.
  CdrIn in(encapsulation.data() + 1, encapsulation.size() - 1, encapsulation[0] != 0, 1);
  in.string();  // type id
  std::string host;
  std::uint16_t port = 0;
  // The loop ends at the first profile that yields a host; any other profile is stepped over as
  // one octet sequence.
  const std::uint32_t profiles = in.ulong();
  for (std::uint32_t i = 0; i < profiles && host.empty(); ++i) {
    const std::uint32_t tag = in.ulong();
    const std::string profile = in.octets();
    if (tag != 0 || profile.empty()) continue;  // TAG_INTERNET_IOP only
    const auto* data = reinterpret_cast<const std::uint8_t*>(profile.data());
    // A profile body is an encapsulation of its own, with its own byte-order octet, so it gets a
    // fresh reader with base 1.
    CdrIn body(data + 1, profile.size() - 1, data[0] != 0, 1);
    body.octet();  // IIOP version
    // Minor version octet, read and ignored.
    body.octet();
    host = body.string();
    // The port follows the host text, aligned to 2 inside the profile encapsulation.
    port = body.ushort();
    const std::string key = body.octets();
    object_key_.assign(key.begin(), key.end());
  }
  // The host must be exactly this dotted text; "localhost" or any other address fails here, and
  // the connect below goes to INADDR_LOOPBACK in every case.
  if (host != "127.0.0.1") fail("no IIOP profile on 127.0.0.1");

  // SOCK_CLOEXEC keeps the descriptor out of any program started through exec.
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) fail(std::string("socket: ") + std::strerror(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // errno is saved before close, which may change it; the socket must be closed here because a
    // constructor that throws never runs the destructor.
    const std::string reason = std::strerror(errno);
    ::close(socket_);
    fail("connect: " + reason);
  }
}

GiopClient::~GiopClient() {
  if (socket_ >= 0) ::close(socket_);
}

// Sends the whole buffer, looping over partial sends; MSG_NOSIGNAL makes a closed peer give an
// error, which throws, instead of SIGPIPE.
void GiopClient::send_all(const std::vector<std::uint8_t>& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (!wait_for(socket_, POLLOUT)) fail("send timed out");
    const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(std::string("send: ") + std::strerror(errno));
    sent += static_cast<std::size_t>(n);
  }
}

// Fills exactly size bytes, putting together data that arrives in pieces; recv returning 0 means
// the peer closed the connection, which is a failure.
void GiopClient::receive_exactly(std::uint8_t* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    if (!wait_for(socket_, POLLIN)) fail("no reply in time");
    const ssize_t n = ::recv(socket_, data + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("connection closed by the peer");
    got += static_cast<std::size_t>(n);
  }
}

TextReply GiopClient::call(const std::string& operation, const std::vector<Argument>& arguments) {
  // Ids start at 1 and go up with each call, including calls that later throw.
  const std::uint32_t request_id = next_request_id_++;
  CdrOut out;
  // The 12-byte GIOP header: magic, version, flags, message type and a size that is filled in
  // later.
  for (const char c : std::string("GIOP")) out.octet(static_cast<std::uint8_t>(c));
  out.octet(1);  // GIOP 1.0
  out.octet(0);
  out.octet(1);  // little endian
  out.octet(0);  // Request
  out.ulong(0);  // message size, set below
  out.ulong(0);  // no service contexts
  out.ulong(request_id);
  out.octet(1);  // response expected
  // Sends back the object key taken from the IOR as an octet sequence.
  out.octets(std::string(object_key_.begin(), object_key_.end()));
  out.string(operation);
  out.ulong(0);  // requesting principal: none
  // Arguments carry no type information: their order and kinds must match the operation's
  // parameters on the server. Texts go out as octet sequences, with no NUL.
  for (const Argument& argument : arguments) {
    switch (argument.kind) {
      case Argument::Kind::kText:
        out.octets(argument.text);
        break;
      case Argument::Kind::kULong:
        out.ulong(argument.number);
        break;
      case Argument::Kind::kBoolean:
        // A boolean is a single octet, 0 or 1.
        out.octet(argument.number != 0 ? 1 : 0);
        break;
    }
  }
  std::vector<std::uint8_t>& message = out.bytes();
  // The GIOP size leaves out the 12-byte header, so a 60-byte message gets 48.
  const auto size = static_cast<std::uint32_t>(message.size() - 12);
  // Patched little-endian into bytes 8 to 11 to match the flag octet.
  for (int i = 0; i < 4; ++i)
    message[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  send_all(message);

  // The fixed header is read first, because only it gives the size of the body.
  std::vector<std::uint8_t> reply(12);
  receive_exactly(reply.data(), reply.size());
  if (std::memcmp(reply.data(), "GIOP", 4) != 0) fail("reply without GIOP magic");
  // Bit 0 of the flags octet is the reply's own byte order, which may differ from the request's.
  const bool little = (reply[6] & 1) != 0;
  // Type 1 is Reply; any other message type throws with its number.
  if (reply[7] != 1) fail("message type " + std::to_string(reply[7]) + " instead of a Reply");
  // Base 8 puts the size field on 4-byte alignment in message offsets, so the read skips no bytes.
  const std::uint32_t body_size = CdrIn(reply.data() + 8, 4, little, 8).ulong();
  reply.resize(12 + static_cast<std::size_t>(body_size));
  receive_exactly(reply.data() + 12, body_size);

  // Base 12 makes body alignment count from the message start, which GIOP 1.0 requires.
  CdrIn in(reply.data() + 12, body_size, little, 12);
  // Skips each reply service context: a ulong id and then its data as an octet sequence.
  const std::uint32_t contexts = in.ulong();
  for (std::uint32_t i = 0; i < contexts; ++i) {
    in.ulong();
    in.octets();
  }
  if (in.ulong() != request_id) fail("reply to another request");
  const std::uint32_t reply_status = in.ulong();
  // Status 2 is a system exception, and its body begins with the exception's repository id, which
  // goes into the error text; any other nonzero status throws with just its number.
  if (reply_status == 2) fail("system exception " + in.string());
  if (reply_status != 0) fail("reply status " + std::to_string(reply_status));
  TextReply result;
  // With no exception, the body holds the unsigned long result and then the out text, in that
  // order.
  result.status = in.ulong();
  result.answer = in.octets();
  return result;
}

}  // namespace report_sim_test
