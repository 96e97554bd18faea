/*
 * Wraps each concrete channel's doInvoke so that consecutive location forwards are counted per
 * thread in t_forwardsInChain, and the count is reset on any other outcome.
 */
#include "norvex/object/ob_channel.h"

#include "norvex/except/system_exceptions.h"
#include "norvex/object/corba_orb.h"

namespace {

thread_local CORBA_ULong t_forwardsInChain = 0;

}  // namespace

OBChannel::~OBChannel() = default;

void OBEndForwardChain() noexcept { t_forwardsInChain = 0; }

OBReplyInfo OBChannel::invoke(const char* operation, OBBuffer& buffer, CORBA_ULong timeoutMs, bool resend,
                              OBOctetAnswer* answer) {
  OBReplyInfo reply;
  try {
    reply = doInvoke(operation, buffer, timeoutMs, resend, answer);
  } catch (...) {
    // An exception also ends the chain, so the next call on this thread starts again at zero.
    OBEndForwardChain();
    throw;
  }
  if (!reply.forward) {
    OBEndForwardChain();
    return reply;
  }
  // The count is checked after incrementing: with forwardLimit 10, the eleventh consecutive
  // forward throws.
  if (++t_forwardsInChain > CORBA_ORB::settings().forwardLimit) {
    OBEndForwardChain();
    throw CORBA_TRANSIENT("too many location forwards", 0, CORBA_COMPLETED_NO);
  }
  return reply;
}

void OBChannel::invokeOneway(const char* operation, OBBuffer& buffer, bool resend) {
  doInvokeOneway(operation, buffer, resend);
}

std::shared_ptr<OBChannel> OBChannel::channelFor(const OBIor& ior) const { return OBMakeChannel(ior); }
