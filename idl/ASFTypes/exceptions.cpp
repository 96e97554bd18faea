/*
 * Constructors and wire functions of the module-level ASFTypes user exceptions, with their
 * repository ids and Any operators. DeprecatedMethod and MethodNotImplemented carry two strings
 * each, while TalkyNotAvailable and TalkyNotRemoved carry none. Counting and writing put the
 * repository id before the members. Reading first consumes that id and then fills the members, so
 * both sides see the same layout.
 */
#include "ASFTypes/exceptions.h"

ASFTypes_DeprecatedMethod::ASFTypes_DeprecatedMethod(const char* method, const char* description)
    : method(method), description(description) {}

ASFTypes_MethodNotImplemented::ASFTypes_MethodNotImplemented(const char* method, const char* description)
    : method(method), description(description) {}

TESSARAN_IDL_DEFINE_EXCEPTION_MEMBERS(ASFTypes_DeprecatedMethod, "IDL:ASFTypes/DeprecatedMethod:1.0")
TESSARAN_IDL_DEFINE_EXCEPTION_MEMBERS(ASFTypes_MethodNotImplemented, "IDL:ASFTypes/MethodNotImplemented:1.0")
TESSARAN_IDL_DEFINE_EXCEPTION_MEMBERS(ASFTypes_TalkyNotAvailable, "IDL:ASFTypes/TalkyNotAvailable:1.0")
TESSARAN_IDL_DEFINE_EXCEPTION_MEMBERS(ASFTypes_TalkyNotRemoved, "IDL:ASFTypes/TalkyNotRemoved:1.0")

void OBMarshalCount(const ASFTypes_DeprecatedMethod& value, CORBA_ULong& size) {
  // The id is counted too, so the size matches what OBMarshal writes.
  OBMarshalCountMembers(size, ASFTypes_DeprecatedMethod::_OB_id(), value.method, value.description);
}
void OBMarshal(const ASFTypes_DeprecatedMethod& value, OBWritePos& pos) {
  OBMarshalMembers(pos, ASFTypes_DeprecatedMethod::_OB_id(), value.method, value.description);
}
void OBUnmarshal(ASFTypes_DeprecatedMethod& value, OBReadPos& pos, bool swap) {
  // OBUnmarshalExceptionId steps past the id that OBMarshal wrote; without it, the id would be
  // read as method.
  OBUnmarshalExceptionId(pos, swap);
  OBUnmarshalMembers(pos, swap, value.method, value.description);
}

void OBMarshalCount(const ASFTypes_MethodNotImplemented& value, CORBA_ULong& size) {
  OBMarshalCountMembers(size, ASFTypes_MethodNotImplemented::_OB_id(), value.method, value.description);
}
void OBMarshal(const ASFTypes_MethodNotImplemented& value, OBWritePos& pos) {
  OBMarshalMembers(pos, ASFTypes_MethodNotImplemented::_OB_id(), value.method, value.description);
}
void OBUnmarshal(ASFTypes_MethodNotImplemented& value, OBReadPos& pos, bool swap) {
  // Same order as DeprecatedMethod: the id is skipped, then method and description are read.
  OBUnmarshalExceptionId(pos, swap);
  OBUnmarshalMembers(pos, swap, value.method, value.description);
}

// These two have no members, so only their repository ids travel.
TESSARAN_IDL_DEFINE_EMPTY_EXCEPTION_MARSHAL(ASFTypes_TalkyNotAvailable)
TESSARAN_IDL_DEFINE_EMPTY_EXCEPTION_MARSHAL(ASFTypes_TalkyNotRemoved)

TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_DeprecatedMethod, ASFTypes__tc_DeprecatedMethod)
TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_MethodNotImplemented, ASFTypes__tc_MethodNotImplemented)
TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_TalkyNotAvailable, ASFTypes__tc_TalkyNotAvailable)
TESSARAN_IDL_DEFINE_VALUE_ANY(ASFTypes_TalkyNotRemoved, ASFTypes__tc_TalkyNotRemoved)
