/*
 * Client stubs for the TalkyHome and NamedTalky interfaces. Each method builds an OBStubCall named
 * after its operation, marshals the arguments and makes a two-way call. If the reply is forwarded,
 * the method calls itself again with the same arguments; otherwise it reads the result from the
 * reply.
 */
#include "ASFTypes/talky_home.h"

#include "binding/ob_stub_call.h"

// Registers TalkyHome's repository id and its PersistentObject base. The FUNCTIONS line binds the
// interface to its type code.
TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(ASFTypes_TalkyHome, ASFTypes_PersistentObject,
                                      "IDL:ASFTypes/TalkyHome:1.0")
TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(ASFTypes_TalkyHome, ASFTypes__tc_TalkyHome)
TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(ASFTypes_NamedTalky, ASFTypes_Talky, "IDL:ASFTypes/NamedTalky:1.0")
TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(ASFTypes_NamedTalky, ASFTypes__tc_NamedTalky)

CORBA_Object* ASFTypes_TalkyHome::getTalkyById(const char* id, CORBA_TypeCode_ptr type) {
  OBStubCall call(this, "getTalkyById");
  call.marshal(id, type);
  // Only the two lookups pass ASFTypes_TalkyNotAvailable to invokeTwoWay, matching the exception
  // their header says they raise.
  if (call.invokeTwoWay<ASFTypes_TalkyNotAvailable>() == OBStubCall::kForwarded)
    return getTalkyById(id, type);
  return call.readObject();
}

CORBA_Object* ASFTypes_TalkyHome::getTalky(CORBA_TypeCode_ptr type) {
  OBStubCall call(this, "getTalky");
  call.marshal(type);
  if (call.invokeTwoWay<ASFTypes_TalkyNotAvailable>() == OBStubCall::kForwarded) return getTalky(type);
  return call.readObject();
}

char* ASFTypes_TalkyHome::getTalkyHomeId() {
  OBStubCall call(this, "getTalkyHomeId");
  call.marshal();
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return getTalkyHomeId();
  return call.readString();
}

char* ASFTypes_NamedTalky::getTalkyId() {
  OBStubCall call(this, "getTalkyId");
  call.marshal();
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return getTalkyId();
  return call.readString();
}

ASFTypes_TalkyHome* ASFTypes_NamedTalky::getTalkyHome() {
  OBStubCall call(this, "getTalkyHome");
  call.marshal();
  if (call.invokeTwoWay() == OBStubCall::kForwarded) return getTalkyHome();
  return call.readReference<ASFTypes_TalkyHome>();
}
