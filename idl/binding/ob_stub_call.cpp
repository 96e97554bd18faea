/*
 * Carries out the non-template steps of a stub call. The constructor fixes the channel and the
 * header size. invoke sends the marshalled buffer and points the shared in_ cursor and swap_ flag
 * at the reply body. The read helpers then take that body in order through the same cursor, so
 * marshal must come before invoke and all reads must come after it.
 */
#include "binding/ob_stub_call.h"

#include <cstring>

OBStubCall::OBStubCall(CORBA_Object* target, const char* operation)
    : target_(target), operation_(operation), channel_(target->_OB_channel()), headerSize_(0) {
  if (!channel_) throw CORBA_NO_IMPLEMENT("", 0, CORBA_COMPLETED_NO);
  // marshal starts counting and writing arguments at this offset, so it has to be set here, before
  // any marshal.
  headerSize_ = channel_->headerSize(operation);
}

OBStubCall::Outcome OBStubCall::invoke() {
  // octetAnswer_ goes to the channel only after invokeTwoWayForTextAnswer set leadingULongs;
  // otherwise the answer arrives in buffer_ like any other reply.
  const OBReplyInfo reply =
      channel_->invoke(operation_, buffer_, target_->_OB_timeout(), target_->_OB_resend(),
                       octetAnswer_.leadingULongs != 0 ? &octetAnswer_ : nullptr);
  in_ = OBReadPos(buffer_, reply.offset);
  swap_ = reply.swap;
  if (reply.forward) {
    target_->_OB_forward(in_, swap_);
    // The cursor is cleared before the buffer is freed, so no read position is left pointing into
    // freed storage while the stub repeats the call.
    in_ = OBReadPos();
    buffer_.free();
    return kForwarded;
  }
  userException_ = reply.userException;
  return kReply;
}

void OBStubCall::invokeOneway() { channel_->invokeOneway(operation_, buffer_, target_->_OB_resend()); }

void OBStubCall::raiseUnknown() { throw CORBA_UNKNOWN("", 0, CORBA_COMPLETED_NO); }

bool OBStubCall::replyCarries(const char* id) const {
  // Read through a copy: a match is read again from the start of the body.
  OBReadPos pos = in_;
  CORBA_ULong length = 0;
  OBUnmarshal(length, pos, swap_);
  // Without this check, a zero length would make text[length - 1] read one byte before the id.
  if (length == 0) OBThrowMarshal("repository id without its NUL");
  const unsigned char* text = pos.take(length);
  if (text[length - 1] != '\0') OBThrowMarshal("repository id without its NUL");
  // The received length (with its NUL) first, so a shorter id is never read past.
  const size_t expected = std::strlen(id) + 1;
  // For example, an id of 9 characters gives expected 10: a received length of 10 with equal bytes
  // matches, while a length of 9 fails without memcmp running.
  return length == expected && std::memcmp(text, id, expected) == 0;
}

char* OBStubCall::readString() {
  CORBA_String_var text;
  OBUnmarshal(text, in_, swap_);
  // _retn hands the string to the caller; if OBUnmarshal throws, the var frees whatever it already
  // held.
  return text._retn();
}

CORBA_Object* OBStubCall::readObject() {
  CORBA_Object* obj = nullptr;
  OBUnmarshal(obj, in_, swap_);
  return obj;
}

std::unique_ptr<OBFixSeq<CORBA_Octet> > OBStubCall::readOctets() {
  // When the channel did not receive the sequence in its own storage, the sequence is decoded from
  // buffer_ like any other value.
  if (!octetAnswer_.received) return readNew<OBFixSeq<CORBA_Octet> >();
  const CORBA_ULong length = read<CORBA_ULong>();
  if (length != octetAnswer_.length) OBThrowMarshal("answer length differs from the one received");
  std::unique_ptr<OBFixSeq<CORBA_Octet> > answer(new OBFixSeq<CORBA_Octet>());
  answer->replace(length, length, octetAnswer_.octets.get(), true);
  octetAnswer_.octets.release();  // the sequence owns it now
  // Cleared so that a later readOctets decodes from the buffer instead of adopting storage that
  // was already handed over.
  octetAnswer_.received = false;
  return answer;
}
