// ci::ciobject: the query interface of module ci. Nothing in the library
// narrows or calls one; the client class is carried with its stubs.
#ifndef TESSARAN_IDL_CI_CIOBJECT_H
#define TESSARAN_IDL_CI_CIOBJECT_H

#include "binding/ob_interface_support.h"
#include "ci/typecodes.h"
#include "norvex/norvex.h"

class ci_ciobject : virtual public CORBA_Object {
 public:
  TESSARAN_IDL_INTERFACE_MEMBERS(ci_ciobject)

  // Two-way; `answer` receives a new sequence (the caller deletes it) once the
  // whole reply is read, and is not written when the call fails.
  virtual CORBA_ULong ProcessQuery(const char* command, const OBFixSeq<CORBA_Octet>& request,
                                   const OBFixSeq<CORBA_Octet>& parameters, OBFixSeq<CORBA_Octet>*& answer);
  // Oneway: returns once the request is sent.
  virtual void Notify(CORBA_Long code, const OBFixSeq<CORBA_Octet>& data);
};

typedef ci_ciobject* ci_ciobject_ptr;
typedef OBObjVar<ci_ciobject> ci_ciobject_var;
TESSARAN_IDL_INTERFACE_FUNCTIONS(ci_ciobject)

#endif  // TESSARAN_IDL_CI_CIOBJECT_H
