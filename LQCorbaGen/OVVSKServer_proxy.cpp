/*
 * Implements the report-server proxy. Every interface operation wraps its stub call in a lambda
 * and hands it to invoke, which runs it against the managed service's current stub in a retry
 * loop. Each attempt takes a service reference and the session lock through AttemptHold. A CORBA
 * system exception judged recoverable marks the service FAILED and leads to revalidate, which runs
 * with no lock held. revalidate either returns so the loop tries again, while MayRetry's shared
 * counter allows it, or throws the framework exception that ends the call, first storing the
 * failure text under a mutex for later dead-service errors.
 */
#include "LQCorbaGen/OVVSKServer_proxy.h"

#include "quastelw/resstring.h"
#include "quastelw/sassert.h"
#include "quastelw/tracer.h"
#include "rendohelper/framework_exception.h"

namespace {

using QUASTEL_NS::SWCharString;
using RENDO_NS::ManagedService;
using RENDO_NS::RendoFrameworkException;

// The base library's text given to a failed reconnection whose cause is unknown.
constexpr int32_t kUnknownReconnectionFailureText = 50213;

// One record of the base library's tracer (level 0, record kind 2) carrying
// the exception's reason text, never anything of the call itself.
#define TRACE_SYSTEM_EXCEPTION(format, e)                                                                 \
  do {                                                                                                    \
    if (!QUASTEL_NS::g_traceIsOff && QUASTEL_NS::ShouldTrace_slowpath(0, __FILE__, __LINE__))             \
      QUASTEL_NS::STraceObj(0, __FILE__, __LINE__, 2)(format, QUASTEL_NS::STraceParameter((e).reason())); \
  } while (false)

// Reports through the base library only when ShouldAssert() allows it. The do/while wrapper makes
// the macro behave as a single statement under an unbraced if. Every caller in this file goes on
// or throws after it, so the report itself never decides how a call ends.
#define REPORT_ASSERTION(expression, message)                                                     \
  do {                                                                                            \
    if (QUASTEL_NS::ShouldAssert()) QUASTEL_NS::SAssert(__FILE__, __LINE__, expression, message); \
  } while (false)

// The framework exception of the CORBA form: the failure `e`, then the
// service's name (with the throwing position on the 64-bit line).
RendoFrameworkException CorbaFailure(RendoFrameworkException::ErrorCodes code, const char* message,
                                     int32_t resourceId, const CORBA_Exception& e,
                                     const SWCharString& serviceName) {
#ifdef TESSARAN_LINE32
  // Line-32 builds use the shorter constructor, which takes no source position.
  return RendoFrameworkException(code, message, resourceId, e, serviceName.c_str());
#else
  // Other builds use the longer constructor that also takes the source position; the two arguments
  // before it are passed as null.
  return RendoFrameworkException(code, message, resourceId, e, serviceName.c_str(), nullptr, nullptr,
                                 RENDO_EXCEPTION_SOURCE_POSITION);
#endif
}

// Holds one attempt's reference to the service and its session lock, and
// gives them back in that order reversed: the lock first, the reference second.
class AttemptHold {
 public:
  // The reference is taken before the lock, so the service stays counted while the lock call
  // blocks or throws.
  explicit AttemptHold(ManagedService& service) : service_(service) {
    service_.addRef();
    // A destructor never runs for an object whose constructor threw, so if getSessionLock throws,
    // the reference taken above is given back here before the exception continues. Without this,
    // each failed lock would keep one extra reference.
    try {
      service_.getSessionLock();
    } catch (...) {
      service_.release();
      throw;
    }
  }
  // Runs when invoke's attempt block closes, whether by returning a result, by a thrown exception
  // or by falling through to revalidation. The lock goes first and the reference second, the
  // reverse of the constructor.
  ~AttemptHold() {
    service_.releaseSessionLock();
    service_.release();
  }
  // Not copyable: a copy would release the lock and the reference a second time.
  AttemptHold(const AttemptHold&) = delete;
  AttemptHold& operator=(const AttemptHold&) = delete;

 private:
  // A plain reference, not a counted pointer: the hold is local to one attempt and never outlives
  // the service that invoke took from managedService().
  ManagedService& service_;
};

// The retry test, left to right: the counter moves only when the state
// allows a retry at all.
bool MayRetry(const ManagedService& service, int32_t& attempts) {
  // && evaluates left to right and stops early, so a DEAD or SUSPENDED service leaves the counter
  // untouched. Otherwise the old value is compared and then incremented. If INVOKE_LOOP_INSANITY
  // were 3, checks seeing 0, 1 and 2 pass, and the fourth, seeing 3, fails with the counter left
  // at 4.
  return service.state != ManagedService::DEAD && service.state != ManagedService::SUSPENDED &&
         attempts++ < ManagedService::INVOKE_LOOP_INSANITY;
}

}  // namespace

// A failed cast leaves m_managedSvc null. The proxy is still built, and every later operation then
// fails in managedService().
OVVSKServer_OVVSKProxy::OVVSKServer_OVVSKProxy(
    const QUASTEL_NS::CSmartRefCountPtr<RENDO_NS::IManagedService>& managedSvc)
    // Cast first, so that only a service the proxy keeps is counted.
    : m_managedSvc(dynamic_cast<ManagedService*>(managedSvc.get())) {
  // Only reported, never thrown, so construction always completes.
  if (!m_managedSvc) {
    REPORT_ASSERTION("m_managedSvc != (const RENDOLIBHELPER_NAMESPACE::ManagedService *) NULL",
                     "The managed service pointer should not be null");
  }
}

// Nothing runs here beyond the members' own destructors.
OVVSKServer_OVVSKProxy::~OVVSKServer_OVVSKProxy() = default;

// Returns a copy made while the lock is held, so a concurrent setLastError cannot change the text
// the caller gets.
SWCharString OVVSKServer_OVVSKProxy::lastError() const {
  std::lock_guard<std::mutex> lock(m_lastErrorMutex);
  return m_lastError;
}

// Replaces the whole text under the same lock. In this file it is called only from revalidate,
// just before that method throws a reconnection failure.
void OVVSKServer_OVVSKProxy::setLastError(const SWCharString& text) {
  std::lock_guard<std::mutex> lock(m_lastErrorMutex);
  m_lastError = text;
}

// Called at the start of every operation, before pulse(), so a proxy without a service never
// reaches the service calls or the retry counter.
ManagedService& OVVSKServer_OVVSKProxy::managedService() {
  if (!m_managedSvc) {
    // The thrown parameter is whatever text the last reconnection failure stored, or empty if none
    // failed. The service name is empty because there is no service to ask.
    REPORT_ASSERTION("m_pointer != NULL", "The pointer shouldn't be null");
    // A proxy without a service is a service that is gone for good.
    throw RendoFrameworkException(RendoFrameworkException::RECONNECTION_FAILED,
                                  "Failed to do the reconnection as service as marked as dead",
                                  RendoFrameworkException::RES_RECONNECTION_FAILED, lastError().c_str(), u"");
  }
  // m_managedSvc is const and set only in the constructor, so this reference stays valid for the
  // proxy's lifetime.
  return *m_managedSvc.get();
}

// The return type is whatever the lambda's stub call returns, so one template serves the
// CORBA_ULong, void, pointer and value results alike.
template <class Operation>
auto OVVSKServer_OVVSKProxy::invoke(Operation&& operation)
    -> decltype(operation(std::declval<OVVSKServer_OVVSK&>())) {
  // Throws before any attempt when the proxy holds no service.
  ManagedService& service = managedService();
  // Called once per operation, not once per attempt.
  service.pulse();
  // One counter for the whole call, shared by every revalidation through MayRetry.
  int32_t attempts = 0;
  // Left only by returning a result or by an exception; each pass is one attempt followed by one
  // revalidation.
  for (;;) {
    {
      // The inner block closes before revalidate is called, so the lock and the attempt reference
      // are already given back when reValidate runs.
      AttemptHold attempt(service);
      try {
        // When checkState() is false, nothing is sent and nothing is thrown. Control leaves the
        // block and goes straight to revalidation, which costs one count like a failed call.
        if (service.checkState()) {
          // Runs before the stub is fetched, so any exception it throws takes the same catch path
          // as a failure of the real call.
          if (ManagedService::TESTS_ENABLED) service.triggerTestExceptions();
          // The stub is fetched again on each attempt, so after revalidation the call goes to
          // whatever stub the service now lends.
          OVVSKServer_OVVSK* stub = dynamic_cast<OVVSKServer_OVVSK*>(service.getStub());
          // A missing or wrongly typed stub is reported and then raised as a CORBA_TRANSIENT,
          // which the handler below catches. Whether it is retried then depends on isRecoverable,
          // as for any server failure.
          if (stub == nullptr) {
            REPORT_ASSERTION("stub != NULL", "the stub object shouldn't be null");
            // Never call through it: the attempt fails before anything was sent.
            throw CORBA_TRANSIENT("the managed service has no report-server stub", 0, CORBA_COMPLETED_NO);
          }
          // The result is computed before the hold's destructor runs, so the stub call happens
          // under the session lock. Out answers are written through the caller's own references.
          return operation(*stub);
        }
      } catch (CORBA_SystemException& e) {
        if (!service.isRecoverable(e)) {
          TRACE_SYSTEM_EXCEPTION("Irrecovrable exception:%1", e);
          // Thrown from inside the handler, so the hold is released during unwinding and no
          // revalidation takes place.
          throw CorbaFailure(RendoFrameworkException::IRRECOVERABLE_CORBA_EXCEPTION,
                             "CORBA system exception that is irrecovrable",
                             RendoFrameworkException::RES_IRRECOVERABLE_CORBA_EXCEPTION, e,
                             service.getServiceName());
        }
        TRACE_SYSTEM_EXCEPTION("recoverable exception:%1", e);
        // The mark is set after tracing and before the block closes, so the reValidate below
        // always runs on a service already marked FAILED.
        service.state = ManagedService::FAILED;
      }
    }
    // Returns when another attempt is allowed; otherwise it throws and the call ends.
    revalidate(service, attempts);
  }
}

// Each of the three throw paths and the normal path consults MayRetry exactly once. So every
// revalidation raises the counter by one, unless the service is DEAD or SUSPENDED.
void OVVSKServer_OVVSKProxy::revalidate(ManagedService& service, int32_t& attempts) {
  try {
    // Runs without the session lock, since invoke's hold is already destroyed.
    service.reValidate();
  } catch (const RendoFrameworkException& x) {
    // A throw that may be retried is dropped entirely: it is neither traced nor stored.
    if (MayRetry(service, attempts)) return;
    // The text is stored before the throw so that later dead-service failures, even on later
    // calls, can carry it.
    const SWCharString text = x.toString();
    setLastError(text);
    throw RendoFrameworkException(RendoFrameworkException::RECONNECTION_FAILED,
                                  "Failed to reconnect to another server bacause of rendoframework exception",
                                  RendoFrameworkException::RES_RECONNECTION_FAILED, text.c_str(),
                                  service.getServiceName().c_str());
  } catch (const CORBA_Exception& x) {
    // The CorbaFailure form keeps the CORBA exception itself in the thrown object, together with
    // the service name.
    if (MayRetry(service, attempts)) return;
    RendoFrameworkException failure =
        CorbaFailure(RendoFrameworkException::RECONNECTION_FAILED,
                     "Failed to reconnect to another server because of corba system exception",
                     RendoFrameworkException::RES_RECONNECTION_FAILED, x, service.getServiceName());
    // The stored text is the built failure's first parameter, not the CORBA reason read directly.
    setLastError(failure.firstParameter());
    throw failure;
  } catch (...) {
    // Reported on every unknown throw, even one that is then retried, because the report comes
    // before MayRetry.
    REPORT_ASSERTION("false", "unknown exception caught");
    if (MayRetry(service, attempts)) return;
    // The text is taken from the base library's resources by id, so nothing of the unknown
    // exception itself survives.
    const SWCharString text = QUASTEL_NS::SResString(kUnknownReconnectionFailureText, u'%').str();
    setLastError(text);
    throw RendoFrameworkException(RendoFrameworkException::RECONNECTION_FAILED,
                                  "Failed to reconnect to another server bacause of unknown exception",
                                  RendoFrameworkException::RES_RECONNECTION_FAILED, text.c_str(),
                                  service.getServiceName().c_str());
  }
  // A normal reValidate also costs one count, so with a healthy state the loop goes on until the
  // counter runs out.
  if (MayRetry(service, attempts)) return;
  // Reached only when the retry test failed: either the state forbids a retry or the counter is
  // spent.
  const int32_t state = service.state;
  if (state == ManagedService::DEAD || state == ManagedService::SUSPENDED) {
    // The parameter is the stored text of an earlier reconnection failure, possibly from an
    // earlier call, or empty if none has failed.
    throw RendoFrameworkException(RendoFrameworkException::RECONNECTION_FAILED,
                                  "Failed to do the reconnection as service as marked as dead",
                                  RendoFrameworkException::RES_RECONNECTION_FAILED, lastError().c_str(),
                                  service.getServiceName().c_str());
  }
  // Reached when the state still allows retries but the counter is spent. The proxy stops and
  // leaves any further attempt to the caller.
  throw RendoFrameworkException(RendoFrameworkException::MANUAL_RETRY_NEEDED, "Manually retry needed",
                                RendoFrameworkException::RES_MANUAL_RETRY_NEEDED,
                                service.getServiceName().c_str());
}

// Each operation passes its arguments unchanged (the out answer included) to
// the stub operation of the same name at every attempt.

CORBA_ULong OVVSKServer_OVVSKProxy::addVariable(const ASFTypes_UTF8String& in1,
                                                const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
                                                const ASFTypes_UTF8String& in4,
                                                const ASFTypes_UTF8String& in5, CORBA_ULong in6,
                                                ASFTypes_UTF8String*& answer) {
  // [&] captures the caller's arguments by reference, and the lambda never outlives invoke, so
  // each attempt passes the same values. answer is bound to the caller's pointer, so the stub
  // writes it there directly.
  return invoke(
      [&](OVVSKServer_OVVSK& stub) { return stub.addVariable(in1, in2, in3, in4, in5, in6, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::answerPrompts(const ASFTypes_UTF8String& token,
                                                  const ASFTypes_UTF8String& docToken,
                                                  OVVSKServer_TokenMode in3, const ASFTypes_UTF8String& in4,
                                                  CORBA_Boolean in5, ASFTypes_UTF8String*& answer) {
  return invoke(
      [&](OVVSKServer_OVVSK& stub) { return stub.answerPrompts(token, docToken, in3, in4, in5, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::answerPromptsLov(
    const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
    const ASFTypes_UTF8String& in4, const ASFTypes_UTF8String& in5, ASFTypes_UTF8String*& answer) {
  return invoke(
      [&](OVVSKServer_OVVSK& stub) { return stub.answerPromptsLov(in1, in2, in3, in4, in5, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::cancelRequest(const ASFTypes_UTF8String& in1,
                                                  const ASFTypes_UTF8String& in2, OVVSKServer_CancelMode in3,
                                                  ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.cancelRequest(in1, in2, in3, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::changeUserSettings(const ASFTypes_UTF8String& in1,
                                                       const ASFTypes_UTF8String& in2,
                                                       OVVSKServer_TokenMode in3,
                                                       const ASFTypes_UTF8String& in4,
                                                       ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.changeUserSettings(in1, in2, in3, in4, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::closeDocument(const ASFTypes_UTF8String& in1,
                                                  const ASFTypes_UTF8String& in2,
                                                  ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.closeDocument(in1, in2, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::closeInstance(const ASFTypes_UTF8String& in1,
                                                  ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.closeInstance(in1, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::createDocument(const ASFTypes_UTF8String& token,
                                                   OVVSKServer_TokenMode in2, const ASFTypes_UTF8String& in3,
                                                   const ASFTypes_UTF8String& in4,
                                                   ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.createDocument(token, in2, in3, in4, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::executeDrillAction(const ASFTypes_UTF8String& in1,
                                                       const ASFTypes_UTF8String& in2,
                                                       OVVSKServer_TokenMode in3,
                                                       const ASFTypes_UTF8String& in4,
                                                       ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.executeDrillAction(in1, in2, in3, in4, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::getAvailableFunctions(const ASFTypes_UTF8String& in1,
                                                          ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.getAvailableFunctions(in1, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::getBlobs(const ASFTypes_UTF8String& in1,
                                             const ASFTypes_UTF8StringSeq& in2,
                                             OVVSKServer_BlobSeq*& answer) {
  // Same pattern with a sequence argument and a sequence answer; only the types differ.
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.getBlobs(in1, in2, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::getCategoriesAndDocuments(const ASFTypes_UTF8String& in1,
                                                              const ASFTypes_UTF8String& in2,
                                                              const ASFTypes_UTF8String& in3, CORBA_ULong in4,
                                                              CORBA_ULong in5, const ASFTypes_UTF8String& in6,
                                                              ASFTypes_UTF8String*& answer) {
  // A multi-line lambda body changes nothing: it is still a single stub call, repeated per
  // attempt.
  return invoke([&](OVVSKServer_OVVSK& stub) {
    return stub.getCategoriesAndDocuments(in1, in2, in3, in4, in5, in6, answer);
  });
}

CORBA_ULong OVVSKServer_OVVSKProxy::getDataSourceList(const ASFTypes_UTF8String& in1,
                                                      ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.getDataSourceList(in1, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::getDocumentInfosMDP(const ASFTypes_UTF8String& token,
                                                        const ASFTypes_UTF8String& docToken,
                                                        const ASFTypes_UTF8String& in3,
                                                        ASFTypes_UTF8String*& answer) {
  return invoke(
      [&](OVVSKServer_OVVSK& stub) { return stub.getDocumentInfosMDP(token, docToken, in3, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::getDPResults(
    const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken, const ASFTypes_UTF8String& in3,
    const ASFTypes_UTF8String& in4, OVVSKServer_DPOutputFormat in5, ASFTypes_UTF8String*& answer) {
  return invoke(
      [&](OVVSKServer_OVVSK& stub) { return stub.getDPResults(token, docToken, in3, in4, in5, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::getDrillBar(const ASFTypes_UTF8String& in1,
                                                const ASFTypes_UTF8String& in2,
                                                const ASFTypes_UTF8String& in3,
                                                ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.getDrillBar(in1, in2, in3, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::getGroupsAndDomains(const ASFTypes_UTF8String& in1,
                                                        ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.getGroupsAndDomains(in1, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::getMap(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                           const ASFTypes_UTF8String& in3, CORBA_ULong in4, CORBA_ULong in5,
                                           ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.getMap(in1, in2, in3, in4, in5, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::getPages(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                             const ASFTypes_UTF8String& in3, const ASFTypes_UTF8String& in4,
                                             CORBA_Boolean in5, CORBA_Boolean in6,
                                             OVVSKServer_GetPagesMode in7, ASFTypes_UTF8String*& answer) {
  return invoke(
      [&](OVVSKServer_OVVSK& stub) { return stub.getPages(in1, in2, in3, in4, in5, in6, in7, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::getPromptList(const ASFTypes_UTF8String& in1,
                                                  const ASFTypes_UTF8String& in2,
                                                  const ASFTypes_UTF8String& in3,
                                                  ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.getPromptList(in1, in2, in3, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::getRequestStatus(const ASFTypes_UTF8String& in1,
                                                     const ASFTypes_UTF8String& in2, CORBA_ULong in3,
                                                     ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.getRequestStatus(in1, in2, in3, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::getServerConfiguration(const ASFTypes_UTF8String& in1,
                                                           ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.getServerConfiguration(in1, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::initInstance(const ASFTypes_UTF8String& userInfo,
                                                 ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.initInstance(userInfo, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::loadDocumentFromTemporaryMDP(
    const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2, const ASFTypes_UTF8String& in3,
    const ASFTypes_UTF8String& in4, OVVSKServer_TokenMode in5, const ASFTypes_UTF8String& in6,
    ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) {
    return stub.loadDocumentFromTemporaryMDP(in1, in2, in3, in4, in5, in6, answer);
  });
}

CORBA_ULong OVVSKServer_OVVSKProxy::loadStateMDP(const ASFTypes_UTF8String& in1,
                                                 const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
                                                 const ASFTypes_UTF8String& in4,
                                                 ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.loadStateMDP(in1, in2, in3, in4, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::openDocumentMDP(const ASFTypes_UTF8String& token,
                                                    OVVSKServer_TokenMode in2, const ASFTypes_UTF8String& in3,
                                                    const ASFTypes_UTF8String& in4,
                                                    ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.openDocumentMDP(token, in2, in3, in4, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::ping(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2,
                                         const ASFTypes_UTF8String& in3, ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.ping(in1, in2, in3, answer); });
}

void OVVSKServer_OVVSKProxy::postMessage(const ASFTypes_UTF8String& in1, CORBA_ULong in2,
                                         const ASFTypes_UTF8String& in3) {
  // invoke deduces void here, and a void expression may be returned from a void function, so an
  // operation without a result uses the same pattern.
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.postMessage(in1, in2, in3); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::processDPCommands(const ASFTypes_UTF8String& token,
                                                      const ASFTypes_UTF8String& docToken,
                                                      OVVSKServer_TokenMode in3,
                                                      const ASFTypes_UTF8String& in4, CORBA_Boolean in5,
                                                      ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) {
    return stub.processDPCommands(token, docToken, in3, in4, in5, answer);
  });
}

CORBA_ULong OVVSKServer_OVVSKProxy::removeVariable(const ASFTypes_UTF8String& in1,
                                                   const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
                                                   const ASFTypes_UTF8String& in4, CORBA_Boolean in5,
                                                   ASFTypes_UTF8String*& answer) {
  return invoke(
      [&](OVVSKServer_OVVSK& stub) { return stub.removeVariable(in1, in2, in3, in4, in5, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::retrieveListOfValues(
    const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
    const ASFTypes_UTF8String& in4, const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
    const ASFTypes_UTF8String& in7, CORBA_ULong in8, const ASFTypes_UTF8String& in9, CORBA_Boolean in10,
    CORBA_ULong in11, CORBA_ULong in12, ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) {
    // All twelve inputs and answer are passed to the stub in the order the proxy received them.
    return stub.retrieveListOfValues(in1, in2, in3, in4, in5, in6, in7, in8, in9, in10, in11, in12, answer);
  });
}

CORBA_ULong OVVSKServer_OVVSKProxy::saveDocumentToCorporateMDP(
    const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
    OVVSKServer_SaveDocType in4, const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
    const ASFTypes_UTF8String& in7, const ASFTypes_UTF8String& in8, const ASFTypes_UTF8String& in9,
    CORBA_Boolean in10, ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) {
    return stub.saveDocumentToCorporateMDP(token, docToken, in3, in4, in5, in6, in7, in8, in9, in10, answer);
  });
}

CORBA_ULong OVVSKServer_OVVSKProxy::saveDocumentToPersonalMDP(
    const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
    OVVSKServer_SaveDocType in4, const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
    CORBA_Boolean in7, ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) {
    return stub.saveDocumentToPersonalMDP(token, docToken, in3, in4, in5, in6, in7, answer);
  });
}

CORBA_ULong OVVSKServer_OVVSKProxy::saveDocumentToTemporaryMDP(
    const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken, const ASFTypes_UTF8String& in3,
    OVVSKServer_TokenMode in4, OVVSKServer_SaveDocType in5, const ASFTypes_UTF8String& in6,
    ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) {
    return stub.saveDocumentToTemporaryMDP(token, docToken, in3, in4, in5, in6, answer);
  });
}

CORBA_ULong OVVSKServer_OVVSKProxy::sendDocumentMDP(
    const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
    OVVSKServer_SaveDocType in4, const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
    const ASFTypes_UTF8String& in7, CORBA_Boolean in8, ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) {
    return stub.sendDocumentMDP(token, docToken, in3, in4, in5, in6, in7, in8, answer);
  });
}

CORBA_ULong OVVSKServer_OVVSKProxy::sendMessage(const ASFTypes_UTF8String& in1,
                                                const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
                                                CORBA_ULong in4, const ASFTypes_UTF8String& in5,
                                                CORBA_ULong in6, ASFTypes_UTF8String*& answer) {
  return invoke(
      [&](OVVSKServer_OVVSK& stub) { return stub.sendMessage(in1, in2, in3, in4, in5, in6, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::setDocumentProperties(const ASFTypes_UTF8String& in1,
                                                          const ASFTypes_UTF8String& in2,
                                                          OVVSKServer_TokenMode in3,
                                                          const ASFTypes_UTF8String& in4,
                                                          ASFTypes_UTF8String*& answer) {
  return invoke(
      [&](OVVSKServer_OVVSK& stub) { return stub.setDocumentProperties(in1, in2, in3, in4, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::setReportDrillMode(
    const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
    const ASFTypes_UTF8String& in4, OVVSKServer_DrillMode in5, ASFTypes_UTF8String*& answer) {
  return invoke(
      [&](OVVSKServer_OVVSK& stub) { return stub.setReportDrillMode(in1, in2, in3, in4, in5, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::submitReport(
    const ASFTypes_UTF8String& token, const ASFTypes_UTF8String& docToken, OVVSKServer_TokenMode in3,
    const ASFTypes_UTF8String& in4, const ASFTypes_UTF8String& in5, const ASFTypes_UTF8String& in6,
    CORBA_Boolean in7, CORBA_Boolean in8, OVVSKServer_GetPagesMode in9, ASFTypes_UTF8String*& answer) {
  return invoke([&](OVVSKServer_OVVSK& stub) {
    return stub.submitReport(token, docToken, in3, in4, in5, in6, in7, in8, in9, answer);
  });
}

CORBA_ULong OVVSKServer_OVVSKProxy::updateFormula(const ASFTypes_UTF8String& in1,
                                                  const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
                                                  const ASFTypes_UTF8String& in4,
                                                  const ASFTypes_UTF8String& in5,
                                                  const ASFTypes_UTF8String& in6, CORBA_ULong in7,
                                                  ASFTypes_UTF8String*& answer) {
  return invoke(
      [&](OVVSKServer_OVVSK& stub) { return stub.updateFormula(in1, in2, in3, in4, in5, in6, in7, answer); });
}

CORBA_ULong OVVSKServer_OVVSKProxy::validateFormula(const ASFTypes_UTF8String& in1,
                                                    const ASFTypes_UTF8String& in2, OVVSKServer_TokenMode in3,
                                                    const ASFTypes_UTF8String& in4,
                                                    const ASFTypes_UTF8String& in5, CORBA_ULong in6,
                                                    ASFTypes_UTF8String*& answer) {
  return invoke(
      [&](OVVSKServer_OVVSK& stub) { return stub.validateFormula(in1, in2, in3, in4, in5, in6, answer); });
}

// The inherited operations take no arguments, yet they go through the same retry protocol as the
// interface's own operations.
ASFTypes_ObjectInfos* OVVSKServer_OVVSKProxy::getObjectInfos() {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.getObjectInfos(); });
}

ASFTypes_ProcessLoad OVVSKServer_OVVSKProxy::getProcessLoad() {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.getProcessLoad(); });
}

ASFTypes_LoadState OVVSKServer_OVVSKProxy::isProcessOverloaded() {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.isProcessOverloaded(); });
}

ASFTypes_LoadState OVVSKServer_OVVSKProxy::isObjectAvailable() {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.isObjectAvailable(); });
}

// The char* is returned to the caller exactly as the stub gave it; the proxy neither copies nor
// frees it.
char* OVVSKServer_OVVSKProxy::getPpn() {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.getPpn(); });
}

ASFTypes_EntityId* OVVSKServer_OVVSKProxy::getEntityId() {
  return invoke([&](OVVSKServer_OVVSK& stub) { return stub.getEntityId(); });
}
