/*
 * Client stubs of the ASFTypes base interfaces. The macros bind each class to its base class, its
 * repository id and its typecode. Each operation below sends a request with no arguments and reads
 * the reply: it builds an OBStubCall for the named operation, marshals, invokes two-way and reads
 * the result, and a forwarded reply restarts the operation. TransientObject, Service and Talky add
 * no operations.
 */
#include "ASFTypes/base_interfaces.h"

#include "binding/ob_stub_call.h"

// The middle argument is the class that narrowing passes unknown ids to; for AbstractObject that
// class is CORBA_Object.
TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(ASFTypes_AbstractObject, CORBA_Object,
                                      "IDL:ASFTypes/AbstractObject:1.0")
TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(ASFTypes_TransientObject, ASFTypes_AbstractObject,
                                      "IDL:ASFTypes/TransientObject:1.0")
TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(ASFTypes_PersistentObject, ASFTypes_AbstractObject,
                                      "IDL:ASFTypes/PersistentObject:1.0")
TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(ASFTypes_Service, ASFTypes_PersistentObject, "IDL:ASFTypes/Service:1.0")
TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(ASFTypes_Entity, ASFTypes_PersistentObject, "IDL:ASFTypes/Entity:1.0")
TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(ASFTypes_Talky, ASFTypes_TransientObject, "IDL:ASFTypes/Talky:1.0")

TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(ASFTypes_AbstractObject, ASFTypes__tc_AbstractObject)
TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(ASFTypes_TransientObject, ASFTypes__tc_TransientObject)
TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(ASFTypes_PersistentObject, ASFTypes__tc_PersistentObject)
TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(ASFTypes_Service, ASFTypes__tc_Service)
TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(ASFTypes_Entity, ASFTypes__tc_Entity)
TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(ASFTypes_Talky, ASFTypes__tc_Talky)

ASFTypes_ObjectInfos* ASFTypes_AbstractObject::getObjectInfos() {
  OBStubCall call(this, "getObjectInfos");
  call.marshal();
  // On kForwarded the stub calls itself again, so it marshals and invokes afresh; each forward
  // nests one more call.
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return getObjectInfos();
  // release hands the new record to the caller, who deletes it.
  return call.readNew<ASFTypes_ObjectInfos>().release();
}

ASFTypes_ProcessLoad ASFTypes_PersistentObject::getProcessLoad() {
  OBStubCall call(this, "getProcessLoad");
  call.marshal();
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return getProcessLoad();
  // ProcessLoad is a CORBA_Float, so one float is read.
  return call.read<CORBA_Float>();
}

ASFTypes_LoadState ASFTypes_PersistentObject::isProcessOverloaded() {
  OBStubCall call(this, "isProcessOverloaded");
  call.marshal();
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return isProcessOverloaded();
  // LoadState is a CORBA_Boolean; isObjectAvailable below reads its result the same way.
  return call.read<CORBA_Boolean>();
}

ASFTypes_LoadState ASFTypes_PersistentObject::isObjectAvailable() {
  OBStubCall call(this, "isObjectAvailable");
  call.marshal();
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return isObjectAvailable();
  return call.read<CORBA_Boolean>();
}

char* ASFTypes_PersistentObject::getPpn() {
  OBStubCall call(this, "getPpn");
  call.marshal();
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return getPpn();
  return call.readString();
}

ASFTypes_EntityId* ASFTypes_Entity::getEntityId() {
  OBStubCall call(this, "getEntityId");
  call.marshal();
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return getEntityId();
  // The entity id is an octet sequence, read as a new record that the caller owns.
  return call.readNew<ASFTypes_EntityId>().release();
}
