// OBGiopChannel: the invocation channel of GIOP over IIOP (TCP).
//
// Bound to one endpoint, object key and GIOP version: 1.2 unless the profile
// is IIOP 1.0/1.1 or the settings say 1.0 (then 1.0). Each invocation takes a
// connection from the pool, sends the request with a new request id, and (for
// two-way calls) reads the reply on the caller's thread; the connection goes
// back to the pool only after a complete, well-formed exchange.
//
// Failures (see also giop/ob_giop_receive.h):
//   name resolution or connect fails or
//   outlasts the connect timeout or the
//   call's deadline (whichever is first)    CORBA_TRANSIENT, COMPLETED_NO
//   call deadline passes before a byte of
//   the request went out                    CORBA_TIMEOUT, COMPLETED_NO
//   call deadline passes while sending      CORBA_TIMEOUT, COMPLETED_MAYBE
//   request over the maximum message size   CORBA_IMP_LIMIT, COMPLETED_NO
//   pooled connection the server closed
//   while it was idle: the send fails, or
//   CloseConnection or end of file comes
//   before any byte of the reply, and the
//   peer acknowledged no byte of this
//   request                                 send once more on a new connection
//                                           (once a call, whatever the resend
//                                           setting: nothing reached the server)
//   CloseConnection instead of the reply    send once more on a new connection
//                                           when the resend setting allows,
//                                           else (or the second time)
//                                           CORBA_TRANSIENT, COMPLETED_NO
//   end of file before the reply once a
//   byte of the request may have reached
//   the server, or a reset                  CORBA_COMM_FAILURE, COMPLETED_MAYBE
//   write fails after bytes went out        CORBA_COMM_FAILURE, COMPLETED_MAYBE
//   reply to another request id             CORBA_COMM_FAILURE, COMPLETED_MAYBE
//   SYSTEM_EXCEPTION reply                  that exception (unknown ids: UNKNOWN)
//   NEEDS_ADDRESSING_MODE reply             CORBA_NO_IMPLEMENT, COMPLETED_NO
// Pooled connections are not checked before a two-way request (that costs a
// system call a call); a oneway request, which gets no reply to reveal a
// closed connection, takes a checked one.
// Nothing of a request or reply body is ever logged or put in a reason text.
#ifndef NORVEX_GIOP_OB_GIOP_CHANNEL_H
#define NORVEX_GIOP_OB_GIOP_CHANNEL_H

#include <memory>
#include <vector>

#include "norvex/iiop/ob_connection_pool.h"
#include "norvex/object/ob_channel.h"

class OBGiopChannel : public OBChannel {
 public:
  OBGiopChannel(OBEndpoint endpoint, std::vector<unsigned char> objectKey, CORBA_Octet giopMinor);

  CORBA_ULong headerSize(const char* operation) const override;
  CORBA_Octet giopMinor() const noexcept { return minor_; }
  const OBEndpoint& endpoint() const noexcept { return endpoint_; }

 protected:
  OBReplyInfo doInvoke(const char* operation, OBBuffer& buffer, CORBA_ULong timeoutMs, bool resend,
                       OBOctetAnswer* answer) override;
  void doInvokeOneway(const char* operation, OBBuffer& buffer, bool resend) override;

 private:
  // Writes the header and returns how many bytes of the buffer to send.
  CORBA_ULong prepare(const char* operation, OBBuffer& buffer, CORBA_ULong requestId, bool responseExpected,
                      CORBA_ULong maxMessageSize) const;

  OBEndpoint endpoint_;
  std::vector<unsigned char> objectKey_;
  CORBA_Octet minor_;
  // The endpoint's idle connections, looked up once; the place stays while
  // the channel does.
  const OBConnectionPool::SlotRef slot_;
};

#endif  // NORVEX_GIOP_OB_GIOP_CHANNEL_H
