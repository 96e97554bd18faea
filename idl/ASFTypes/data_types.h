// The data types of module ASFTypes that are not interfaces or exceptions:
// the typedefs and the record ObjectInfos. (The sequence of IntraService
// references is with its interface, the Chunking types with theirs.)
//
// Text travels as UTF-8 in an ASFTypes_UTF8String: the length is the byte
// count, and no terminating NUL is sent.
#ifndef TESSARAN_IDL_ASFTYPES_DATA_TYPES_H
#define TESSARAN_IDL_ASFTYPES_DATA_TYPES_H

#include "ASFTypes/typecodes.h"
#include "binding/ob_value_support.h"
#include "norvex/norvex.h"

typedef OBFixSeq<CORBA_Octet> ASFTypes_UTF8String;
typedef OBVar<ASFTypes_UTF8String> ASFTypes_UTF8String_var;
typedef OBVarSeq<ASFTypes_UTF8String> ASFTypes_UTF8StringSeq;
typedef OBVar<ASFTypes_UTF8StringSeq> ASFTypes_UTF8StringSeq_var;
typedef OBVarSeq<ASFTypes_UTF8StringSeq> ASFTypes_UTF8StringSeqSeq;
typedef OBVar<ASFTypes_UTF8StringSeqSeq> ASFTypes_UTF8StringSeqSeq_var;
typedef OBFixSeq<CORBA_Octet> ASFTypes_EntityId;
typedef OBVar<ASFTypes_EntityId> ASFTypes_EntityId_var;
typedef CORBA_Float ASFTypes_ProcessLoad;
typedef CORBA_Boolean ASFTypes_LoadState;
typedef OBObjSeq<CORBA_Object> ASFTypes_ObjectSeq;
typedef OBVar<ASFTypes_ObjectSeq> ASFTypes_ObjectSeq_var;
typedef char* ASFTypes_TalkyId;
typedef CORBA_String_var ASFTypes_TalkyId_var;
typedef char* ASFTypes_TalkyHomeId;
typedef CORBA_String_var ASFTypes_TalkyHomeId_var;
typedef OBStrSeq ASFTypes_NamedTalkyRepoIds;
typedef OBVar<ASFTypes_NamedTalkyRepoIds> ASFTypes_NamedTalkyRepoIds_var;

// Where a server object runs. Numbers are 0 until read or assigned.
struct ASFTypes_ObjectInfos {
  CORBA_String_var hostName;
  CORBA_String_var platformId;
  CORBA_ULong processId = 0;
  CORBA_String_var objectIOR;
};
typedef OBVar<ASFTypes_ObjectInfos> ASFTypes_ObjectInfos_var;
TESSARAN_IDL_MARSHAL_FUNCTIONS(ASFTypes_ObjectInfos)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_ObjectInfos)

// The ORB marshals octet sequences, sequences of them, string sequences and
// sequences of plain references; a sequence of texts' sequences is ours.
TESSARAN_IDL_MARSHAL_FUNCTIONS(ASFTypes_UTF8StringSeqSeq)

// Any operators of the sequences, under their unnamed sequence types.
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_UTF8StringSeq)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_UTF8StringSeqSeq)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_ObjectSeq)

#endif  // TESSARAN_IDL_ASFTYPES_DATA_TYPES_H
