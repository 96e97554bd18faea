// The service manager: looks managed services up.
//
// ServiceMgrFactory::getServiceMgr(): the process's manager (counted).
// ServiceMgrFactory::setServiceMgr(manager): replaces it (a host's or a
// test's fake; null restores the framework's own) and returns the previous.
//
// IServiceMgr::lookup(service, lookupKind, serviceName, spec, userURI,
// logonToken, factory): empties `service`, then
//  - throws RendoFrameworkException INVALID_LOOKUP when the kind is not
//    IManagedService::LB_ID, the name is empty, or the spec or the factory
//    is null;
//  - leaves `service` empty when the factory makes no helper;
//  - otherwise makes a new ManagedService with a helper from the factory
//    and binds it to the first live registered reference of the spec's
//    server (SERVER_NOT_FOUND / NO_LIVE_SERVER when it cannot), and puts it
//    in `service`. Each lookup makes its own service.
// The URI and the token are accepted for the caller's identity; the stand-in
// does no authentication, keeps neither and never logs or traces either, nor
// any other lookup argument.
#ifndef RENDOHELPER_SERVICE_MANAGER_H
#define RENDOHELPER_SERVICE_MANAGER_H

#include <cstdint>

#include "quastelw/refcount.h"
#include "quastelw/swcharstring.h"
#include "rendohelper/managed_service_interface.h"
#include "rendohelper/namespace.h"
#include "rendohelper/server_spec.h"

namespace RENDO_NS {

class IServiceMgr : public QUASTEL_NS::CRefCount {
 public:
  virtual void lookup(QUASTEL_NS::CSmartRefCountPtr<IManagedService>& service, int32_t lookupKind,
                      const QUASTEL_NS::SWCharString& serviceName,
                      const QUASTEL_NS::CSmartRefCountPtr<ServerSpec>& spec,
                      const QUASTEL_NS::SWCharString& userURI, const QUASTEL_NS::SWCharString& logonToken,
                      IManagedService::IHelperFactory* factory) = 0;
};

class ServiceMgrFactory {
 public:
  static QUASTEL_NS::CSmartRefCountPtr<IServiceMgr> getServiceMgr();
  static QUASTEL_NS::CSmartRefCountPtr<IServiceMgr> setServiceMgr(
      const QUASTEL_NS::CSmartRefCountPtr<IServiceMgr>& manager);
};

}  // namespace RENDO_NS

#endif  // RENDOHELPER_SERVICE_MANAGER_H
