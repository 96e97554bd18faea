// The user exceptions declared at module level of ASFTypes. (Those declared
// inside EntityHome are nested classes of ASFTypes_EntityHome.)
//
// Each derives CORBA_UserException; its IDL members are its data members, in
// IDL order, and it owns its strings. On the wire an exception is its
// repository id followed by its members.
#ifndef TESSARAN_IDL_ASFTYPES_EXCEPTIONS_H
#define TESSARAN_IDL_ASFTYPES_EXCEPTIONS_H

#include "ASFTypes/typecodes.h"
#include "binding/ob_exception_support.h"
#include "binding/ob_value_support.h"
#include "norvex/norvex.h"

class ASFTypes_DeprecatedMethod : public CORBA_UserException {
 public:
  ASFTypes_DeprecatedMethod() = default;  // both strings null
  ASFTypes_DeprecatedMethod(const char* method, const char* description);
  TESSARAN_IDL_EXCEPTION_MEMBERS(ASFTypes_DeprecatedMethod)

  CORBA_String_var method;
  CORBA_String_var description;
};

class ASFTypes_MethodNotImplemented : public CORBA_UserException {
 public:
  ASFTypes_MethodNotImplemented() = default;  // both strings null
  ASFTypes_MethodNotImplemented(const char* method, const char* description);
  TESSARAN_IDL_EXCEPTION_MEMBERS(ASFTypes_MethodNotImplemented)

  CORBA_String_var method;
  CORBA_String_var description;
};

class ASFTypes_TalkyNotAvailable : public CORBA_UserException {
 public:
  TESSARAN_IDL_EXCEPTION_MEMBERS(ASFTypes_TalkyNotAvailable)
};

class ASFTypes_TalkyNotRemoved : public CORBA_UserException {
 public:
  TESSARAN_IDL_EXCEPTION_MEMBERS(ASFTypes_TalkyNotRemoved)
};

TESSARAN_IDL_MARSHAL_FUNCTIONS(ASFTypes_DeprecatedMethod)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_DeprecatedMethod)
TESSARAN_IDL_MARSHAL_FUNCTIONS(ASFTypes_MethodNotImplemented)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_MethodNotImplemented)
TESSARAN_IDL_MARSHAL_FUNCTIONS(ASFTypes_TalkyNotAvailable)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_TalkyNotAvailable)
TESSARAN_IDL_MARSHAL_FUNCTIONS(ASFTypes_TalkyNotRemoved)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ASFTypes_TalkyNotRemoved)

#endif  // TESSARAN_IDL_ASFTYPES_EXCEPTIONS_H
