// The base interfaces of ASFTypes that every report-server object carries
// (AbstractObject, PersistentObject, Entity) and their siblings
// (TransientObject, Service, Talky).
//
// Client classes: each inherits its base interface's class virtually, so an
// object has one CORBA_Object part with one count however deep its class is.
// A class holds no data of its own; its virtual operations are stubs that
// call the object the reference addresses. `_OB_narrowHelp` answers the
// class's own repository id (exactly: no prefix, extension or other version)
// and passes every other id to its base class.
#ifndef TESSARAN_IDL_ASFTYPES_BASE_INTERFACES_H
#define TESSARAN_IDL_ASFTYPES_BASE_INTERFACES_H

#include "ASFTypes/data_types.h"
#include "binding/ob_interface_support.h"
#include "norvex/norvex.h"

class ASFTypes_AbstractObject : virtual public CORBA_Object {
 public:
  TESSARAN_IDL_INTERFACE_MEMBERS(ASFTypes_AbstractObject)

  // A new record; the caller deletes it.
  virtual ASFTypes_ObjectInfos* getObjectInfos();
};

class ASFTypes_TransientObject : virtual public ASFTypes_AbstractObject {
 public:
  TESSARAN_IDL_INTERFACE_MEMBERS(ASFTypes_TransientObject)
};

class ASFTypes_PersistentObject : virtual public ASFTypes_AbstractObject {
 public:
  TESSARAN_IDL_INTERFACE_MEMBERS(ASFTypes_PersistentObject)

  virtual ASFTypes_ProcessLoad getProcessLoad();
  virtual ASFTypes_LoadState isProcessOverloaded();
  virtual ASFTypes_LoadState isObjectAvailable();
  // A new string; the caller frees it with CORBA_string_free.
  virtual char* getPpn();
};

class ASFTypes_Service : virtual public ASFTypes_PersistentObject {
 public:
  TESSARAN_IDL_INTERFACE_MEMBERS(ASFTypes_Service)
};

class ASFTypes_Entity : virtual public ASFTypes_PersistentObject {
 public:
  TESSARAN_IDL_INTERFACE_MEMBERS(ASFTypes_Entity)

  // A new sequence; the caller deletes it.
  virtual ASFTypes_EntityId* getEntityId();
};

class ASFTypes_Talky : virtual public ASFTypes_TransientObject {
 public:
  TESSARAN_IDL_INTERFACE_MEMBERS(ASFTypes_Talky)
};

typedef ASFTypes_AbstractObject* ASFTypes_AbstractObject_ptr;
typedef OBObjVar<ASFTypes_AbstractObject> ASFTypes_AbstractObject_var;
typedef ASFTypes_TransientObject* ASFTypes_TransientObject_ptr;
typedef OBObjVar<ASFTypes_TransientObject> ASFTypes_TransientObject_var;
typedef ASFTypes_PersistentObject* ASFTypes_PersistentObject_ptr;
typedef OBObjVar<ASFTypes_PersistentObject> ASFTypes_PersistentObject_var;
typedef ASFTypes_Service* ASFTypes_Service_ptr;
typedef OBObjVar<ASFTypes_Service> ASFTypes_Service_var;
typedef ASFTypes_Entity* ASFTypes_Entity_ptr;
typedef OBObjVar<ASFTypes_Entity> ASFTypes_Entity_var;
typedef ASFTypes_Talky* ASFTypes_Talky_ptr;
typedef OBObjVar<ASFTypes_Talky> ASFTypes_Talky_var;

TESSARAN_IDL_INTERFACE_FUNCTIONS(ASFTypes_AbstractObject)
TESSARAN_IDL_INTERFACE_FUNCTIONS(ASFTypes_TransientObject)
TESSARAN_IDL_INTERFACE_FUNCTIONS(ASFTypes_PersistentObject)
TESSARAN_IDL_INTERFACE_FUNCTIONS(ASFTypes_Service)
TESSARAN_IDL_INTERFACE_FUNCTIONS(ASFTypes_Entity)
TESSARAN_IDL_INTERFACE_FUNCTIONS(ASFTypes_Talky)

#endif  // TESSARAN_IDL_ASFTYPES_BASE_INTERFACES_H
