/*
 * Serves an EntityHome whose entity operations never succeed. Each one first runs
 * CallContext::enter under the "home." prefix, then raises its declared user exception. Inherited
 * operations go through the BaseOperations member.
 */
#include "entity_home_servant.h"

#include "call.h"

namespace report_peer {

EntityHomeServant::EntityHomeServant(CallContext& context) : base_(context, "home.") {}

CORBA::Boolean EntityHomeServant::_is_a(const char* id) {
  base_.is_a(id);
  // A fault thrown by is_a skips the ORB's own answer, which is built from the servant's
  // repository ids.
  return omniServant::_is_a(id);
}

char* EntityHomeServant::getEntityHomeName() {
  const Plan plan = base_.context().enter(Call(base_.name("getEntityHomeName")));
  return CORBA::string_dup(plan.value.is_set ? plan.value.bytes.bytes().c_str() : "report-peer-home");
}

CORBA::Object_ptr EntityHomeServant::getEntityById(const ASFTypes::EntityId& id) {
  // The id is logged in hex before the throw. Because enter runs first, a scripted raise or
  // forward takes the place of EntityNotAvailable.
  base_.context().enter(Call(base_.name("getEntityById")).text("id", id));
  throw ASFTypes::EntityHome::EntityNotAvailable();
}

CORBA::Object_ptr EntityHomeServant::createEntity() {
  base_.context().enter(Call(base_.name("createEntity")));
  throw ASFTypes::EntityHome::EntityNotAvailable();
}

CORBA::Object_ptr EntityHomeServant::createEntityById(const ASFTypes::EntityId& id) {
  base_.context().enter(Call(base_.name("createEntityById")).text("id", id));
  throw ASFTypes::EntityHome::EntityNotAvailable();
}

void EntityHomeServant::exposeEntityId(const ASFTypes::EntityId& id) {
  base_.context().enter(Call(base_.name("exposeEntityId")).text("id", id));
  // This is reached only when the script sets no fault for "home.exposeEntityId".
  throw ASFTypes::EntityHome::NotHostedEntity();
}

void EntityHomeServant::unexposeEntityId(const ASFTypes::EntityId& id) {
  base_.context().enter(Call(base_.name("unexposeEntityId")).text("id", id));
  throw ASFTypes::EntityHome::NotExposedEntity();
}

}  // namespace report_peer
