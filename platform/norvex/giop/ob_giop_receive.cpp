#include "norvex/giop/ob_giop_receive.h"

#include <algorithm>
#include <cstring>

#include "norvex/base/byte_order.h"
#include "norvex/except/system_exceptions.h"
#include "norvex/giop/ob_giop_message.h"

namespace {

[[noreturn]] void ThrowProtocol(const char* reason) {
  throw CORBA_COMM_FAILURE(reason, 0, CORBA_COMPLETED_MAYBE);
}

// Reads a reply off the connection. The first receive takes up to a small
// block at once, so a short reply (header and body) costs one system call;
// bytes it took beyond the reply's first message are handed out before the
// connection is read again.
class ReplySource {
 public:
  ReplySource(OBConnection& connection, const OBDeadline& deadline) : connection_(connection), deadline_(deadline) {}

  // The first GIOP header and whatever followed it in the same receive.
  const unsigned char* first(size_t& got) {
    check(connection_.readSome(block_, kOBGiopHeaderSize, sizeof(block_), deadline_, got));
    at_ = kOBGiopHeaderSize;
    end_ = got;
    return block_;
  }

  void read(unsigned char* to, size_t length) {
    const size_t pending = std::min(length, end_ - at_);
    if (pending != 0) {
      std::memcpy(to, block_ + at_, pending);
      at_ += pending;
    }
    if (pending < length) check(connection_.read(to + pending, length - pending, deadline_));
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
    throw CORBA_IMP_LIMIT("reply larger than the maximum message size", 0, CORBA_COMPLETED_MAYBE);
  }
}

// Appends the fragments that follow a first reply message with the
// more-fragments flag.
void ReadFragments(ReplySource& source, const OBGiopMessageHeader& first, CORBA_ULong requestId,
                   CORBA_ULong maxMessageSize, OBBuffer& buffer) {
  bool more = first.moreFragments;
  while (more) {
    // Empty fragments cost the peer nothing to send: the loop as a whole,
    // not only each wait inside it, ends at the call's deadline.
    if (source.deadline().passed()) {
      throw CORBA_TIMEOUT("no whole reply within the call timeout", 0, CORBA_COMPLETED_MAYBE);
    }
    // The data of the next fragment continues the stream at an 8-aligned offset.
    if (buffer.length() % 8 != 0) {
      throw CORBA_MARSHAL("fragment length is not a multiple of 8", 0, CORBA_COMPLETED_MAYBE);
    }
    unsigned char bytes[kOBGiopHeaderSize];
    source.read(bytes, kOBGiopHeaderSize);
    const OBGiopMessageHeader header = ParseHeader(bytes);
    if (header.type == OB_GIOP_MessageError) ThrowProtocol("server reported a GIOP message error");
    if (header.type != OB_GIOP_Fragment) ThrowProtocol("expected a fragment of the reply");
    if (header.minor != first.minor || header.littleEndian != first.littleEndian) {
      ThrowProtocol("fragment of another GIOP version or byte order");
    }
    if (header.size < 4) ThrowProtocol("fragment without a request id");
    CheckSize(static_cast<size_t>(buffer.length()) + header.size - 4, maxMessageSize);
    unsigned char id[4];
    source.read(id, 4);
    if (header.littleEndian != OBHostIsLittleEndian()) OBSwapBytes(id, 4);
    CORBA_ULong fragmentRequestId = 0;
    std::memcpy(&fragmentRequestId, id, 4);
    if (fragmentRequestId != requestId) ThrowProtocol("fragment of another request");
    const CORBA_ULong at = buffer.length();
    buffer.resizeForOverwrite(at + (header.size - 4));
    source.read(buffer.data() + at, header.size - 4);
    more = header.moreFragments;
  }
}

}  // namespace

OBIncoming OBReceiveReply(OBConnection& connection, CORBA_Octet minor, CORBA_ULong requestId,
                          const OBDeadline& deadline, CORBA_ULong maxMessageSize, OBBuffer& buffer,
                          bool& swap, bool& reusable) {
  ReplySource source(connection, deadline);
  size_t got = 0;
  // The request stays in the buffer until a reply is known to follow: a
  // CloseConnection means it is sent once more.
  const unsigned char* bytes = source.first(got);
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
  buffer.resizeForOverwrite(static_cast<CORBA_ULong>(kOBGiopHeaderSize + header.size));
  std::memcpy(buffer.data(), bytes, kOBGiopHeaderSize);
  source.read(buffer.data() + kOBGiopHeaderSize, header.size);
  ReadFragments(source, header, requestId, maxMessageSize, buffer);
  swap = header.littleEndian != OBHostIsLittleEndian();
  // What came after the reply (a CloseConnection, say) was taken off the
  // connection with it: the connection's state is no longer known.
  reusable = !source.surplus();
  return OBIncoming::reply;
}
