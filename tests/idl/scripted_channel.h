// An invocation channel that answers from a script instead of a server, for
// the stub tests: it records each request's operation and argument bytes and
// replies with scripted bodies in either byte order, user exceptions and
// location forwards. References bound to it behave as remote references.
#ifndef TESSARAN_TESTS_IDL_SCRIPTED_CHANNEL_H
#define TESSARAN_TESTS_IDL_SCRIPTED_CHANNEL_H

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "norvex/norvex.h"
#include "support/giop_script_peer.h"

namespace idl_test {

// One scripted reply. Its body is written after the reply header, in the
// reply's byte order, with alignment counted from the message start.
struct ScriptedReply {
  enum Kind { kNormal, kUserException, kForward };
  Kind kind = kNormal;
  bool bigEndian = false;
  std::function<void(giop_test::CdrWriter&)> body;
};

// An unsigned long result and an answer text.
ScriptedReply ResultAndText(uint32_t result, const std::string& answer, bool bigEndian = false);
// A user exception carrying `id` (and nothing else).
ScriptedReply UserException(const std::string& id);
// A location forward to a reference whose channel is the forwarding channel's
// forward target.
ScriptedReply Forward();

struct SentRequest {
  std::string operation;
  std::vector<uint8_t> body;  // the bytes after the header the channel announced
  bool oneway = false;
};

class ScriptedChannel : public OBChannel, public std::enable_shared_from_this<ScriptedChannel> {
 public:
  static constexpr CORBA_ULong kReplyHeaderSize = 24;

  // `headerSize`: what the channel announces as the request header's size, so
  // the arguments start there and align from the message start.
  explicit ScriptedChannel(CORBA_ULong headerSize = 16) : headerSize_(headerSize) {}

  // Two-way invocations take these replies in turn; the last one repeats.
  // "_is_a" is answered from `supportedIds` instead.
  // Scripting anew also forgets an unfinished chain of forwards.
  void script(std::vector<ScriptedReply> replies) {
    replies_.assign(replies.begin(), replies.end());
    chain_.clear();
  }
  std::set<std::string> supportedIds;
  // The channel of a forwarded reference; this one when null.
  std::shared_ptr<OBChannel> forwardTarget;

  std::vector<SentRequest> requests;
  // With `watchForwardChains` set, for each two-way invocation: how many
  // request buffers of the earlier attempts of the same call (its chain of
  // forwards to this channel) still held storage. The channel keeps those
  // buffers' addresses until a reply that is no forward, so set it only for
  // calls whose forwards end in this channel's reply or the forward limit.
  bool watchForwardChains = false;
  std::vector<size_t> liveEarlierBuffers;

  CORBA_ULong headerSize(const char*) const override { return headerSize_; }
  std::shared_ptr<OBChannel> channelFor(const OBIor&) const override;

 protected:
  OBReplyInfo doInvoke(const char* operation, OBBuffer& buffer, CORBA_ULong timeoutMs, bool resend,
                       OBOctetAnswer* answer) override;
  void doInvokeOneway(const char* operation, OBBuffer& buffer, bool resend) override;

 private:
  void record(const char* operation, const OBBuffer& buffer, bool oneway);
  ScriptedReply nextReply(const SentRequest& request);

  CORBA_ULong headerSize_;
  std::deque<ScriptedReply> replies_;
  std::vector<const OBBuffer*> chain_;
};

// A new plain reference (count 1) bound to `channel`.
CORBA_Object* BoundReference(const std::shared_ptr<OBChannel>& channel);
// A new client object of class T (count 1) bound to `channel`.
template <class T>
T* BoundStub(const std::shared_ptr<OBChannel>& channel) {
  CORBA_Object_var plain(BoundReference(channel));
  T* stub = new T;
  stub->_OB_copyFrom(plain.in());
  return stub;
}

}  // namespace idl_test

#endif  // TESSARAN_TESTS_IDL_SCRIPTED_CHANNEL_H
