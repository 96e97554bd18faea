/*
 * Turns object references into report-server stubs for the managed-service framework and releases
 * them again; the factory hands out one new helper per call.
 */
#include "LQCorbaGen/OVVSK_helper.h"

#include "OVVSKServer/ovvsk.h"

CORBA_Object* OVVSK_Helper::narrow(CORBA_Object*& obj) { return OVVSKServer_OVVSK::_narrow(obj); }

void OVVSK_Helper::releaseStub(CORBA_Object*& stub) {
  if (OVVSKServer_OVVSK* vsk = dynamic_cast<OVVSKServer_OVVSK*>(stub)) OBRelease(vsk);
  stub = nullptr;
}

bool OVVSK_Helper::narrowProbesServer() { return true; }

RENDO_NS::IManagedService::IStubHelper* OVVSK_HelperFactory::create() { return new OVVSK_Helper; }
