// ASFTypes::TalkyHome and ASFTypes::NamedTalky: the home of talkies (found by
// id and type code) and a talky that knows its home.
#ifndef TESSARAN_IDL_ASFTYPES_TALKY_HOME_H
#define TESSARAN_IDL_ASFTYPES_TALKY_HOME_H

#include "ASFTypes/base_interfaces.h"
#include "ASFTypes/exceptions.h"

class ASFTypes_TalkyHome : virtual public ASFTypes_PersistentObject {
 public:
  TESSARAN_IDL_INTERFACE_MEMBERS(ASFTypes_TalkyHome)

  // Each returns a new plain reference (or null), which the caller releases.
  virtual CORBA_Object* getTalkyById(const char* id, CORBA_TypeCode_ptr type);  // raises TalkyNotAvailable
  virtual CORBA_Object* getTalky(CORBA_TypeCode_ptr type);                      // raises TalkyNotAvailable
  // A new string; the caller frees it with CORBA_string_free.
  virtual char* getTalkyHomeId();
};

typedef ASFTypes_TalkyHome* ASFTypes_TalkyHome_ptr;
typedef OBObjVar<ASFTypes_TalkyHome> ASFTypes_TalkyHome_var;
TESSARAN_IDL_INTERFACE_FUNCTIONS(ASFTypes_TalkyHome)

class ASFTypes_NamedTalky : virtual public ASFTypes_Talky {
 public:
  TESSARAN_IDL_INTERFACE_MEMBERS(ASFTypes_NamedTalky)

  // A new string; the caller frees it with CORBA_string_free.
  virtual char* getTalkyId();
  // A new counted reference (or null) the caller releases: a local TalkyHome
  // object with one more count, else a new client object (no remote check).
  virtual ASFTypes_TalkyHome* getTalkyHome();
};

typedef ASFTypes_NamedTalky* ASFTypes_NamedTalky_ptr;
typedef OBObjVar<ASFTypes_NamedTalky> ASFTypes_NamedTalky_var;
TESSARAN_IDL_INTERFACE_FUNCTIONS(ASFTypes_NamedTalky)

#endif  // TESSARAN_IDL_ASFTYPES_TALKY_HOME_H
