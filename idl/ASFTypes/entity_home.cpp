/*
 * Client stubs of ASFTypes_EntityHome, a PersistentObject, together with the marshalling and Any
 * support of its three memberless exceptions. Each stub marshals the entity id if it takes one,
 * invokes two-way and restarts on a forwarded reply. The template argument of invokeTwoWay names
 * the one user exception that the operation declares. The entity operations answer a plain
 * CORBA_Object reference; the expose pair return nothing.
 */
#include "ASFTypes/entity_home.h"

#include "binding/ob_stub_call.h"

TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(ASFTypes_EntityHome, ASFTypes_PersistentObject,
                                      "IDL:ASFTypes/EntityHome:1.0")
TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(ASFTypes_EntityHome, ASFTypes__tc_EntityHome)

TESSARAN_IDL_DEFINE_EXCEPTION_MEMBERS(ASFTypes_EntityHome::EntityNotAvailable,
                                      "IDL:ASFTypes/EntityHome/EntityNotAvailable:1.0")
TESSARAN_IDL_DEFINE_EXCEPTION_MEMBERS(ASFTypes_EntityHome::NotHostedEntity,
                                      "IDL:ASFTypes/EntityHome/NotHostedEntity:1.0")
TESSARAN_IDL_DEFINE_EXCEPTION_MEMBERS(ASFTypes_EntityHome::NotExposedEntity,
                                      "IDL:ASFTypes/EntityHome/NotExposedEntity:1.0")

// The three exceptions have no members: each is its repository id.
TESSARAN_IDL_DEFINE_EMPTY_EXCEPTION_MARSHAL(ASFTypes_EntityHome::EntityNotAvailable)
TESSARAN_IDL_DEFINE_EMPTY_EXCEPTION_MARSHAL(ASFTypes_EntityHome::NotHostedEntity)
TESSARAN_IDL_DEFINE_EMPTY_EXCEPTION_MARSHAL(ASFTypes_EntityHome::NotExposedEntity)

TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_EntityHome::EntityNotAvailable,
                              ASFTypes_EntityHome__tc_EntityNotAvailable)
TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_EntityHome::NotHostedEntity, ASFTypes_EntityHome__tc_NotHostedEntity)
TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_EntityHome::NotExposedEntity, ASFTypes_EntityHome__tc_NotExposedEntity)

char* ASFTypes_EntityHome::getEntityHomeName() {
  OBStubCall call(this, "getEntityHomeName");
  call.marshal();
  // getEntityHomeName declares no user exception, so it uses the plain invokeTwoWay.
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return getEntityHomeName();
  return call.readString();
}

CORBA_Object* ASFTypes_EntityHome::getEntityById(const ASFTypes_EntityId& id) {
  OBStubCall call(this, "getEntityById");
  call.marshal(id);
  if (call.invokeTwoWay<EntityNotAvailable>() == OBStubCall::kForwarded) return getEntityById(id);
  // readObject returns a CORBA_Object, not a typed entity reference.
  return call.readObject();
}

CORBA_Object* ASFTypes_EntityHome::createEntity() {
  OBStubCall call(this, "createEntity");
  call.marshal();
  // createEntity sends no arguments; the id variant below marshals the id it wants.
  if (call.invokeTwoWay<EntityNotAvailable>() == OBStubCall::kForwarded) return createEntity();
  return call.readObject();
}

CORBA_Object* ASFTypes_EntityHome::createEntityById(const ASFTypes_EntityId& id) {
  OBStubCall call(this, "createEntityById");
  call.marshal(id);
  if (call.invokeTwoWay<EntityNotAvailable>() == OBStubCall::kForwarded) return createEntityById(id);
  return call.readObject();
}

void ASFTypes_EntityHome::exposeEntityId(const ASFTypes_EntityId& id) {
  OBStubCall call(this, "exposeEntityId");
  call.marshal(id);
  // exposeEntityId declares NotHostedEntity and unexposeEntityId declares NotExposedEntity; each
  // runs again on a forward, passing the same id.
  if (call.invokeTwoWay<NotHostedEntity>() == OBStubCall::kForwarded) exposeEntityId(id);
}

void ASFTypes_EntityHome::unexposeEntityId(const ASFTypes_EntityId& id) {
  OBStubCall call(this, "unexposeEntityId");
  call.marshal(id);
  if (call.invokeTwoWay<NotExposedEntity>() == OBStubCall::kForwarded) unexposeEntityId(id);
}
