// ci::SACorbaSubsystemException, the module's user exception. Nothing in the
// library raises or catches it; a reply carrying it to ProcessQuery (which
// declares no exception) becomes CORBA_UNKNOWN.
#ifndef TESSARAN_IDL_CI_SUBSYSTEM_EXCEPTION_H
#define TESSARAN_IDL_CI_SUBSYSTEM_EXCEPTION_H

#include "binding/ob_exception_support.h"
#include "ci/records.h"

class ci_SACorbaSubsystemException : public CORBA_UserException {
 public:
  ci_SACorbaSubsystemException() = default;  // strings null, no messages, numbers 0
  // Duplicates the texts and copies the messages.
  ci_SACorbaSubsystemException(CORBA_Long subsystemID, const ci_SACorbaExceptionMsgSeq& msgs,
                               const char* nonLocalisedText, const char* fileLineText, const char* typeName,
                               CORBA_Long defaultTypeNameID);
  TESSARAN_IDL_EXCEPTION_MEMBERS(ci_SACorbaSubsystemException)

  CORBA_Long m_subsystemID = 0;
  ci_SACorbaExceptionMsgSeq m_msgs;
  CORBA_String_var m_nonLocalisedText;
  CORBA_String_var m_fileLineText;
  CORBA_String_var m_typeName;
  CORBA_Long m_defaultTypeNameID = 0;
};

TESSARAN_IDL_MARSHAL_FUNCTIONS(ci_SACorbaSubsystemException)
TESSARAN_IDL_VALUE_ANY_OPERATORS(ci_SACorbaSubsystemException)

#endif  // TESSARAN_IDL_CI_SUBSYSTEM_EXCEPTION_H
