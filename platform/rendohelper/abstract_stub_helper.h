// AbstractStubHelper: the base of a service's stub helper. A service
// supplies narrow, releaseStub and narrowProbesServer; the framework
// supplies the rest:
//   getService(serviceName, spec, userURI, logonToken): a live stub of the
//     service on the first registered reference of the spec's server that
//     answers (see live_server.h), held with its one count; the stand-in
//     does no authentication and keeps neither the URI nor the token.
//     Throws RendoFrameworkException SERVER_NOT_FOUND / NO_LIVE_SERVER.
//   isRecoverable(e): IsRecoverableFailure (recoverable.h).
#ifndef RENDOHELPER_ABSTRACT_STUB_HELPER_H
#define RENDOHELPER_ABSTRACT_STUB_HELPER_H

#include "rendohelper/managed_service_interface.h"
#include "rendohelper/namespace.h"

namespace RENDO_NS {

class AbstractStubHelper : public IManagedService::IStubHelper {
 public:
  AbstractStubHelper() = default;

  OBObjVar<CORBA_Object> getService(const QUASTEL_NS::SWCharString& serviceName,
                                    const QUASTEL_NS::CSmartRefCountPtr<ServerSpec>& spec,
                                    const QUASTEL_NS::SWCharString& userURI,
                                    const QUASTEL_NS::SWCharString& logonToken) override;
  bool isRecoverable(CORBA_SystemException& e) override;
};

}  // namespace RENDO_NS

#endif  // RENDOHELPER_ABSTRACT_STUB_HELPER_H
