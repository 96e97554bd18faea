/*
 * Keeps ManagedService's state and its stub's lifetime. The state changes by compare-exchange, so
 * a host's SUSPENDED is not overwritten by pulse, resume or a revalidation. The stub pointer is
 * swapped only under the session lock, and the old stub is released after the lock is left.
 * reValidate runs one caller at a time: it binds the next live reference through BindLiveServer,
 * starting after boundIndex_, and records the new index. Injected test exceptions are cloned into
 * a queue and raised one per triggerTestExceptions call, oldest first.
 */
#include "rendohelper/managed_service.h"

#include <utility>

#include "lqtools/library_thread.h"
#include "lqtools/log.h"
#include "rendohelper/framework_exception.h"
#include "rendohelper/live_server.h"
#include "rendohelper/recoverable.h"

namespace RENDO_NS {

std::atomic<int32_t> ManagedService::INVOKE_LOOP_INSANITY{3};
std::atomic<bool> ManagedService::TESTS_ENABLED{false};

ManagedService::ManagedService(const QUASTEL_NS::SWCharString& serviceName,
                               const QUASTEL_NS::CSmartRefCountPtr<ServerSpec>& spec,
                               const QUASTEL_NS::CSmartRefCountPtr<IStubHelper>& helper)
    : serviceName_(serviceName), spec_(spec), helper_(helper) {}

ManagedService::~ManagedService() {
  // The helper is the service's own code: what it throws is logged here.
  if (stub_ != nullptr && helper_) {
    lqtools::RunLogged("ManagedService::~ManagedService", [this] { helper_->releaseStub(stub_); });
  }
}

// Only DEAD becomes FAILED. ACTIVE, FAILED and SUSPENDED are left as they are.
void ManagedService::pulse() {
  int32_t dead = DEAD;
  state.compare_exchange_strong(dead, FAILED);
}

void ManagedService::getSessionLock() { sessionLock_.lock(); }

void ManagedService::releaseSessionLock() { sessionLock_.unlock(); }

bool ManagedService::checkState() { return state.load() == ACTIVE && stub_ != nullptr; }

CORBA_Object* ManagedService::getStub() { return stub_; }

bool ManagedService::isRecoverable(CORBA_SystemException& e) {
  // Without a helper, the framework's own rule decides.
  const bool recoverable = helper_ ? helper_->isRecoverable(e) : IsRecoverableFailure(e);
  if (!recoverable) {
    // The call fails for good here; the reason (the ORB's text, which names
    // a limit met and its setting, never message content) is logged before
    // the callers' own records, which may say less.
    PXLogError(lqtools::kLogLevelStandard, "ManagedService", "the call failed and is not retried: %s",
               RendoFrameworkException::describe(e).toUTF8String().c_str());
  }
  return recoverable;
}

void ManagedService::reValidate() {
  // revalidating_ is taken before the session lock and never inside it, so the two locks are
  // always taken in one order.
  std::lock_guard<std::mutex> revalidating(revalidating_);
  if (state.load() == SUSPENDED) return;
  {
    std::lock_guard<std::recursive_mutex> session(sessionLock_);
    // A caller that revalidated while this one waited for revalidating_ has already bound a stub,
    // so there is nothing to do.
    if (state.load() == ACTIVE && stub_ != nullptr) return;
  }
  if (!spec_ || !helper_) {
    replaceStub(nullptr, DEAD);
    throw RendoFrameworkException(RendoFrameworkException::INVALID_LOOKUP, "Invalid service lookup",
                                  RendoFrameworkException::RES_INVALID_LOOKUP,
                                  u"no server specification or stub helper", serviceName_.c_str());
  }
  const int64_t bound = boundIndex_.load();
  // With bound 1 the start is 2, so with 3 references the order is 2, 0, 1 and the current
  // reference is tried last. With -1, before any bind, the start is 0.
  const std::size_t startAt = bound < 0 ? 0 : static_cast<std::size_t>(bound) + 1;
  detail::LiveStub live;
  try {
    live = detail::BindLiveServer(*helper_.get(), serviceName_, *spec_.get(), startAt);
  } catch (const RendoFrameworkException& e) {
    // The stub is dropped and the state made DEAD (unless it is suspended) before the rethrow, so
    // the next pulse makes the service FAILED and it revalidates again.
    replaceStub(nullptr, DEAD);
    // Neither the service nor the server is named: both are lookup arguments.
    PXLogError(lqtools::kLogLevelStandard, "ManagedService::reValidate",
               "no live registered server (code %d); the service is marked dead",
               static_cast<int>(e.getErrorCode()));
    throw;
  }
  boundIndex_.store(static_cast<int64_t>(live.index));
  replaceStub(live.stub, ACTIVE);
  // Only a move is logged, not the first bind; the +1 makes the position one-based.
  if (bound >= 0 && static_cast<std::size_t>(bound) != live.index) {
    PXLogInformation(lqtools::kLogLevelStandard, "ManagedService::reValidate",
                     "the service moved to registered reference %zu", live.index + 1);
  }
}

void ManagedService::replaceStub(CORBA_Object* stub, int32_t newState) {
  CORBA_Object* old = nullptr;
  {
    std::lock_guard<std::recursive_mutex> session(sessionLock_);
    old = std::exchange(stub_, stub);
    // A suspension that came in meanwhile wins over the revalidation's outcome.
    int32_t current = state.load();
    // On failure compare_exchange_weak reloads `current`. The loop ends when the new state is
    // stored or the service is found SUSPENDED.
    while (current != SUSPENDED && !state.compare_exchange_weak(current, newState)) {
    }
  }
  // The old stub is released after the session lock is left, so waiting callers are not held up by
  // the helper's release.
  if (old != nullptr) helper_->releaseStub(old);
}

void ManagedService::triggerTestExceptions() {
  std::unique_ptr<CORBA_Exception> next;
  {
    std::lock_guard<std::mutex> lock(testExceptionsMutex_);
    if (testExceptions_.empty()) return;
    // The exception is taken off the queue under the mutex and raised once the mutex is left.
    next = std::move(testExceptions_.front());
    testExceptions_.pop_front();
  }
  next->_raise();
}

QUASTEL_NS::SWCharString ManagedService::getServiceName() const { return serviceName_; }

void ManagedService::suspend() { state.store(SUSPENDED); }

void ManagedService::resume() {
  int32_t suspended = SUSPENDED;
  // Only a SUSPENDED service becomes FAILED; any other state is left alone.
  state.compare_exchange_strong(suspended, FAILED);
}

void ManagedService::injectTestException(const CORBA_SystemException& e) {
  // The exception is cloned before the mutex is taken, so the mutex is held only for the push.
  std::unique_ptr<CORBA_Exception> copy(e._OB_clone());
  std::lock_guard<std::mutex> lock(testExceptionsMutex_);
  testExceptions_.push_back(std::move(copy));
}

}  // namespace RENDO_NS
