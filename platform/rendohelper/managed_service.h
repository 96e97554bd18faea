// ManagedService: one service on one server at a time, kept usable across
// server failures (counted; made by the service manager's lookup).
//
// It holds the current stub of the service (made by the lookup's stub
// helper), the server specification and a session lock. A caller makes each
// attempt like this:
//   pulse(); getSessionLock(); if (checkState()) { [if TESTS_ENABLED:
//   triggerTestExceptions();] use getStub(); } releaseSessionLock();
//   and after a failure e: if (isRecoverable(e)) { state = FAILED; } then,
//   without the session lock, reValidate().
//
// state (public, atomic): ACTIVE (the stub may be used), FAILED (a call
// failed recoverably: revalidate), SUSPENDED (taken out of use by the host:
// no retry until resume()), DEAD (no server left to move to).
//
// Operations (all virtual, so test doubles can script them):
//   pulse()             starts a call: a DEAD service becomes FAILED, so
//                       each new call revalidates once before giving up.
//   getSessionLock() / releaseSessionLock()
//                       the service's mutex (recursive), held around each
//                       attempt; always released by the thread that took it.
//   checkState()        under the session lock: ACTIVE with a stub.
//   getStub()           under the session lock: the current stub, lent (no
//                       count is added; valid while the lock is held).
//   isRecoverable(e)    the helper's answer (IsRecoverableFailure without one).
//   reValidate()        without the session lock: nothing when SUSPENDED, or
//                       when another caller has made the service ACTIVE
//                       meanwhile; otherwise binds the next live registered
//                       reference, starting after the current one and trying
//                       the current one last (live_server.h), and makes the
//                       service ACTIVE. When none is live, or the registry
//                       no longer knows the server, the stub is dropped, the
//                       state becomes DEAD and the framework exception is
//                       thrown. Callers revalidate one at a time.
//   triggerTestExceptions()  throws the oldest exception given to
//                       injectTestException, if any.
//   getServiceName()    the name looked up.
//
// Class settings: INVOKE_LOOP_INSANITY (retries a caller makes after the
// first attempt, default 3) and TESTS_ENABLED (whether callers trigger test
// exceptions, default false); both may be changed at run time.
//
// A service made with a null spec or helper has no server: it starts FAILED
// and its reValidate makes it DEAD (throwing INVALID_LOOKUP). Test doubles
// derive from it that way and override what they script.
#ifndef RENDOHELPER_MANAGED_SERVICE_H
#define RENDOHELPER_MANAGED_SERVICE_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "norvex/except/corba_exception.h"
#include "norvex/object/corba_object.h"
#include "quastelw/refcount.h"
#include "quastelw/swcharstring.h"
#include "rendohelper/managed_service_interface.h"
#include "rendohelper/namespace.h"
#include "rendohelper/server_spec.h"

namespace RENDO_NS {

class ManagedService : public IManagedService {
 public:
  static constexpr int32_t ACTIVE = 0;
  static constexpr int32_t FAILED = 1;
  static constexpr int32_t SUSPENDED = 2;
  static constexpr int32_t DEAD = 3;

  static std::atomic<int32_t> INVOKE_LOOP_INSANITY;
  static std::atomic<bool> TESTS_ENABLED;

  ManagedService(const QUASTEL_NS::SWCharString& serviceName,
                 const QUASTEL_NS::CSmartRefCountPtr<ServerSpec>& spec,
                 const QUASTEL_NS::CSmartRefCountPtr<IStubHelper>& helper);
  ~ManagedService() override;
  ManagedService(const ManagedService&) = delete;
  ManagedService& operator=(const ManagedService&) = delete;

  std::atomic<int32_t> state{FAILED};

  virtual void pulse();
  virtual void getSessionLock();
  virtual void releaseSessionLock();
  virtual bool checkState();
  virtual CORBA_Object* getStub();
  virtual bool isRecoverable(CORBA_SystemException& e);
  virtual void reValidate();
  virtual void triggerTestExceptions();
  QUASTEL_NS::SWCharString getServiceName() const override;

  // Host controls: SUSPENDED, and back to FAILED (revalidated by the next call).
  void suspend();
  void resume();
  // Test control: the next triggerTestExceptions throws a copy of `e`.
  void injectTestException(const CORBA_SystemException& e);
  // The registry position of the bound reference; -1 before the first bind.
  int64_t boundServerIndex() const noexcept { return boundIndex_.load(); }

 private:
  // Puts `stub` (or nothing) in place under the session lock and releases the
  // previous one after the lock.
  void replaceStub(CORBA_Object* stub, int32_t newState);

  const QUASTEL_NS::SWCharString serviceName_;
  const QUASTEL_NS::CSmartRefCountPtr<ServerSpec> spec_;
  const QUASTEL_NS::CSmartRefCountPtr<IStubHelper> helper_;
  std::recursive_mutex sessionLock_;
  std::mutex revalidating_;       // one revalidation at a time; never taken under the session lock
  CORBA_Object* stub_ = nullptr;  // guarded by sessionLock_; one count, released through helper_
  std::atomic<int64_t> boundIndex_{-1};
  std::mutex testExceptionsMutex_;
  std::deque<std::unique_ptr<CORBA_Exception>> testExceptions_;
};

}  // namespace RENDO_NS

#endif  // RENDOHELPER_MANAGED_SERVICE_H
