/*
 * Constructor, wire functions and Any operators of the module's user exception. On the wire it is
 * its repository id followed by its members in declaration order. Counting and writing both put
 * _OB_id() first. Unmarshalling reads the id and drops it, which fits raiseIfCarried: that
 * function leaves the cursor at the start of the body after matching the id.
 */
#include "ci/subsystem_exception.h"

ci_SACorbaSubsystemException::ci_SACorbaSubsystemException(CORBA_Long subsystemID,
                                                           const ci_SACorbaExceptionMsgSeq& msgs,
                                                           const char* nonLocalisedText,
                                                           const char* fileLineText, const char* typeName,
                                                           CORBA_Long defaultTypeNameID)
    : m_subsystemID(subsystemID),
      m_msgs(msgs),
      m_nonLocalisedText(nonLocalisedText),
      m_fileLineText(fileLineText),
      m_typeName(typeName),
      m_defaultTypeNameID(defaultTypeNameID) {}

TESSARAN_IDL_DEFINE_EXCEPTION_MEMBERS(ci_SACorbaSubsystemException,
                                      "IDL:ov.zq/ci/SACorbaSubsystemException:1.0")

void OBMarshalCount(const ci_SACorbaSubsystemException& value, CORBA_ULong& size) {
  // The id is counted first, so the buffer size covers the string that OBMarshal writes ahead of
  // the members.
  OBMarshalCountMembers(size, ci_SACorbaSubsystemException::_OB_id(), value.m_subsystemID, value.m_msgs,
                        value.m_nonLocalisedText, value.m_fileLineText, value.m_typeName,
                        value.m_defaultTypeNameID);
}

void OBMarshal(const ci_SACorbaSubsystemException& value, OBWritePos& pos) {
  OBMarshalMembers(pos, ci_SACorbaSubsystemException::_OB_id(), value.m_subsystemID, value.m_msgs,
                   value.m_nonLocalisedText, value.m_fileLineText, value.m_typeName,
                   value.m_defaultTypeNameID);
}

void OBUnmarshal(ci_SACorbaSubsystemException& value, OBReadPos& pos, bool swap) {
  // The id is read only to move past it; it is not compared here, because a stub reaches this
  // point only after replyCarries has matched it.
  OBUnmarshalExceptionId(pos, swap);
  OBUnmarshalMembers(pos, swap, value.m_subsystemID, value.m_msgs, value.m_nonLocalisedText,
                     value.m_fileLineText, value.m_typeName, value.m_defaultTypeNameID);
}

// Insertion copies the exception, or adopts it when given a pointer; extraction fails when the
// Any's type code is not ci__tc_SACorbaSubsystemException.
TESSARAN_IDL_DEFINE_VALUE_ANY(ci_SACorbaSubsystemException, ci__tc_SACorbaSubsystemException)
