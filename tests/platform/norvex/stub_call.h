// A stub written the way the generated stubs are (missing channel, header
// size, count, buffer, marshal, invoke, forward by calling itself again, user
// exception, result), for the tests of the ORB underneath.
#ifndef TESSARAN_TESTS_PLATFORM_NORVEX_STUB_CALL_H
#define TESSARAN_TESTS_PLATFORM_NORVEX_STUB_CALL_H

#include <cstring>
#include <memory>
#include <string>

#include "norvex/norvex.h"

namespace norvex_test {

// Two-way operation `operation`: one octet-sequence argument, an unsigned long
// result and an out octet sequence (as the report server's operations). Like
// the generated stubs it lets the channel receive a large answer apart;
// `receivedApart` tells whether it did.
inline CORBA_ULong CallTextOperation(CORBA_Object* target, const char* operation,
                                     const OBFixSeq<CORBA_Octet>& in, OBFixSeq<CORBA_Octet>*& answer,
                                     bool* receivedApart = nullptr) {
  const std::shared_ptr<OBChannel> channel = target->_OB_channel();
  if (!channel) throw CORBA_NO_IMPLEMENT("", 0, CORBA_COMPLETED_NO);
  const CORBA_ULong headerSize = channel->headerSize(operation);
  CORBA_ULong size = headerSize;
  OBMarshalCount(in, size);
  OBBuffer buffer(size);
  OBWritePos out(buffer, headerSize);
  OBMarshal(in, out);
  OBOctetAnswer octets;
  octets.leadingULongs = 1;
  const OBReplyInfo reply =
      channel->invoke(operation, buffer, target->_OB_timeout(), target->_OB_resend(), &octets);
  OBReadPos pos(buffer, reply.offset);
  if (reply.forward) {
    target->_OB_forward(pos, reply.swap);
    buffer.free();
    return CallTextOperation(target, operation, in, answer, receivedApart);
  }
  if (reply.userException) throw CORBA_UNKNOWN("", 0, CORBA_COMPLETED_NO);
  CORBA_ULong result = 0;
  OBUnmarshal(result, pos, reply.swap);
  std::unique_ptr<OBFixSeq<CORBA_Octet> > read(new OBFixSeq<CORBA_Octet>);
  if (octets.received) {
    CORBA_ULong length = 0;
    OBUnmarshal(length, pos, reply.swap);
    if (length != octets.length) OBThrowMarshal("answer length differs");
    read->replace(length, length, octets.octets.release(), true);
  } else {
    OBUnmarshal(*read, pos, reply.swap);
  }
  if (receivedApart != nullptr) *receivedApart = octets.received;
  answer = read.release();
  return result;
}

inline OBFixSeq<CORBA_Octet> Text(const char* text) {
  OBFixSeq<CORBA_Octet> seq;
  seq.length(static_cast<CORBA_ULong>(std::strlen(text)));
  if (seq.length() != 0) std::memcpy(&seq[0], text, seq.length());
  return seq;
}

inline std::string TextOf(const OBFixSeq<CORBA_Octet>& seq) {
  return seq.length() == 0 ? std::string()
                           : std::string(reinterpret_cast<const char*>(&seq[0]), seq.length());
}

// A oneway operation with one octet-sequence argument.
inline void CallOneway(CORBA_Object* target, const char* operation, const OBFixSeq<CORBA_Octet>& in) {
  const std::shared_ptr<OBChannel> channel = target->_OB_channel();
  if (!channel) throw CORBA_NO_IMPLEMENT("", 0, CORBA_COMPLETED_NO);
  const CORBA_ULong headerSize = channel->headerSize(operation);
  CORBA_ULong size = headerSize;
  OBMarshalCount(in, size);
  OBBuffer buffer(size);
  OBWritePos out(buffer, headerSize);
  OBMarshal(in, out);
  channel->invokeOneway(operation, buffer, target->_OB_resend());
}

}  // namespace norvex_test

#endif  // TESSARAN_TESTS_PLATFORM_NORVEX_STUB_CALL_H
