// GIOP message framing: the 12-byte message header and the request and reply
// headers of GIOP 1.0 and 1.2 (1.1 is never sent).
//
// Requests carry no service contexts and, in 1.0, an empty principal. A 1.2
// request addresses its target by object key (KeyAddr) and pads its header to
// a multiple of 8 so the body starts 8-aligned.
#ifndef NORVEX_GIOP_OB_GIOP_MESSAGE_H
#define NORVEX_GIOP_OB_GIOP_MESSAGE_H

#include <cstddef>
#include <vector>

#include "norvex/base/corba_types.h"
#include "norvex/cdr/ob_buffer.h"

constexpr size_t kOBGiopHeaderSize = 12;

enum OBGiopMessageType : CORBA_Octet {
  OB_GIOP_Request = 0,
  OB_GIOP_Reply = 1,
  OB_GIOP_CancelRequest = 2,
  OB_GIOP_LocateRequest = 3,
  OB_GIOP_LocateReply = 4,
  OB_GIOP_CloseConnection = 5,
  OB_GIOP_MessageError = 6,
  OB_GIOP_Fragment = 7
};

enum OBGiopReplyStatus : CORBA_ULong {
  OB_GIOP_NO_EXCEPTION = 0,
  OB_GIOP_USER_EXCEPTION = 1,
  OB_GIOP_SYSTEM_EXCEPTION = 2,
  OB_GIOP_LOCATION_FORWARD = 3,
  OB_GIOP_LOCATION_FORWARD_PERM = 4,
  OB_GIOP_NEEDS_ADDRESSING_MODE = 5
};

struct OBGiopMessageHeader {
  CORBA_Octet minor = 0;
  bool littleEndian = false;
  bool moreFragments = false;
  CORBA_Octet type = 0;
  CORBA_ULong size = 0;  // bytes after the 12-byte header
};

// Parses a message header: "GIOP", version 1.0 to 1.2, valid flags. False for
// anything else.
bool OBParseGiopHeader(const unsigned char* bytes, OBGiopMessageHeader& header);
// Writes a message header in host byte order.
void OBWriteGiopHeader(unsigned char* at, CORBA_Octet minor, CORBA_Octet type, CORBA_ULong size);

// The request header's size, the message header included; for 1.2 padded to 8.
CORBA_ULong OBGiopRequestHeaderSize(CORBA_Octet minor, size_t keyLength, const char* operation);
// The 1.2 header size before its padding (a request without arguments ends there).
CORBA_ULong OBGiopRequestHeaderSizeUnpadded(CORBA_Octet minor, size_t keyLength, const char* operation);
// Writes the request header at the start of `buffer`, whose length is the
// message's (header and arguments). `messageLength` is what will be sent.
void OBWriteGiopRequestHeader(OBBuffer& buffer, CORBA_ULong messageLength, CORBA_Octet minor,
                              CORBA_ULong requestId, bool responseExpected,
                              const std::vector<unsigned char>& objectKey, const char* operation);

struct OBGiopReplyHeader {
  CORBA_ULong requestId = 0;
  CORBA_ULong status = 0;
  CORBA_ULong bodyOffset = 0;  // from the message start
};
// Parses the reply header of a whole reply message (CORBA_MARSHAL when short).
// A 1.2 body starts at the next multiple of 8, or at the end when there is none.
OBGiopReplyHeader OBParseGiopReplyHeader(const OBBuffer& message, CORBA_Octet minor, bool swap);

#endif  // NORVEX_GIOP_OB_GIOP_MESSAGE_H
