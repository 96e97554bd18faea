/*
 * Implements the reference side of CORBA_Object: null-safe counting, the root of narrowing, and a
 * reference state (IOR plus channel) that is replaced whole under stateMutex_. Binding builds a
 * fresh OBReferenceState and installs it through setState. Readers copy the shared_ptr under the
 * same lock, so a call keeps the state it took even if another thread rebinds meanwhile.
 * _OB_remoteIsA writes the id after the channel's header and invokes. On a forward reply it calls
 * _OB_forward, which rebinds this reference, and then sends again on the new channel.
 */
#include "norvex/object/corba_object.h"

#include <cstring>
#include <utility>

#include "norvex/cdr/ob_marshal_basic.h"
#include "norvex/cdr/ob_marshal_string.h"
#include "norvex/except/system_exceptions.h"

namespace {

const char kObjectId[] = "IDL:omg.org/CORBA/Object:1.0";

}  // namespace

void OBDuplicate(CORBA_Object* obj) {
  if (obj != nullptr) obj->_OB_incRef();
}

void OBRelease(CORBA_Object* obj) {
  if (obj != nullptr) obj->_OB_decRef();
}

CORBA_Object::CORBA_Object() : timeout_(0), resend_(true) {}

CORBA_Object::~CORBA_Object() = default;

CORBA_Object* CORBA_Object::_duplicate(CORBA_Object* obj) {
  OBDuplicate(obj);
  return obj;
}

void* CORBA_Object::_OB_narrowHelp(const char* id) {
  // The static_cast adjusts the void* to the CORBA_Object subobject, so a caller must cast the
  // result back to CORBA_Object*, not straight to a derived type.
  if (id != nullptr && std::strcmp(id, kObjectId) == 0) return static_cast<CORBA_Object*>(this);
  return nullptr;
}

const char* CORBA_Object::_OB_repositoryId() const { return kObjectId; }

std::shared_ptr<const OBReferenceState> CORBA_Object::_OB_state() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return state_;
}

std::shared_ptr<OBChannel> CORBA_Object::_OB_channel() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return state_ ? state_->channel : nullptr;
}

void CORBA_Object::setState(std::shared_ptr<const OBReferenceState> state) {
  std::lock_guard<std::mutex> lock(stateMutex_);
  state_.swap(state);
  // The old state goes when `state` leaves, outside the lock.
}

void CORBA_Object::_OB_bind(const OBIor& ior) {
  std::shared_ptr<OBChannel> channel = OBMakeChannel(ior);
  _OB_bind(ior, std::move(channel));
}

void CORBA_Object::_OB_bind(const OBIor& ior, std::shared_ptr<OBChannel> channel) {
  auto state = std::make_shared<OBReferenceState>();
  state->ior = ior;
  state->channel = std::move(channel);
  setState(std::move(state));
}

void CORBA_Object::_OB_copyFrom(CORBA_Object* other) {
  // Null and self-copy are no-ops; the state object is shared with `other`, not duplicated, and is
  // const through that pointer.
  if (other == nullptr || other == this) return;
  setState(other->_OB_state());
  _OB_setTimeout(other->_OB_timeout());
  _OB_setResend(other->_OB_resend());
}

void CORBA_Object::_OB_forward(OBReadPos& pos, bool swap) {
  try {
    OBIor ior;
    ior.unmarshal(pos, swap);
    if (ior.isNil()) throw CORBA_INV_OBJREF("location forward to a nil reference", 0, CORBA_COMPLETED_NO);
    const std::shared_ptr<OBChannel> current = _OB_channel();
    // A bound reference asks its current channel for the new one, so a channel can choose its own
    // kind for forwards; an unbound reference builds the IIOP channel directly.
    std::shared_ptr<OBChannel> channel = current ? current->channelFor(ior) : OBMakeChannel(ior);
    if (!channel) {
      throw CORBA_INV_OBJREF("location forward to a reference without an IIOP profile", 0,
                             CORBA_COMPLETED_NO);
    }
    // Rebinding happens only after both checks pass, so a failed forward leaves the old state in
    // place.
    _OB_bind(ior, std::move(channel));
  } catch (CORBA_SystemException& e) {
    // A forward reply means the server did not run the request, whatever
    // stops us from following it: the caller may safely try again.
    e.completed(CORBA_COMPLETED_NO);
    // Resetting the thread's forward counter keeps a forward that failed here from counting
    // against the next, unrelated call on this thread.
    OBEndForwardChain();
    throw;
  } catch (...) {
    OBEndForwardChain();
    throw;
  }
}

bool CORBA_Object::_OB_remoteIsA(const char* id) {
  static const char kOperation[] = "_is_a";
  for (;;) {
    const std::shared_ptr<OBChannel> channel = _OB_channel();
    if (!channel) throw CORBA_NO_IMPLEMENT("", 0, CORBA_COMPLETED_NO);
    // The id is counted and written after headerSize bytes; invoke fills that leading space with
    // the header itself.
    const CORBA_ULong headerSize = channel->headerSize(kOperation);
    CORBA_ULong size = headerSize;
    OBMarshalCount(id, size);
    OBBuffer buffer(size);
    OBWritePos out(buffer, headerSize);
    OBMarshal(id, out);
    // Timeout and resend are read for each attempt, so a change made between forwards applies to
    // the resent request.
    const OBReplyInfo reply = channel->invoke(kOperation, buffer, _OB_timeout(), _OB_resend());
    OBReadPos in(buffer, reply.offset);
    if (reply.forward) {
      _OB_forward(in, reply.swap);
      continue;  // the channel bounds the number of forwards
    }
    // A user exception is not an expected reply to _is_a, so it is reported as CORBA_UNKNOWN.
    if (reply.userException) throw CORBA_UNKNOWN("", 0, CORBA_COMPLETED_NO);
    CORBA_Boolean result = false;
    OBUnmarshal(result, in, reply.swap);
    return result;
  }
}
