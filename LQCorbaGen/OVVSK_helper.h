// The report-server service's stub helper and its factory.
//
// The client framework looks the managed service "OVVSK" up with an
// OVVSK_HelperFactory (a plain local value the caller keeps for that one
// lookup); the factory makes OVVSK_Helper objects, which the framework owns
// through their reference count and uses to turn references into report-server
// stubs and to release them again. The retry proxy relies on it: every stub a
// managed service lends it is an OVVSKServer_OVVSK.
#ifndef TESSARAN_LQCORBAGEN_OVVSK_HELPER_H
#define TESSARAN_LQCORBAGEN_OVVSK_HELPER_H

#include "rendohelper/abstract_stub_helper.h"
#include "rendohelper/managed_service_interface.h"

class OVVSK_Helper : public RENDO_NS::AbstractStubHelper {
 public:
  // OVVSKServer_OVVSK::_narrow of the referenced object, with the count the
  // narrowing made: the object itself with one more count when it is a local
  // report-server object; for a remote one the server is asked (_is_a). Null
  // for null or an object of another interface.
  CORBA_Object* narrow(CORBA_Object*& obj) override;
  // Drops one count of `stub` when it is a report-server object; the caller's
  // pointer is null afterwards in every case.
  void releaseStub(CORBA_Object*& stub) override;
  // Always true: narrow has asked the server, so a narrowed stub answers.
  bool narrowProbesServer() override;
};

class OVVSK_HelperFactory final : public RENDO_NS::IManagedService::IHelperFactory {
 public:
  // A new helper with one count, which the framework takes over.
  RENDO_NS::IManagedService::IStubHelper* create() override;
};

#endif  // TESSARAN_LQCORBAGEN_OVVSK_HELPER_H
