// The records of module ci and their sequences.
//
// ci_AuthObjIds and its sequence are the session state the library keeps and
// hands to the host (they never travel on a wire here); the other records are
// carried for completeness. Copies are deep (a copied objectIds gets a buffer
// of its own with the source's maximum); assigning a record to itself changes
// nothing. Numbers and booleans are 0 and false until assigned.
#ifndef TESSARAN_IDL_CI_RECORDS_H
#define TESSARAN_IDL_CI_RECORDS_H

#include "binding/ob_value_support.h"
#include "ci/typecodes.h"
#include "norvex/norvex.h"

typedef OBFixSeq<CORBA_Long> ci_LongSeq;
typedef OBVar<ci_LongSeq> ci_LongSeq_var;

struct ci_AuthObjIds {
  CORBA_Long sourceId = 0;
  CORBA_Boolean bSourceAuth = false;
  ci_LongSeq objectIds;
};
typedef OBVar<ci_AuthObjIds> ci_AuthObjIds_var;
// Growing its length adds default-constructed records.
typedef OBVarSeq<ci_AuthObjIds> ci_AuthObjIdsSeq;
typedef OBVar<ci_AuthObjIdsSeq> ci_AuthObjIdsSeq_var;

struct ci_SATransPassport {
  CORBA_Long transID = 0;
  CORBA_String_var transDate;
  CORBA_String_var identifier;
  CORBA_String_var userName;
  CORBA_String_var cookie;
};
typedef OBVar<ci_SATransPassport> ci_SATransPassport_var;

struct ci_SATransInfo {
  CORBA_Long transID = 0;
  CORBA_String_var transDate;
};
typedef OBVar<ci_SATransInfo> ci_SATransInfo_var;

typedef OBStrSeq ci_StringSeq;
typedef OBVar<ci_StringSeq> ci_StringSeq_var;

struct ci_SACorbaExceptionMsg {
  CORBA_Long m_msgID = 0;
  ci_StringSeq m_paramValues;
};
typedef OBVar<ci_SACorbaExceptionMsg> ci_SACorbaExceptionMsg_var;
typedef OBVarSeq<ci_SACorbaExceptionMsg> ci_SACorbaExceptionMsgSeq;
typedef OBVar<ci_SACorbaExceptionMsgSeq> ci_SACorbaExceptionMsgSeq_var;

TESSARAN_IDL_MARSHAL_FUNCTIONS(ci_AuthObjIds)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ci_AuthObjIds)
TESSARAN_IDL_MARSHAL_FUNCTIONS(ci_AuthObjIdsSeq)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ci_AuthObjIdsSeq)
TESSARAN_IDL_MARSHAL_FUNCTIONS(ci_SATransPassport)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ci_SATransPassport)
TESSARAN_IDL_MARSHAL_FUNCTIONS(ci_SATransInfo)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ci_SATransInfo)
TESSARAN_IDL_MARSHAL_FUNCTIONS(ci_SACorbaExceptionMsg)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ci_SACorbaExceptionMsg)
TESSARAN_IDL_MARSHAL_FUNCTIONS(ci_SACorbaExceptionMsgSeq)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ci_SACorbaExceptionMsgSeq)
// The ORB marshals sequences of numbers; the Any operators of the sequence
// of long are this module's.
TESSARAN_IDL_VALUE_ANY_OPERATORS(ci_LongSeq)

#endif  // TESSARAN_IDL_CI_RECORDS_H
