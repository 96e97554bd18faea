/*
 * Defaults that the framework gives every service's stub helper: a lookup that binds a stub on a
 * live server of the given spec, and a recoverability test that defers to IsRecoverableFailure.
 */
#include "rendohelper/abstract_stub_helper.h"

#include "rendohelper/framework_exception.h"
#include "rendohelper/live_server.h"
#include "rendohelper/recoverable.h"

namespace RENDO_NS {

OBObjVar<CORBA_Object> AbstractStubHelper::getService(const QUASTEL_NS::SWCharString& serviceName,
                                                      const QUASTEL_NS::CSmartRefCountPtr<ServerSpec>& spec,
                                                      const QUASTEL_NS::SWCharString& /*userURI*/,
                                                      const QUASTEL_NS::SWCharString& /*logonToken*/) {
  // A null spec is refused with INVALID_LOOKUP before any binding is tried; the parameters name
  // what is missing and the service asked for.
  if (!spec) {
    throw RendoFrameworkException(RendoFrameworkException::INVALID_LOOKUP, "Invalid service lookup",
                                  RendoFrameworkException::RES_INVALID_LOOKUP, u"server specification",
                                  serviceName.c_str());
  }
  return OBObjVar<CORBA_Object>(detail::BindLiveServer(*this, serviceName, *spec.get(), 0).stub);
}

bool AbstractStubHelper::isRecoverable(CORBA_SystemException& e) { return IsRecoverableFailure(e); }

}  // namespace RENDO_NS
