/*
 * Binds a service to a live registered server. BindLiveServer reads the server's stringified
 * references from the registry, probes them in a rotating order and returns the first stub it
 * gets, with that reference's index. Probe turns one reference into an object and narrows it
 * through the helper. When the narrow does not ask the server, Probe also asks the server through
 * a remote is-a check. StubHolder releases a narrowed stub that fails the check. The CORBA system
 * exceptions from failed probes are kept, and the last one becomes the cause of NO_LIVE_SERVER.
 */
#include "rendohelper/live_server.h"

#include <memory>
#include <string>

#include "lqtools/library_thread.h"
#include "norvex/except/system_exceptions.h"
#include "norvex/object/corba_orb.h"
#include "rendohelper/framework_exception.h"
#include "rendohelper/server_registry.h"

namespace RENDO_NS {
namespace detail {
namespace {

using QUASTEL_NS::SWCharString;

// Releases a narrowed stub through its helper unless it is handed on.
class StubHolder {
 public:
  StubHolder(IManagedService::IStubHelper& helper, CORBA_Object* stub) : helper_(helper), stub_(stub) {}
  StubHolder(const StubHolder&) = delete;
  StubHolder& operator=(const StubHolder&) = delete;
  ~StubHolder() {
    // The helper is the service's own code: what it throws is logged here.
    if (stub_ != nullptr) lqtools::RunLogged("StubHolder::~StubHolder", [this] { helper_.releaseStub(stub_); });
  }
  CORBA_Object* get() const noexcept { return stub_; }
  // Gives up ownership: the destructor then sees null and releases nothing, so the stub's one
  // count passes to the caller.
  CORBA_Object* handOver() noexcept {
    CORBA_Object* stub = stub_;
    stub_ = nullptr;
    return stub;
  }

 private:
  IManagedService::IStubHelper& helper_;
  CORBA_Object* stub_;
};

// A counted stub when the reference is live; null when it is not of the
// service's interface. CORBA system exceptions pass to the caller.
CORBA_Object* Probe(IManagedService::IStubHelper& helper, const std::string& reference) {
  OBObjVar<CORBA_Object> obj(CORBA_ORB::string_to_object(reference.c_str()));
  if (obj.is_nil()) return nullptr;
  CORBA_Object* plain = obj.in();
  // narrow takes the pointer by reference, so it is given the local copy `plain` rather than the
  // pointer held inside obj.
  StubHolder stub(helper, helper.narrow(plain));
  if (stub.get() == nullptr) return nullptr;
  // When the helper's narrow already asked the server, no second round trip is made. Otherwise a
  // "no" to the remote is-a check on the stub's own repository id returns null, and the holder
  // releases the stub.
  if (!helper.narrowProbesServer() && !stub.get()->_OB_remoteIsA(stub.get()->_OB_repositoryId())) {
    return nullptr;
  }
  return stub.handOver();
}

}  // namespace

LiveStub BindLiveServer(IManagedService::IStubHelper& helper, const SWCharString& serviceName,
                        const ServerSpec& spec, std::size_t startAt) {
  ServerRegistry::References references;
  try {
    // A CORBA_INITIALIZE from the lookup is turned into NO_LIVE_SERVER below, before any reference
    // is probed.
    references = ServerRegistry::lookup(spec.getServerName().toUTF8String().str());
  } catch (const CORBA_INITIALIZE& e) {
    // A malformed ORB setting (logged by the lookup, naming it): no server
    // can be reached; the failure carries the setting's message.
#ifdef TESSARAN_LINE32
    throw RendoFrameworkException(RendoFrameworkException::NO_LIVE_SERVER,
                                  "No registered server of the service answers",
                                  RendoFrameworkException::RES_NO_LIVE_SERVER, e, serviceName.c_str());
#else
    throw RendoFrameworkException(RendoFrameworkException::NO_LIVE_SERVER,
                                  "No registered server of the service answers",
                                  RendoFrameworkException::RES_NO_LIVE_SERVER, e, serviceName.c_str(), nullptr,
                                  nullptr, RENDO_EXCEPTION_SOURCE_POSITION);
#endif
  }
  // An empty list gives SERVER_NOT_FOUND in the plain form, and nothing is probed.
  if (references.empty()) {
    throw RendoFrameworkException(RendoFrameworkException::SERVER_NOT_FOUND,
                                  "No server is registered under the requested name",
                                  RendoFrameworkException::RES_SERVER_NOT_FOUND, serviceName.c_str());
  }
  const std::size_t tries = spec.getFailover() ? references.size() : 1;
  std::unique_ptr<CORBA_Exception> lastFailure;
  for (std::size_t i = 0; i < tries; ++i) {
    // With failover, 3 references and startAt 2, the order is 2, 0, 1. With startAt 4 the order is
    // 1, 2, 0, because the modulo keeps any start in range. Without failover, index 0 is the only
    // one tried, whatever startAt is.
    const std::size_t index = spec.getFailover() ? (startAt + i) % references.size() : 0;
    try {
      if (CORBA_Object* stub = Probe(helper, references[index])) return LiveStub{stub, index};
    } catch (const CORBA_SystemException& e) {
      // The exception is cloned because `e` ends with the catch block. Each later failure replaces
      // the one before, so only the last is kept.
      lastFailure.reset(e._OB_clone());
    }
  }
  const char* message = "No registered server of the service answers";
  // No system exception came from any probe, so every reference was nil or not of the interface:
  // the plain form is thrown, with no cause.
  if (!lastFailure) {
    throw RendoFrameworkException(RendoFrameworkException::NO_LIVE_SERVER, message,
                                  RendoFrameworkException::RES_NO_LIVE_SERVER, serviceName.c_str());
  }
#ifdef TESSARAN_LINE32
  throw RendoFrameworkException(RendoFrameworkException::NO_LIVE_SERVER, message,
                                RendoFrameworkException::RES_NO_LIVE_SERVER, *lastFailure,
                                serviceName.c_str());
#else
  throw RendoFrameworkException(RendoFrameworkException::NO_LIVE_SERVER, message,
                                RendoFrameworkException::RES_NO_LIVE_SERVER, *lastFailure,
                                serviceName.c_str(), nullptr, nullptr, RENDO_EXCEPTION_SOURCE_POSITION);
#endif
}

}  // namespace detail
}  // namespace RENDO_NS
