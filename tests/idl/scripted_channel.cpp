/*
 * Scripted replies for the stub tests, built as CDR body writers, and a channel that plays them
 * back. ResultAndText, UserException and Forward each wrap a lambda that writes a reply body, and
 * BoundReference binds a fresh reference to a given channel. On a two-way invoke the channel
 * records the request after its announced header, chooses the next reply, and answers "_is_a"
 * itself from supportedIds. It then overwrites the caller's buffer with a zeroed reply header plus
 * that body and reports the offset, byte swap and exception or forward kind. A oneway invoke is
 * only recorded.
 */
#include "scripted_channel.h"

#include <cstring>

namespace idl_test {

namespace {

giop_test::ProfileSpec AnyProfile() {
  giop_test::ProfileSpec profile;
  // The profile only has to parse into an IOR; its port is never used for a connection.
  profile.port = 1;  // never connected: the scripted channel stands in
  return profile;
}

// The string argument of "_is_a", read from the request body at `offset`
// bytes after the message start (host byte order).
std::string IsAArgument(const std::vector<uint8_t>& body, size_t offset) {
  // Pads the string's length word to a 4-byte boundary counted from the message start. Offset 16
  // gives at 0; offset 13 gives (16 / 4 * 4) - 13 = 3 padding bytes.
  size_t at = (offset + 3) / 4 * 4 - offset;
  uint32_t length = 0;
  std::memcpy(&length, body.data() + at, 4);
  // The CDR length counts the terminating NUL, so one byte fewer is taken.
  return std::string(reinterpret_cast<const char*>(body.data() + at + 4), length - 1);
}

}  // namespace

ScriptedReply ResultAndText(uint32_t result, const std::string& answer, bool bigEndian) {
  ScriptedReply reply;
  reply.bigEndian = bigEndian;
  reply.body = [=](giop_test::CdrWriter& w) {
    // The answer goes out as an octet sequence, a length word followed by its bytes, written in
    // the reply's byte order after the result.
    w.ulong(result).octetSeq(std::vector<uint8_t>(answer.begin(), answer.end()));
  };
  return reply;
}

ScriptedReply UserException(const std::string& id) {
  ScriptedReply reply;
  reply.kind = ScriptedReply::kUserException;
  // A user exception body here is the repository id string alone, with no members.
  reply.body = [=](giop_test::CdrWriter& w) { w.string(id); };
  return reply;
}

ScriptedReply Forward() {
  ScriptedReply reply;
  reply.kind = ScriptedReply::kForward;
  // Which channel the forwarded reference gets is decided by channelFor, not by this IOR's
  // profile.
  reply.body = [](giop_test::CdrWriter& w) { giop_test::WriteIor(w, "IDL:Forwarded:1.0", {AnyProfile()}); };
  return reply;
}

CORBA_Object* BoundReference(const std::shared_ptr<OBChannel>& channel) {
  const OBIor ior = OBIor::fromString(giop_test::IorString("IDL:Scripted:1.0", {AnyProfile()}).c_str());
  CORBA_Object_var obj(new CORBA_Object);
  obj->_OB_bind(ior, channel);
  return obj._retn();
}

std::shared_ptr<OBChannel> ScriptedChannel::channelFor(const OBIor&) const {
  // Every reference parsed from a reply by this channel, such as a forward, goes to forwardTarget
  // when it is set, otherwise back to this same channel. shared_from_this yields a pointer to
  // const in this const method, hence the cast.
  if (forwardTarget) return forwardTarget;
  return std::const_pointer_cast<ScriptedChannel>(shared_from_this());
}

void ScriptedChannel::record(const char* operation, const OBBuffer& buffer, bool oneway) {
  SentRequest request;
  request.operation = operation;
  // Only the bytes after the announced header are kept, so tests compare argument bytes whose
  // alignment was counted from the message start.
  request.body.assign(buffer.data() + headerSize_, buffer.data() + buffer.length());
  request.oneway = oneway;
  requests.push_back(std::move(request));
}

ScriptedReply ScriptedChannel::nextReply(const SentRequest& request) {
  if (request.operation == "_is_a") {
    // "_is_a" is answered without taking a scripted reply, so narrowing does not shift the script.
    const bool yes = supportedIds.count(IsAArgument(request.body, headerSize_)) != 0;
    ScriptedReply reply;
    reply.body = [yes](giop_test::CdrWriter& w) { w.boolean(yes); };
    return reply;
  }
  // An empty script answers result 0 with an empty text. The last reply is never popped, so it
  // repeats for every later call.
  if (replies_.empty()) return ResultAndText(0, "");
  ScriptedReply reply = replies_.front();
  if (replies_.size() > 1) replies_.pop_front();
  return reply;
}

OBReplyInfo ScriptedChannel::doInvoke(const char* operation, OBBuffer& buffer, CORBA_ULong, bool,
                                      OBOctetAnswer*) {
  record(operation, buffer, false);
  if (watchForwardChains) {
    size_t live = 0;
    // A non-null raw() on an earlier attempt's buffer means that attempt's request storage is
    // still held.
    for (const OBBuffer* earlier : chain_) live += earlier->raw() != nullptr ? 1 : 0;
    liveEarlierBuffers.push_back(live);
  }

  const ScriptedReply reply = nextReply(requests.back());
  giop_test::CdrWriter w(!reply.bigEndian);
  // A zeroed placeholder of kReplyHeaderSize bytes, so body alignment counts from the message
  // start exactly as info.offset tells the stub.
  w.raw(std::vector<uint8_t>(kReplyHeaderSize, 0));
  if (reply.body) reply.body(w);
  buffer.resize(static_cast<CORBA_ULong>(w.size()));
  // The reply replaces the request in the caller's buffer, which is resized to fit it.
  std::memcpy(buffer.data(), w.bytes().data(), w.size());

  OBReplyInfo info;
  info.offset = kReplyHeaderSize;
  // A swap is needed when the reply's order differs from the host. A big-endian reply on a
  // little-endian host gives true; a little-endian one there gives false.
  info.swap = reply.bigEndian == OBHostIsLittleEndian();
  info.userException = reply.kind == ScriptedReply::kUserException;
  info.forward = reply.kind == ScriptedReply::kForward;
  // While forwards continue, this attempt's buffer address is kept so the next attempt can check
  // it. Any other reply ends the chain.
  if (info.forward && watchForwardChains) {
    chain_.push_back(&buffer);
  } else {
    chain_.clear();
  }
  return info;
}

void ScriptedChannel::doInvokeOneway(const char* operation, OBBuffer& buffer, bool) {
  // Oneway calls take no scripted reply and leave the buffer as it is.
  record(operation, buffer, true);
}

}  // namespace idl_test
