// ASFTypes::EntityHome: the home of entities, with the three user exceptions
// declared inside it (nested classes here). Its stubs are the only ones of the
// module whose operations declare user exceptions: a reply carrying exactly
// the declared exception's repository id raises that exception, any other
// user-exception reply CORBA_UNKNOWN.
#ifndef TESSARAN_IDL_ASFTYPES_ENTITY_HOME_H
#define TESSARAN_IDL_ASFTYPES_ENTITY_HOME_H

#include "ASFTypes/base_interfaces.h"
#include "binding/ob_exception_support.h"

class ASFTypes_EntityHome : virtual public ASFTypes_PersistentObject {
 public:
  class EntityNotAvailable : public CORBA_UserException {
   public:
    TESSARAN_IDL_EXCEPTION_MEMBERS(EntityNotAvailable)
  };
  class NotHostedEntity : public CORBA_UserException {
   public:
    TESSARAN_IDL_EXCEPTION_MEMBERS(NotHostedEntity)
  };
  class NotExposedEntity : public CORBA_UserException {
   public:
    TESSARAN_IDL_EXCEPTION_MEMBERS(NotExposedEntity)
  };

  TESSARAN_IDL_INTERFACE_MEMBERS(ASFTypes_EntityHome)

  // A new string; the caller frees it with CORBA_string_free.
  virtual char* getEntityHomeName();
  // Each returns a new plain reference (or null), which the caller releases.
  virtual CORBA_Object* getEntityById(const ASFTypes_EntityId& id);     // raises EntityNotAvailable
  virtual CORBA_Object* createEntity();                                 // raises EntityNotAvailable
  virtual CORBA_Object* createEntityById(const ASFTypes_EntityId& id);  // raises EntityNotAvailable
  // Two-way: each waits for the server's reply.
  virtual void exposeEntityId(const ASFTypes_EntityId& id);    // raises NotHostedEntity
  virtual void unexposeEntityId(const ASFTypes_EntityId& id);  // raises NotExposedEntity
};

typedef ASFTypes_EntityHome* ASFTypes_EntityHome_ptr;
typedef OBObjVar<ASFTypes_EntityHome> ASFTypes_EntityHome_var;
TESSARAN_IDL_INTERFACE_FUNCTIONS(ASFTypes_EntityHome)

TESSARAN_IDL_MARSHAL_FUNCTIONS(ASFTypes_EntityHome::EntityNotAvailable)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_EntityHome::EntityNotAvailable)
TESSARAN_IDL_MARSHAL_FUNCTIONS(ASFTypes_EntityHome::NotHostedEntity)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_EntityHome::NotHostedEntity)
TESSARAN_IDL_MARSHAL_FUNCTIONS(ASFTypes_EntityHome::NotExposedEntity)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_EntityHome::NotExposedEntity)

#endif  // TESSARAN_IDL_ASFTYPES_ENTITY_HOME_H
