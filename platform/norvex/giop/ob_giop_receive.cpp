#include "norvex/giop/ob_giop_receive.h"

#include <cstring>

#include "norvex/base/byte_order.h"
#include "norvex/except/system_exceptions.h"
#include "norvex/giop/ob_giop_message.h"

namespace {

[[noreturn]] void ThrowProtocol(const char* reason) {
  throw CORBA_COMM_FAILURE(reason, 0, CORBA_COMPLETED_MAYBE);
}

void Read(OBConnection& connection, unsigned char* at, size_t length, const OBDeadline& deadline) {
  switch (connection.read(at, length, deadline)) {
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

OBGiopMessageHeader ReadHeader(OBConnection& connection, const OBDeadline& deadline, unsigned char* bytes) {
  Read(connection, bytes, kOBGiopHeaderSize, deadline);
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
void ReadFragments(OBConnection& connection, const OBGiopMessageHeader& first, CORBA_ULong requestId,
                   const OBDeadline& deadline, CORBA_ULong maxMessageSize, OBBuffer& buffer) {
  bool more = first.moreFragments;
  while (more) {
    // Empty fragments cost the peer nothing to send: the loop as a whole,
    // not only each wait inside it, ends at the call's deadline.
    if (deadline.passed()) throw CORBA_TIMEOUT("no whole reply within the call timeout", 0, CORBA_COMPLETED_MAYBE);
    // The data of the next fragment continues the stream at an 8-aligned offset.
    if (buffer.length() % 8 != 0) {
      throw CORBA_MARSHAL("fragment length is not a multiple of 8", 0, CORBA_COMPLETED_MAYBE);
    }
    unsigned char bytes[kOBGiopHeaderSize];
    const OBGiopMessageHeader header = ReadHeader(connection, deadline, bytes);
    if (header.type == OB_GIOP_MessageError) ThrowProtocol("server reported a GIOP message error");
    if (header.type != OB_GIOP_Fragment) ThrowProtocol("expected a fragment of the reply");
    if (header.minor != first.minor || header.littleEndian != first.littleEndian) {
      ThrowProtocol("fragment of another GIOP version or byte order");
    }
    if (header.size < 4) ThrowProtocol("fragment without a request id");
    CheckSize(static_cast<size_t>(buffer.length()) + header.size - 4, maxMessageSize);
    unsigned char id[4];
    Read(connection, id, 4, deadline);
    if (header.littleEndian != OBHostIsLittleEndian()) OBSwapBytes(id, 4);
    CORBA_ULong fragmentRequestId = 0;
    std::memcpy(&fragmentRequestId, id, 4);
    if (fragmentRequestId != requestId) ThrowProtocol("fragment of another request");
    const CORBA_ULong at = buffer.length();
    buffer.resizeForOverwrite(at + (header.size - 4));
    Read(connection, buffer.data() + at, header.size - 4, deadline);
    more = header.moreFragments;
  }
}

}  // namespace

OBIncoming OBReceiveReply(OBConnection& connection, CORBA_Octet minor, CORBA_ULong requestId,
                          const OBDeadline& deadline, CORBA_ULong maxMessageSize, OBBuffer& buffer,
                          bool& swap) {
  unsigned char bytes[kOBGiopHeaderSize];
  const OBGiopMessageHeader header = ReadHeader(connection, deadline, bytes);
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
  Read(connection, buffer.data() + kOBGiopHeaderSize, header.size, deadline);
  ReadFragments(connection, header, requestId, deadline, maxMessageSize, buffer);
  swap = header.littleEndian != OBHostIsLittleEndian();
  return OBIncoming::reply;
}
