// ASFTypes::IntraService, an interface without a base interface (it answers
// none of AbstractObject's questions), and the sequence of its references.
#ifndef TESSARAN_IDL_ASFTYPES_INTRA_SERVICE_H
#define TESSARAN_IDL_ASFTYPES_INTRA_SERVICE_H

#include "ASFTypes/typecodes.h"
#include "binding/ob_interface_support.h"
#include "binding/ob_value_support.h"
#include "norvex/norvex.h"

class ASFTypes_IntraService : virtual public CORBA_Object {
 public:
  TESSARAN_IDL_INTERFACE_MEMBERS(ASFTypes_IntraService)
};

typedef ASFTypes_IntraService* ASFTypes_IntraService_ptr;
typedef OBObjVar<ASFTypes_IntraService> ASFTypes_IntraService_var;
TESSARAN_IDL_INTERFACE_FUNCTIONS(ASFTypes_IntraService)

// Each element holds one count; read elements are typed as a reply's
// references are (no remote type check).
typedef OBObjSeq<ASFTypes_IntraService> ASFTypes_IntraServiceSeq;
typedef OBVar<ASFTypes_IntraServiceSeq> ASFTypes_IntraServiceSeq_var;
TESSARAN_IDL_MARSHAL_FUNCTIONS(ASFTypes_IntraServiceSeq)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_IntraServiceSeq)

#endif  // TESSARAN_IDL_ASFTYPES_INTRA_SERVICE_H
