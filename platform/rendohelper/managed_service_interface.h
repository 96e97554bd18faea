// IManagedService: a service the service manager hands out (counted), and
// the two interfaces through which the framework learns a service's stubs.
//
// IManagedService::LB_ID: the lookup kind "by service name on a server".
//
// IManagedService::IStubHelper (counted): made per lookup by the caller's
// factory; it turns references into stubs of the service's interface. Its
// operations, in slot order:
//   addRef, release, destructor  (QUASTEL_NS::CRefCount)
//   narrow(obj)        a new counted stub of the service's interface for the
//                      reference, or null when it is null or not of it
//   releaseStub(stub)  drops one count of a stub made by narrow; the
//                      caller's pointer is null afterwards in every case
//   getService(serviceName, spec, userURI, logonToken)
//                      a live stub of the service on the spec's server
//   isRecoverable(e)   whether a call that failed with `e` may be retried
//                      on another server
//   narrowProbesServer() true when narrow asks the server (a remote _is_a),
//                      so a narrowed stub is known to answer; false makes
//                      the framework probe each new stub itself
//
// IManagedService::IHelperFactory: makes one helper; the caller keeps the
// factory (a plain local value, no virtual destructor) for one lookup.
#ifndef RENDOHELPER_MANAGED_SERVICE_INTERFACE_H
#define RENDOHELPER_MANAGED_SERVICE_INTERFACE_H

#include <cstdint>

#include "norvex/except/corba_exception.h"
#include "norvex/object/corba_object.h"
#include "norvex/seq/ob_obj_var.h"
#include "quastelw/refcount.h"
#include "quastelw/swcharstring.h"
#include "rendohelper/namespace.h"
#include "rendohelper/server_spec.h"

namespace RENDO_NS {

class IManagedService : public QUASTEL_NS::CRefCount {
 public:
  static constexpr int32_t LB_ID = 1;

  class IStubHelper : public QUASTEL_NS::CRefCount {
   public:
    virtual CORBA_Object* narrow(CORBA_Object*& obj) = 0;
    virtual void releaseStub(CORBA_Object*& stub) = 0;
    virtual OBObjVar<CORBA_Object> getService(const QUASTEL_NS::SWCharString& serviceName,
                                              const QUASTEL_NS::CSmartRefCountPtr<ServerSpec>& spec,
                                              const QUASTEL_NS::SWCharString& userURI,
                                              const QUASTEL_NS::SWCharString& logonToken) = 0;
    virtual bool isRecoverable(CORBA_SystemException& e) = 0;
    virtual bool narrowProbesServer() = 0;
  };

  class IHelperFactory {
   public:
    virtual IStubHelper* create() = 0;

   protected:
    ~IHelperFactory() = default;
  };

  // The service's name, as it was looked up.
  virtual QUASTEL_NS::SWCharString getServiceName() const = 0;
};

}  // namespace RENDO_NS

#endif  // RENDOHELPER_MANAGED_SERVICE_INTERFACE_H
