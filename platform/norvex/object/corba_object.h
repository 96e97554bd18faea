// CORBA_Object: the root of every object reference and of every generated
// interface class (which derive it virtually).
//
// It holds, for the ORB: the reference count (OBRefCount), the reference's
// state (the IOR it addresses and its invocation channel, null when the
// reference cannot invoke), and the two invocation settings the stubs pass on
// unread: a 32-bit reply timeout in ms (0: the ORB's default) and the resend
// flag (see object/ob_channel.h). A reference that was never bound (a local
// object such as a retry proxy) has no state and no channel.
//
// The state is replaced as a whole under a lock, so a location forward
// (_OB_forward) retargets a reference that other threads are using: each call
// works with the channel it took at its start.
#ifndef NORVEX_OBJECT_CORBA_OBJECT_H
#define NORVEX_OBJECT_CORBA_OBJECT_H

#include <atomic>
#include <memory>
#include <mutex>

#include "norvex/base/corba_types.h"
#include "norvex/base/ob_refcount.h"
#include "norvex/cdr/ob_cdr_pos.h"
#include "norvex/iiop/ob_ior.h"
#include "norvex/object/ob_channel.h"
#include "norvex/seq/ob_obj_var.h"

// What a bound reference addresses; immutable once made, shared by copies.
struct OBReferenceState {
  OBIor ior;
  std::shared_ptr<OBChannel> channel;  // null: the reference cannot invoke
};

class CORBA_Object : public OBRefCount {
 public:
  CORBA_Object();
  ~CORBA_Object() override;

  // Adds one count when `obj` is not null and returns it.
  static CORBA_Object* _duplicate(CORBA_Object* obj);
  static CORBA_Object* _nil() noexcept { return nullptr; }

  // The root of the narrowing chain: this object for "IDL:omg.org/CORBA/Object:1.0"
  // (as a CORBA_Object*), null for any other id.
  virtual void* _OB_narrowHelp(const char* id);
  // The repository id of the object's class.
  virtual const char* _OB_repositoryId() const;

  // Makes this (fresh) object refer to what `other` refers to: state and settings.
  void _OB_copyFrom(CORBA_Object* other);
  // Reads the forwarded IOR from a reply body and retargets this reference.
  // CORBA_INV_OBJREF when the IOR is nil or has no usable IIOP profile,
  // CORBA_MARSHAL when it does not decode; always COMPLETED_NO (the server
  // did not run the request), and the reference is then unchanged.
  void _OB_forward(OBReadPos& pos, bool swap);
  // The remote `_is_a` (operation "_is_a": in string, boolean result),
  // following location forwards.
  bool _OB_remoteIsA(const char* id);

  std::shared_ptr<OBChannel> _OB_channel() const;
  std::shared_ptr<const OBReferenceState> _OB_state() const;
  // Binds the reference to an IOR, with the channel of its IIOP profile (or
  // with `channel`, e.g. a test's); replaces any earlier state.
  void _OB_bind(const OBIor& ior);
  void _OB_bind(const OBIor& ior, std::shared_ptr<OBChannel> channel);

  CORBA_ULong _OB_timeout() const noexcept { return timeout_.load(std::memory_order_relaxed); }
  bool _OB_resend() const noexcept { return resend_.load(std::memory_order_relaxed); }
  void _OB_setTimeout(CORBA_ULong ms) noexcept { timeout_.store(ms, std::memory_order_relaxed); }
  void _OB_setResend(bool resend) noexcept { resend_.store(resend, std::memory_order_relaxed); }

 private:
  void setState(std::shared_ptr<const OBReferenceState> state);

  mutable std::mutex stateMutex_;
  std::shared_ptr<const OBReferenceState> state_;
  std::atomic<CORBA_ULong> timeout_;
  std::atomic<bool> resend_;
};

typedef CORBA_Object* CORBA_Object_ptr;
// Null-safe counting: +1, and -1 with deletion at zero.
void OBDuplicate(CORBA_Object* obj);
void OBRelease(CORBA_Object* obj);
typedef OBObjVar<CORBA_Object> CORBA_Object_var;

#endif  // NORVEX_OBJECT_CORBA_OBJECT_H
