#include "norvex/giop/ob_giop_receive.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "norvex/base/byte_order.h"
#include "norvex/cdr/ob_cdr_pos.h"
#include "norvex/except/system_exceptions.h"
#include "norvex/giop/ob_giop_message.h"

namespace {

[[noreturn]] void ThrowProtocol(const char* reason) {
  throw CORBA_COMM_FAILURE(reason, 0, CORBA_COMPLETED_MAYBE);
}

// Reads a reply off the connection. The first receive takes up to a small
// block at once, so a short reply (header and body) costs one system call;
// so does a fragment header with its request id. Bytes taken beyond what was
// asked for are handed out before the connection is read again.
class ReplySource {
 public:
  ReplySource(OBConnection& connection, const OBDeadline& deadline) : connection_(connection), deadline_(deadline) {}

  // The first GIOP header and whatever followed it in the same receive, or
  // null at an end of file before any byte (not at a reset: a server that
  // read the request and then reset the connection may have acknowledged
  // none of it yet).
  const unsigned char* first(size_t& got) {
    const OBConnection::Io result = connection_.readSome(block_, kOBGiopHeaderSize, sizeof(block_), deadline_, got);
    if (result == OBConnection::Io::closed && got == 0) return nullptr;
    check(result);
    at_ = kOBGiopHeaderSize;
    end_ = got;
    return block_;
  }

  // The bytes of the first receive not handed out yet.
  size_t pending() const { return end_ - at_; }
  // Counts the next `length` pending bytes as handed out (the caller copied them).
  void consume(size_t length) { at_ += length; }

  void read(unsigned char* to, size_t length) {
    const size_t pending = std::min(length, end_ - at_);
    if (pending != 0) {
      std::memcpy(to, block_ + at_, pending);
      at_ += pending;
    }
    if (pending < length) check(connection_.read(to + pending, length - pending, deadline_));
  }

  // As read(), for a few bytes that more may follow: one receive takes what
  // has arrived, up to a block.
  void readSmall(unsigned char* to, size_t length) {
    if (end_ - at_ < length) {
      std::memmove(block_, block_ + at_, end_ - at_);
      end_ -= at_;
      at_ = 0;
      size_t got = 0;
      check(connection_.readSome(block_ + end_, length - end_, sizeof(block_) - end_, deadline_, got));
      end_ += got;
    }
    read(to, length);
  }

  // Reads and drops `length` bytes.
  void skip(size_t length) {
    unsigned char scratch[512];
    while (length != 0) {
      const size_t n = std::min(length, sizeof(scratch));
      read(scratch, n);
      length -= n;
    }
  }

  // Bytes received past the reply: the start of another message.
  bool surplus() const { return at_ != end_; }
  const OBDeadline& deadline() const { return deadline_; }

 private:
  static void check(OBConnection::Io result) {
    switch (result) {
      case OBConnection::Io::ok:
        return;
      case OBConnection::Io::timeout:
        throw CORBA_TIMEOUT("no reply within the call timeout", 0, CORBA_COMPLETED_MAYBE);
      case OBConnection::Io::closed:
      case OBConnection::Io::reset:
        ThrowProtocol("connection closed before the reply");
      case OBConnection::Io::failed:
        ThrowProtocol("connection failed while reading the reply");
    }
  }

  OBConnection& connection_;
  const OBDeadline& deadline_;
  unsigned char block_[4096];
  size_t at_ = 0;
  size_t end_ = 0;
};

OBGiopMessageHeader ParseHeader(const unsigned char* bytes) {
  OBGiopMessageHeader header;
  if (!OBParseGiopHeader(bytes, header)) ThrowProtocol("received data that is not a GIOP message");
  return header;
}

void CheckSize(size_t total, CORBA_ULong maxMessageSize) {
  if (total > maxMessageSize) {
    // The reason names the limit met and the setting that moves it.
    const std::string reason = "reply larger than the maximum message size: more than " +
                               std::to_string(maxMessageSize) + " bytes (TESSARAN_ORB_MAX_MESSAGE)";
    throw CORBA_IMP_LIMIT(reason.c_str(), 0, CORBA_COMPLETED_MAYBE);
  }
}

// Reads the header and request id of the fragment that follows a message
// part of `lengthSoFar` bytes (data from the first message's start) and
// returns how many data bytes the fragment carries.
CORBA_ULong ReadFragmentHeader(ReplySource& source, const OBGiopMessageHeader& first, CORBA_ULong requestId,
                               size_t lengthSoFar, CORBA_ULong maxMessageSize, bool& more) {
  // Empty fragments cost the peer nothing to send: the loop as a whole,
  // not only each wait inside it, ends at the call's deadline.
  if (source.deadline().passed()) {
    throw CORBA_TIMEOUT("no whole reply within the call timeout", 0, CORBA_COMPLETED_MAYBE);
  }
  // The data of the next fragment continues the stream at an 8-aligned offset.
  if (lengthSoFar % 8 != 0) {
    throw CORBA_MARSHAL("fragment length is not a multiple of 8", 0, CORBA_COMPLETED_MAYBE);
  }
  unsigned char bytes[kOBGiopHeaderSize + 4];
  source.readSmall(bytes, kOBGiopHeaderSize);
  const OBGiopMessageHeader header = ParseHeader(bytes);
  if (header.type == OB_GIOP_MessageError) ThrowProtocol("server reported a GIOP message error");
  if (header.type != OB_GIOP_Fragment) ThrowProtocol("expected a fragment of the reply");
  if (header.minor != first.minor || header.littleEndian != first.littleEndian) {
    ThrowProtocol("fragment of another GIOP version or byte order");
  }
  if (header.size < 4) ThrowProtocol("fragment without a request id");
  CheckSize(lengthSoFar + header.size - 4, maxMessageSize);
  unsigned char* id = bytes + kOBGiopHeaderSize;
  source.read(id, 4);
  if (header.littleEndian != OBHostIsLittleEndian()) OBSwapBytes(id, 4);
  CORBA_ULong fragmentRequestId = 0;
  std::memcpy(&fragmentRequestId, id, 4);
  if (fragmentRequestId != requestId) ThrowProtocol("fragment of another request");
  more = header.moreFragments;
  return header.size - 4;
}

// Appends the fragments that follow a first reply message with the
// more-fragments flag.
void ReadFragments(ReplySource& source, const OBGiopMessageHeader& first, CORBA_ULong requestId,
                   CORBA_ULong maxMessageSize, OBBuffer& buffer) {
  bool more = first.moreFragments;
  while (more) {
    const CORBA_ULong data = ReadFragmentHeader(source, first, requestId, buffer.length(), maxMessageSize, more);
    const CORBA_ULong at = buffer.length();
    buffer.resizeForOverwrite(at + data);
    source.read(buffer.data() + at, data);
  }
}

size_t Align4(size_t offset) { return (offset + 3) & ~static_cast<size_t>(3); }

// The octet-answer form of a reply (see the header): true once the octets
// were received into the answer's storage, false (nothing read yet beyond the
// first receive) when the reply is read whole instead.
bool ReceiveOctetAnswer(ReplySource& source, const unsigned char* first, const OBGiopMessageHeader& header,
                        CORBA_ULong requestId, CORBA_ULong maxMessageSize, bool swap, OBBuffer& buffer,
                        OBOctetAnswer& answer) {
  const size_t messageEnd = kOBGiopHeaderSize + static_cast<size_t>(header.size);
  if (!header.moreFragments && header.size < kOBOctetAnswerMinimum) return false;  // a small reply
  // The reply header, the leading numbers and the sequence length must be
  // among the bytes of the first receive.
  const size_t inHand = std::min(kOBGiopHeaderSize + source.pending(), messageEnd);
  buffer.resizeForOverwrite(static_cast<CORBA_ULong>(inHand));
  std::memcpy(buffer.data(), first, inHand);
  OBGiopReplyHeader reply;
  try {
    reply = OBParseGiopReplyHeader(buffer, header.minor, swap);
  } catch (const CORBA_MARSHAL&) {
    return false;  // service contexts beyond the first receive
  }
  if (reply.status != OB_GIOP_NO_EXCEPTION) return false;
  size_t at = reply.bodyOffset;
  for (CORBA_ULong i = 0; i < answer.leadingULongs; ++i) at = Align4(at) + 4;
  at = Align4(at);
  if (at + 4 > inHand) return false;
  CORBA_ULong length = 0;
  std::memcpy(&length, buffer.data() + at, 4);
  if (swap) OBSwapBytes(reinterpret_cast<unsigned char*>(&length), 4);
  const size_t octetsStart = at + 4;
  // Only a sequence that ends the message: with anything after it, or
  // longer than the message may ever grow, the body is read whole.
  if (length < kOBOctetAnswerMinimum || octetsStart + length > maxMessageSize) return false;
  if (header.moreFragments ? octetsStart + length < messageEnd : octetsStart + length != messageEnd) return false;

  buffer.resizeForOverwrite(static_cast<CORBA_ULong>(octetsStart));  // the bytes up to the octets stay
  source.consume(octetsStart - kOBGiopHeaderSize);
  // Every octet is written by the receives below before anyone reads it.
  std::unique_ptr<CORBA_Octet[]> octets(new CORBA_Octet[length]);
  size_t filled = messageEnd - octetsStart;
  source.read(octets.get(), filled);
  size_t lengthSoFar = messageEnd;
  bool more = header.moreFragments;
  while (more) {
    const CORBA_ULong data = ReadFragmentHeader(source, header, requestId, lengthSoFar, maxMessageSize, more);
    const size_t toOctets = std::min<size_t>(data, length - filled);
    source.read(octets.get() + filled, toOctets);
    filled += toOctets;
    source.skip(data - toOctets);  // past the sequence: no part of the answer
    lengthSoFar += data;
  }
  if (filled != length) OBThrowMarshal("sequence longer than the reply");
  answer.received = true;
  answer.length = length;
  answer.octets = std::move(octets);
  return true;
}

}  // namespace

OBIncoming OBReceiveReply(OBConnection& connection, CORBA_Octet minor, CORBA_ULong requestId,
                          const OBDeadline& deadline, CORBA_ULong maxMessageSize, OBBuffer& buffer,
                          bool& swap, bool& reusable, OBOctetAnswer* answer) {
  ReplySource source(connection, deadline);
  size_t got = 0;
  // The request stays in the buffer until a reply is known to follow: a
  // CloseConnection means it is sent once more.
  const unsigned char* bytes = source.first(got);
  if (bytes == nullptr) return OBIncoming::closedBeforeReply;
  const OBGiopMessageHeader header = ParseHeader(bytes);
  switch (header.type) {
    case OB_GIOP_Reply:
      break;
    case OB_GIOP_CloseConnection:
      return OBIncoming::closeConnection;
    case OB_GIOP_MessageError:
      ThrowProtocol("server reported a GIOP message error");
    default:
      ThrowProtocol("unexpected GIOP message instead of the reply");
  }
  if (header.minor != minor) ThrowProtocol("reply of another GIOP version");
  CheckSize(kOBGiopHeaderSize + static_cast<size_t>(header.size), maxMessageSize);
  swap = header.littleEndian != OBHostIsLittleEndian();
  if (answer == nullptr ||
      !ReceiveOctetAnswer(source, bytes, header, requestId, maxMessageSize, swap, buffer, *answer)) {
    buffer.resizeForOverwrite(static_cast<CORBA_ULong>(kOBGiopHeaderSize + header.size));
    std::memcpy(buffer.data(), bytes, kOBGiopHeaderSize);
    source.read(buffer.data() + kOBGiopHeaderSize, header.size);
    ReadFragments(source, header, requestId, maxMessageSize, buffer);
  }
  // What came after the reply (a CloseConnection, say) was taken off the
  // connection with it: the connection's state is no longer known.
  reusable = !source.surplus();
  return OBIncoming::reply;
}
