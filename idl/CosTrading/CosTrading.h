// Module CosTrading: the data types of the trading service, and only those
// (no interface, exception or operation of the service). Repository ids carry
// no prefix ("IDL:CosTrading/..."). Nothing in the library fills or reads
// them; they are carried with their type codes, marshalling and Any support.
#ifndef TESSARAN_IDL_COSTRADING_COSTRADING_H
#define TESSARAN_IDL_COSTRADING_COSTRADING_H

#include "binding/ob_value_support.h"
#include "norvex/norvex.h"

typedef char* CosTrading_Istring;
typedef CORBA_Object* CosTrading_TypeRepository;
typedef char* CosTrading_PropertyName;
typedef OBStrSeq CosTrading_PropertyNameSeq;
typedef CORBA_Any CosTrading_PropertyValue;

// Destruction destroys the value, then frees the name.
struct CosTrading_Property {
  CORBA_String_var name;
  CORBA_Any value;
};
typedef OBVar<CosTrading_Property> CosTrading_Property_var;
typedef OBVarSeq<CosTrading_Property> CosTrading_PropertySeq;
typedef OBVar<CosTrading_PropertySeq> CosTrading_PropertySeq_var;

// `reference` holds one count (nil until set): a plain reference, read
// without any type check.
struct CosTrading_Offer {
  CORBA_Object_var reference;
  CosTrading_PropertySeq properties;
};
typedef OBVar<CosTrading_Offer> CosTrading_Offer_var;
typedef OBVarSeq<CosTrading_Offer> CosTrading_OfferSeq;
typedef OBVar<CosTrading_OfferSeq> CosTrading_OfferSeq_var;

typedef char* CosTrading_OfferId;
typedef OBStrSeq CosTrading_OfferIdSeq;
typedef char* CosTrading_ServiceTypeName;
typedef char* CosTrading_Constraint;

enum CosTrading_FollowOption : CORBA_ULong {
  CosTrading_local_only,
  CosTrading_if_no_local,
  CosTrading_always
};

typedef char* CosTrading_LinkName;
typedef OBStrSeq CosTrading_LinkNameSeq;
typedef OBStrSeq CosTrading_TraderName;
typedef char* CosTrading_PolicyName;
typedef OBStrSeq CosTrading_PolicyNameSeq;
typedef CORBA_Any CosTrading_PolicyValue;

// Destruction destroys the value, then frees the name.
struct CosTrading_Policy {
  CORBA_String_var name;
  CORBA_Any value;
};
typedef OBVar<CosTrading_Policy> CosTrading_Policy_var;
typedef OBVarSeq<CosTrading_Policy> CosTrading_PolicySeq;
typedef OBVar<CosTrading_PolicySeq> CosTrading_PolicySeq_var;

TESSARAN_IDL_MARSHAL_FUNCTIONS(CosTrading_Property)
TESSARAN_IDL_VALUE_ANY_OPERATORS(CosTrading_Property)
TESSARAN_IDL_MARSHAL_FUNCTIONS(CosTrading_PropertySeq)
TESSARAN_IDL_VALUE_ANY_OPERATORS(CosTrading_PropertySeq)
TESSARAN_IDL_MARSHAL_FUNCTIONS(CosTrading_Offer)
TESSARAN_IDL_VALUE_ANY_OPERATORS(CosTrading_Offer)
TESSARAN_IDL_MARSHAL_FUNCTIONS(CosTrading_OfferSeq)
TESSARAN_IDL_VALUE_ANY_OPERATORS(CosTrading_OfferSeq)
TESSARAN_IDL_MARSHAL_FUNCTIONS(CosTrading_Policy)
TESSARAN_IDL_VALUE_ANY_OPERATORS(CosTrading_Policy)
TESSARAN_IDL_MARSHAL_FUNCTIONS(CosTrading_PolicySeq)
TESSARAN_IDL_VALUE_ANY_OPERATORS(CosTrading_PolicySeq)
TESSARAN_IDL_ENUM_ANY_OPERATORS(CosTrading_FollowOption)

// The type-code constants of the module, in declaration order, then its
// unnamed sequence types. Their texts are written at build time from
// CosTrading.idl (tools/idl_typecodes).
extern const OBTypeCodeConst CosTrading__tc_Istring;
extern const OBTypeCodeConst CosTrading__tc_TypeRepository;
extern const OBTypeCodeConst CosTrading__tc_PropertyName;
extern const OBTypeCodeConst CosTrading__tc_PropertyNameSeq;
extern const OBTypeCodeConst CosTrading__tc_PropertyValue;
extern const OBTypeCodeConst CosTrading__tc_Property;
extern const OBTypeCodeConst CosTrading__tc_PropertySeq;
extern const OBTypeCodeConst CosTrading__tc_Offer;
extern const OBTypeCodeConst CosTrading__tc_OfferSeq;
extern const OBTypeCodeConst CosTrading__tc_OfferId;
extern const OBTypeCodeConst CosTrading__tc_OfferIdSeq;
extern const OBTypeCodeConst CosTrading__tc_ServiceTypeName;
extern const OBTypeCodeConst CosTrading__tc_Constraint;
extern const OBTypeCodeConst CosTrading__tc_FollowOption;
extern const OBTypeCodeConst CosTrading__tc_LinkName;
extern const OBTypeCodeConst CosTrading__tc_LinkNameSeq;
extern const OBTypeCodeConst CosTrading__tc_TraderName;
extern const OBTypeCodeConst CosTrading__tc_PolicyName;
extern const OBTypeCodeConst CosTrading__tc_PolicyNameSeq;
extern const OBTypeCodeConst CosTrading__tc_PolicyValue;
extern const OBTypeCodeConst CosTrading__tc_Policy;
extern const OBTypeCodeConst CosTrading__tc_PolicySeq;
extern const OBTypeCodeConst CosTrading__tc_seq_Property;
extern const OBTypeCodeConst CosTrading__tc_seq_Offer;
extern const OBTypeCodeConst CosTrading__tc_seq_Policy;

#endif  // TESSARAN_IDL_COSTRADING_COSTRADING_H
