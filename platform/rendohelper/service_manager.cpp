/*
 * Provides the process-wide service manager, created on first use and replaceable through
 * setServiceMgr, with both guarded by one mutex. Its lookup checks the arguments, throwing
 * INVALID_LOOKUP, then asks the caller's factory for a stub helper. It wraps the helper with the
 * name and spec in a new ManagedService and revalidates it before handing it back. The URI and
 * token arguments are not used.
 */
#include "rendohelper/service_manager.h"

#include <mutex>

#include "rendohelper/framework_exception.h"
#include "rendohelper/managed_service.h"

namespace RENDO_NS {
namespace {

using QUASTEL_NS::CSmartRefCountPtr;
using QUASTEL_NS::SWCharString;

[[noreturn]] void InvalidLookup(const char16_t* what, const SWCharString& serviceName) {
  throw RendoFrameworkException(RendoFrameworkException::INVALID_LOOKUP, "Invalid service lookup",
                                RendoFrameworkException::RES_INVALID_LOOKUP, what, serviceName.c_str());
}

class ServiceMgr : public IServiceMgr {
 public:
  void lookup(CSmartRefCountPtr<IManagedService>& service, int32_t lookupKind,
              const SWCharString& serviceName, const CSmartRefCountPtr<ServerSpec>& spec,
              const SWCharString& /*userURI*/, const SWCharString& /*logonToken*/,
              IManagedService::IHelperFactory* factory) override {
    // Emptied first, so `service` stays empty when a check throws, the factory makes no helper, or
    // revalidation throws.
    service.reset();
    if (lookupKind != IManagedService::LB_ID) InvalidLookup(u"lookup kind", serviceName);
    if (serviceName.isEmpty()) InvalidLookup(u"service name", serviceName);
    if (!spec) InvalidLookup(u"server specification", serviceName);
    if (factory == nullptr) InvalidLookup(u"helper factory", serviceName);

    CSmartRefCountPtr<IManagedService::IStubHelper> helper;
    helper.attach(factory->create());
    // A factory that makes no helper ends the lookup without error.
    if (!helper) return;
    CSmartRefCountPtr<ManagedService> found;
    found.attach(new ManagedService(serviceName, spec, helper));
    // The service is bound before the caller sees it; if this throws, `service` is still empty.
    found->reValidate();
    service = CSmartRefCountPtr<IManagedService>(found);
  }
};

struct CurrentManager {
  std::mutex mutex;
  CSmartRefCountPtr<IServiceMgr> manager;
};

CurrentManager& current() {
  static CurrentManager instance;
  return instance;
}

CSmartRefCountPtr<IServiceMgr> OwnManager() {
  CSmartRefCountPtr<IServiceMgr> own;
  own.attach(new ServiceMgr);
  return own;
}

}  // namespace

CSmartRefCountPtr<IServiceMgr> ServiceMgrFactory::getServiceMgr() {
  CurrentManager& state = current();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.manager) state.manager = OwnManager();
  return state.manager;
}

CSmartRefCountPtr<IServiceMgr> ServiceMgrFactory::setServiceMgr(
    const CSmartRefCountPtr<IServiceMgr>& manager) {
  CurrentManager& state = current();
  CSmartRefCountPtr<IServiceMgr> replacement = manager ? manager : OwnManager();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The previous manager is returned as it was, which is null when none had been made yet.
  CSmartRefCountPtr<IServiceMgr> previous = state.manager;
  state.manager = replacement;
  return previous;
}

}  // namespace RENDO_NS
