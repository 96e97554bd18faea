// OBChannel: a reference's invocation channel, bound to one target (endpoint,
// object key, GIOP version). A stub takes the channel once per call and uses
// it for both the header size and the invocation, so a location forward that
// retargets the reference meanwhile (from another thread) cannot mix targets.
//
//   headerSize(op)   bytes of the request header for this operation; the
//                    stub's arguments follow at that offset.
//   invoke(...)      two-way: writes the header into the buffer, sends the
//                    request, waits for the reply and leaves the whole reply
//                    message in the same buffer (resized, data start 8-aligned).
//                    Returns the body offset and the flags swap, user
//                    exception, location forward. SYSTEM_EXCEPTION replies and
//                    transport failures are thrown as CORBA system exceptions.
//   invokeOneway     sends the request and returns; there is no reply.
//
// The two invocation settings of a reference: `timeoutMs` is the reply
// timeout (0: the ORB's configured call timeout; a oneway, which gets no
// timeout, uses the configured one for sending); `resend` allows sending a
// request once more, on a new connection, when it cannot have reached the
// server: the pooled connection failed before any byte of it was written, or
// the server answered with CloseConnection (which by protocol means it did
// not process the request). A two-way request that finds its pooled
// connection closed by the server while it was idle goes once on a new
// connection whatever the setting, as a check before use would have sent it
// there (see giop/ob_giop_channel.h).
//
// A caller that will read the reply body as unsigned longs followed by an
// octet sequence ending the body (a result and a text answer) may say so with
// an OBOctetAnswer: the channel may then receive a sequence's octets (from
// kOBOctetAnswerMinimum on) straight into storage of their own, which the
// caller adopts, instead of into the buffer. When it does (`received`), the buffer ends right after the
// sequence's length; otherwise the whole reply is in the buffer as usual.
//
// Location-forward limit: invoke() counts consecutive forward replies on the
// calling thread (a stub repeats a forwarded call on the same thread, through
// _OB_forward and the same operation); the forward after the limit
// (OBOrbSettings::forwardLimit, 10) raises CORBA_TRANSIENT (COMPLETED_NO).
// Any other outcome of an invocation ends the chain; so does a failing
// _OB_forward.
#ifndef NORVEX_OBJECT_OB_CHANNEL_H
#define NORVEX_OBJECT_OB_CHANNEL_H

#include <memory>

#include "norvex/base/corba_types.h"
#include "norvex/cdr/ob_buffer.h"

class OBIor;

struct OBReplyInfo {
  CORBA_ULong offset = 0;  // of the reply body, from the buffer's data start
  bool swap = false;       // the reply's byte order differs from the host's
  bool userException = false;
  bool forward = false;  // LOCATION_FORWARD or LOCATION_FORWARD_PERM: the body is an IOR
};

// Shorter sequences are not worth storage of their own: they stay in the buffer.
constexpr CORBA_ULong kOBOctetAnswerMinimum = 64 * 1024;

struct OBOctetAnswer {
  CORBA_ULong leadingULongs = 0;  // unsigned longs of the body before the sequence
  // Set by the channel when it received the octets apart from the buffer; the
  // storage is of the form OBFixSeq<CORBA_Octet>::freebuf() releases.
  bool received = false;
  CORBA_ULong length = 0;
  std::unique_ptr<CORBA_Octet[]> octets;
};

class OBChannel {
 public:
  OBChannel() = default;
  OBChannel(const OBChannel&) = delete;
  OBChannel& operator=(const OBChannel&) = delete;
  virtual ~OBChannel();

  virtual CORBA_ULong headerSize(const char* operation) const = 0;
  OBReplyInfo invoke(const char* operation, OBBuffer& buffer, CORBA_ULong timeoutMs, bool resend,
                     OBOctetAnswer* answer = nullptr);
  void invokeOneway(const char* operation, OBBuffer& buffer, bool resend);
  // The channel for a forwarded reference; by default the IIOP channel of its
  // first usable IIOP profile (null when it has none).
  virtual std::shared_ptr<OBChannel> channelFor(const OBIor& ior) const;

 protected:
  // `answer` may be null, and a channel may leave it unused.
  virtual OBReplyInfo doInvoke(const char* operation, OBBuffer& buffer, CORBA_ULong timeoutMs, bool resend,
                               OBOctetAnswer* answer) = 0;
  virtual void doInvokeOneway(const char* operation, OBBuffer& buffer, bool resend) = 0;
};

// The GIOP-over-IIOP channel for an IOR, or null when it has no usable IIOP profile.
std::shared_ptr<OBChannel> OBMakeChannel(const OBIor& ior);

// Ends the calling thread's chain of location forwards (a forward that could
// not be followed).
void OBEndForwardChain() noexcept;

#endif  // NORVEX_OBJECT_OB_CHANNEL_H
