#include "norvex/giop/ob_giop_channel.h"

#include <atomic>
#include <string>
#include <utility>

#include "norvex/cdr/ob_cdr_pos.h"
#include "norvex/cdr/ob_marshal_basic.h"
#include "norvex/cdr/ob_marshal_string.h"
#include "norvex/except/system_exceptions.h"
#include "norvex/giop/ob_giop_message.h"
#include "norvex/giop/ob_giop_receive.h"
#include "norvex/iiop/ob_ior.h"
#include "norvex/object/corba_orb.h"

namespace {

CORBA_ULong NextRequestId() {
  static std::atomic<CORBA_ULong> next(1);
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Why a send attempt did not get through.
enum class SendResult { sent, nothingWritten, partlyWritten, timedOutUnsent, timedOut };

SendResult Send(OBConnection& connection, const OBBuffer& buffer, CORBA_ULong length,
                const OBDeadline& deadline) {
  size_t written = 0;
  switch (connection.write(buffer.data(), length, deadline, written)) {
    case OBConnection::Io::ok:
      return SendResult::sent;
    case OBConnection::Io::timeout:
      return written == 0 ? SendResult::timedOutUnsent : SendResult::timedOut;
    default:
      return written == 0 ? SendResult::nothingWritten : SendResult::partlyWritten;
  }
}

[[noreturn]] void ThrowSendFailure(SendResult result) {
  if (result == SendResult::timedOutUnsent) {
    // The time ran out (a slow connect, say) before a byte of it went out.
    throw CORBA_TIMEOUT("request not sent within the call timeout", 0, CORBA_COMPLETED_NO);
  }
  if (result == SendResult::timedOut) {
    throw CORBA_TIMEOUT("request not sent within the call timeout", 0, CORBA_COMPLETED_MAYBE);
  }
  if (result == SendResult::nothingWritten) {
    throw CORBA_COMM_FAILURE("connection failed before the request was sent", 0, CORBA_COMPLETED_NO);
  }
  throw CORBA_COMM_FAILURE("connection failed while sending the request", 0, CORBA_COMPLETED_MAYBE);
}

// The connection of one exchange: dropped (closed) unless given back.
class Exchange {
 public:
  enum class Take { pooled, checked, fresh };
  Exchange(OBConnectionPool::Slot& slot, const OBConnectDeadline& connectDeadline, Take take)
      : slot_(slot), lease_(Acquire(slot, connectDeadline, take)) {}
  OBConnection& connection() { return *lease_.connection; }
  bool reused() const { return lease_.reused; }
  void giveBack(size_t maxIdle) {
    OBConnectionPool::instance().release(slot_, std::move(lease_.connection), maxIdle);
  }

 private:
  static OBConnectionPool::Lease Acquire(OBConnectionPool::Slot& slot,
                                         const OBConnectDeadline& connectDeadline, Take take) {
    OBConnectionPool& pool = OBConnectionPool::instance();
    switch (take) {
      case Take::checked:
        return pool.acquireChecked(slot, connectDeadline);
      case Take::fresh:
        return pool.acquireNew(slot, connectDeadline);
      default:
        return pool.acquire(slot, connectDeadline);
    }
  }

  OBConnectionPool::Slot& slot_;
  OBConnectionPool::Lease lease_;
};

// Connecting ends at the connect timeout or at the call's own deadline,
// whichever comes first: a slow name server or connect cannot stretch a call.
OBConnectDeadline ConnectDeadline(const OBOrbSettings& settings, const OBDeadline& callDeadline) {
  OBConnectDeadline connect;
  connect.timeoutMs = settings.connectTimeoutMs;
  connect.call = callDeadline;
  return connect;
}

[[noreturn]] void ThrowSystemExceptionReply(const OBBuffer& buffer, CORBA_ULong offset, bool swap) {
  OBReadPos in(buffer, offset);
  CORBA_String_var id;
  CORBA_ULong minor = 0;
  CORBA_ULong completed = 0;
  OBUnmarshal(id, in, swap);
  OBUnmarshal(minor, in, swap);
  OBUnmarshal(completed, in, swap);
  const CORBA_CompletionStatus status = completed <= CORBA_COMPLETED_MAYBE
                                            ? static_cast<CORBA_CompletionStatus>(completed)
                                            : CORBA_COMPLETED_MAYBE;
  OBThrowSystemException(id.in(), minor, status, "system exception reported by the server");
}

}  // namespace

OBGiopChannel::OBGiopChannel(OBEndpoint endpoint, std::vector<unsigned char> objectKey, CORBA_Octet giopMinor)
    : endpoint_(std::move(endpoint)),
      objectKey_(std::move(objectKey)),
      minor_(giopMinor),
      slot_(OBConnectionPool::instance().slot(endpoint_)) {}

CORBA_ULong OBGiopChannel::headerSize(const char* operation) const {
  return OBGiopRequestHeaderSize(minor_, objectKey_.size(), operation);
}

CORBA_ULong OBGiopChannel::prepare(const char* operation, OBBuffer& buffer, CORBA_ULong requestId,
                                   bool responseExpected, CORBA_ULong maxMessageSize) const {
  const CORBA_ULong header = headerSize(operation);
  if (buffer.length() < header) {
    throw CORBA_MARSHAL("request buffer shorter than its header", 0, CORBA_COMPLETED_NO);
  }
  // A 1.2 request without arguments ends with its header, unpadded.
  const CORBA_ULong length = buffer.length() == header
                                 ? OBGiopRequestHeaderSizeUnpadded(minor_, objectKey_.size(), operation)
                                 : buffer.length();
  if (length > maxMessageSize) {
    const std::string reason = "request larger than the maximum message size: " + std::to_string(length) +
                               " bytes, more than " + std::to_string(maxMessageSize) +
                               " (TESSARAN_ORB_MAX_MESSAGE)";
    throw CORBA_IMP_LIMIT(reason.c_str(), 0, CORBA_COMPLETED_NO);
  }
  OBWriteGiopRequestHeader(buffer, length, minor_, requestId, responseExpected, objectKey_, operation);
  return length;
}

OBReplyInfo OBGiopChannel::doInvoke(const char* operation, OBBuffer& buffer, CORBA_ULong timeoutMs,
                                    bool resend, OBOctetAnswer* answer) {
  const OBOrbSettings settings = CORBA_ORB::settings();
  const CORBA_ULong requestId = NextRequestId();
  const CORBA_ULong length = prepare(operation, buffer, requestId, true, settings.maxMessageSize);
  const OBDeadline deadline = OBDeadline::after(timeoutMs != 0 ? timeoutMs : settings.callTimeoutMs);
  // Sending once more needs the request bytes intact: a CloseConnection is read
  // into a header of its own and never touches the buffer.
  bool resent = false;
  bool replaced = false;  // a pooled connection found closed, replaced by a new one
  for (;;) {
    Exchange exchange(*slot_, ConnectDeadline(settings, deadline),
                      replaced ? Exchange::Take::fresh : Exchange::Take::pooled);
    // A pooled connection the server closed while it was idle is noticed only
    // now, by this request. When none of the request can have reached the
    // server, it goes once on a new connection: what checking the idle
    // connection before use would have done.
    const bool mayReplace = exchange.reused() && !replaced;
    const unsigned long long before = exchange.connection().bytesWritten();
    const SendResult sent = Send(exchange.connection(), buffer, length, deadline);
    if (mayReplace && (sent == SendResult::nothingWritten ||
                       (sent == SendResult::partlyWritten && !exchange.connection().acknowledgedSince(before)))) {
      replaced = true;
      continue;
    }
    if (sent != SendResult::sent) ThrowSendFailure(sent);

    bool swap = false;
    bool reusable = false;
    const OBIncoming incoming = OBReceiveReply(exchange.connection(), minor_, requestId, deadline,
                                               settings.maxMessageSize, buffer, swap, reusable, answer);
    if (incoming == OBIncoming::closedBeforeReply) {
      // End of file before a byte of the reply: a server that closed the
      // connection before the request came answers its bytes with a reset and
      // never acknowledges one; once any was acknowledged, it may have run.
      // (A reset instead of the end of file is never taken for that: a server
      // that read the request and then reset the connection may not have
      // acknowledged it yet.)
      if (mayReplace && !exchange.connection().acknowledgedSince(before)) {
        replaced = true;
        continue;
      }
      throw CORBA_COMM_FAILURE("connection closed before the reply", 0, CORBA_COMPLETED_MAYBE);
    }
    if (incoming == OBIncoming::closeConnection) {
      // By protocol the server did not process the request.
      if (mayReplace) {
        replaced = true;
        continue;
      }
      if (resend && !resent) {
        resent = true;
        continue;
      }
      throw CORBA_TRANSIENT("server closed the connection without replying", 0, CORBA_COMPLETED_NO);
    }
    const OBGiopReplyHeader reply = OBParseGiopReplyHeader(buffer, minor_, swap);
    if (reply.requestId != requestId) {
      throw CORBA_COMM_FAILURE("reply to another request", 0, CORBA_COMPLETED_MAYBE);
    }
    if (reusable) exchange.giveBack(settings.maxIdleConnectionsPerEndpoint);

    OBReplyInfo info;
    info.offset = reply.bodyOffset;
    info.swap = swap;
    switch (reply.status) {
      case OB_GIOP_NO_EXCEPTION:
        return info;
      case OB_GIOP_USER_EXCEPTION:
        info.userException = true;
        return info;
      case OB_GIOP_LOCATION_FORWARD:
      case OB_GIOP_LOCATION_FORWARD_PERM:
        info.forward = true;
        return info;
      case OB_GIOP_SYSTEM_EXCEPTION:
        ThrowSystemExceptionReply(buffer, reply.bodyOffset, swap);
      case OB_GIOP_NEEDS_ADDRESSING_MODE:
        throw CORBA_NO_IMPLEMENT("server needs another addressing mode", 0, CORBA_COMPLETED_NO);
      default:
        throw CORBA_COMM_FAILURE("reply with an unknown status", 0, CORBA_COMPLETED_MAYBE);
    }
  }
}

void OBGiopChannel::doInvokeOneway(const char* operation, OBBuffer& buffer, bool resend) {
  const OBOrbSettings settings = CORBA_ORB::settings();
  const CORBA_ULong length = prepare(operation, buffer, NextRequestId(), false, settings.maxMessageSize);
  const OBDeadline deadline = OBDeadline::after(settings.callTimeoutMs);
  for (bool retried = false;; retried = true) {
    // No reply will tell whether the connection was still open: it is checked first.
    Exchange exchange(*slot_, ConnectDeadline(settings, deadline), Exchange::Take::checked);
    const SendResult sent = Send(exchange.connection(), buffer, length, deadline);
    if (sent == SendResult::nothingWritten && exchange.reused() && resend && !retried) continue;
    if (sent != SendResult::sent) ThrowSendFailure(sent);
    exchange.giveBack(settings.maxIdleConnectionsPerEndpoint);
    return;
  }
}

std::shared_ptr<OBChannel> OBMakeChannel(const OBIor& ior) {
  OBIiopProfile profile;
  if (!ior.iiopProfile(profile)) return nullptr;
  // IIOP 1.0 and 1.1 profiles get GIOP 1.0: this ORB never sends 1.1.
  CORBA_Octet minor = profile.minor >= 2 ? 2 : 0;
  if (CORBA_ORB::settings().maxGiopMinor < 2) minor = 0;
  OBEndpoint endpoint;
  endpoint.host = profile.host;
  endpoint.port = profile.port;
  return std::make_shared<OBGiopChannel>(std::move(endpoint), std::move(profile.objectKey), minor);
}
