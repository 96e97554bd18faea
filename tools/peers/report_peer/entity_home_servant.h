// The second object: an ASFTypes::EntityHome whose operations raise the user
// exceptions they declare, so a client's handling of declared user exceptions
// can be tested against a real ORB. Its calls are logged and scripted with
// "home." before the operation name; script faults (system exceptions, delays,
// forwards) come before the user exception.
#ifndef REPORT_PEER_ENTITY_HOME_SERVANT_H
#define REPORT_PEER_ENTITY_HOME_SERVANT_H

#include <string>

#include "ASFTypes.hh"
#include "base_operations.h"

namespace report_peer {

class EntityHomeServant : public POA_ASFTypes::EntityHome {
 public:
  explicit EntityHomeServant(CallContext& context);

  void set_ior(const std::string& ior) { base_.set_ior(ior); }

  CORBA::Boolean _is_a(const char* id) override;

  ASFTypes::ObjectInfos* getObjectInfos() override { return base_.getObjectInfos(); }
  CORBA::Float getProcessLoad() override { return base_.getProcessLoad(); }
  CORBA::Boolean isProcessOverloaded() override { return base_.isProcessOverloaded(); }
  CORBA::Boolean isObjectAvailable() override { return base_.isObjectAvailable(); }
  char* getPpn() override { return base_.getPpn(); }

  char* getEntityHomeName() override;  // default "report-peer-home"
  // These raise EntityNotAvailable.
  CORBA::Object_ptr getEntityById(const ASFTypes::EntityId& id) override;
  CORBA::Object_ptr createEntity() override;
  CORBA::Object_ptr createEntityById(const ASFTypes::EntityId& id) override;
  void exposeEntityId(const ASFTypes::EntityId& id) override;    // raises NotHostedEntity
  void unexposeEntityId(const ASFTypes::EntityId& id) override;  // raises NotExposedEntity

 private:
  BaseOperations base_;
};

}  // namespace report_peer

#endif  // REPORT_PEER_ENTITY_HOME_SERVANT_H
