/*
 * Builds and parses GIOP framing: the 12-byte message header, the request headers of 1.0 and 1.2,
 * and the reply headers. CountRequestHeader counts the fields in the order
 * OBWriteGiopRequestHeader writes them, so the two must change together. Parsing works on a whole
 * reply already held in an OBBuffer and returns where its body starts.
 */
#include "norvex/giop/ob_giop_message.h"

#include <cstring>

#include "norvex/base/byte_order.h"
#include "norvex/cdr/ob_cdr_pos.h"
#include "norvex/cdr/ob_marshal_basic.h"
#include "norvex/cdr/ob_marshal_seq.h"
#include "norvex/cdr/ob_marshal_string.h"

bool OBParseGiopHeader(const unsigned char* bytes, OBGiopMessageHeader& header) {
  // The caller supplies at least the 12 header bytes.
  if (std::memcmp(bytes, "GIOP", 4) != 0 || bytes[4] != 1 || bytes[5] > 2) return false;
  const CORBA_Octet flags = bytes[6];
  // In 1.0 the flags byte is the byte-order boolean, so only 0 or 1 passes; in 1.1 and 1.2 bit 0
  // is byte order, bit 1 is more fragments, and any other bit rejects the header.
  if (bytes[5] == 0 ? flags > 1 : (flags & ~3u) != 0) return false;
  header.minor = bytes[5];
  header.littleEndian = (flags & 1) != 0;
  header.moreFragments = bytes[5] != 0 && (flags & 2) != 0;
  header.type = bytes[7];
  // The size is copied raw and swapped when the sender's byte order differs from the host's:
  // big-endian 00 00 01 00 read on a little-endian host becomes 256.
  std::memcpy(&header.size, bytes + 8, 4);
  if (header.littleEndian != OBHostIsLittleEndian())
    OBSwapBytes(reinterpret_cast<unsigned char*>(&header.size), 4);
  return true;
}

void OBWriteGiopHeader(unsigned char* at, CORBA_Octet minor, CORBA_Octet type, CORBA_ULong size) {
  std::memcpy(at, "GIOP", 4);
  at[4] = 1;
  at[5] = minor;
  at[6] = OBHostIsLittleEndian() ? 1 : 0;
  at[7] = type;
  std::memcpy(at + 8, &size, 4);
}

namespace {

// The request header after the message header, counted as OBMarshalCount would.
CORBA_ULong CountRequestHeader(CORBA_Octet minor, size_t keyLength, const char* operation) {
  // Counting starts at 12, so the result includes the message header and every alignment is
  // measured from the message start.
  CORBA_ULong size = kOBGiopHeaderSize;
  if (minor == 0) {
    OBMarshalCount(CORBA_ULong(0), size);  // service contexts
    OBMarshalCount(CORBA_ULong(0), size);  // request id
    OBMarshalCount(true, size);            // response expected
    OBMarshalCount(CORBA_ULong(0), size);  // object key
    OBCountAdd(size, keyLength);
    OBMarshalCount(operation, size);
    OBMarshalCount(CORBA_ULong(0), size);  // empty principal
  } else {
    OBMarshalCount(CORBA_ULong(0), size);  // request id
    OBCountAdd(size, 4);                   // response flags, 3 reserved octets
    OBMarshalCount(CORBA_Short(0), size);  // target address: KeyAddr
    OBMarshalCount(CORBA_ULong(0), size);  // object key
    OBCountAdd(size, keyLength);
    OBMarshalCount(operation, size);
    OBMarshalCount(CORBA_ULong(0), size);  // service contexts
  }
  return size;
}

}  // namespace

CORBA_ULong OBGiopRequestHeaderSizeUnpadded(CORBA_Octet minor, size_t keyLength, const char* operation) {
  return CountRequestHeader(minor, keyLength, operation);
}

CORBA_ULong OBGiopRequestHeaderSize(CORBA_Octet minor, size_t keyLength, const char* operation) {
  CORBA_ULong size = CountRequestHeader(minor, keyLength, operation);
  // For example, a 1.2 header counted as 45 bytes becomes 48; a 1.0 header is never padded.
  if (minor != 0) OBCountAlign(size, 8);
  return size;
}

void OBWriteGiopRequestHeader(OBBuffer& buffer, CORBA_ULong messageLength, CORBA_Octet minor,
                              CORBA_ULong requestId, bool responseExpected,
                              const std::vector<unsigned char>& objectKey, const char* operation) {
  // Fields are written from offset 12 on; the message header goes in directly at the buffer's
  // start.
  OBWritePos out(buffer, static_cast<CORBA_ULong>(kOBGiopHeaderSize));
  OBWriteGiopHeader(buffer.data(), minor, OB_GIOP_Request,
                    messageLength - static_cast<CORBA_ULong>(kOBGiopHeaderSize));
  auto writeKey = [&]() {
    OBMarshal(static_cast<CORBA_ULong>(objectKey.size()), out);
    unsigned char* at = out.take(objectKey.size());
    if (!objectKey.empty()) std::memcpy(at, objectKey.data(), objectKey.size());
  };
  if (minor == 0) {
    OBMarshal(CORBA_ULong(0), out);
    OBMarshal(requestId, out);
    OBMarshal(responseExpected, out);
    writeKey();
    OBMarshal(operation, out);
    OBMarshal(CORBA_ULong(0), out);
  } else {
    OBMarshal(requestId, out);
    unsigned char* flags = out.take(4);
    flags[0] = responseExpected ? 3 : 0;  // SYNC_WITH_TARGET for two-way, none for oneway
    flags[1] = flags[2] = flags[3] = 0;
    OBMarshal(CORBA_Short(0), out);
    writeKey();
    OBMarshal(operation, out);
    OBMarshal(CORBA_ULong(0), out);
    // A request without arguments is sent with the unpadded length, so this padding goes out only
    // when arguments follow.
    out.align(8);
  }
}

OBGiopReplyHeader OBParseGiopReplyHeader(const OBBuffer& message, CORBA_Octet minor, bool swap) {
  OBReadPos in(message, static_cast<CORBA_ULong>(kOBGiopHeaderSize));
  OBGiopReplyHeader header;
  auto skipServiceContexts = [&]() {
    CORBA_ULong count = 0;
    // Each context is an id and an octet sequence; its data is stepped over, not kept.
    OBUnmarshalLength(count, in, swap, 8);
    for (CORBA_ULong i = 0; i < count; ++i) {
      CORBA_ULong id = 0;
      CORBA_ULong length = 0;
      OBUnmarshal(id, in, swap);
      OBUnmarshalLength(length, in, swap, 1);
      in.take(length);
    }
  };
  if (minor == 0) {
    skipServiceContexts();
    OBUnmarshal(header.requestId, in, swap);
    OBUnmarshal(header.status, in, swap);
    header.bodyOffset = static_cast<CORBA_ULong>(in.offset());
  } else {
    OBUnmarshal(header.requestId, in, swap);
    OBUnmarshal(header.status, in, swap);
    skipServiceContexts();
    // Rounds up to 8, e.g. offset 37 gives 40; a 1.2 reply with no body would round past the end,
    // so the offset is clamped to the message length.
    const size_t aligned = (in.offset() + 7) & ~static_cast<size_t>(7);
    header.bodyOffset = static_cast<CORBA_ULong>(aligned < message.length() ? aligned : message.length());
  }
  return header;
}
