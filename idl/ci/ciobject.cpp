/*
 * Client stubs of ci_ciobject. Each stub builds an OBStubCall and marshals its in arguments in
 * declaration order. ProcessQuery takes the text-answer path and, after a forward, calls itself
 * again through the retargeted reference. Notify expects no reply.
 */
#include "ci/ciobject.h"

#include "binding/ob_stub_call.h"

TESSARAN_IDL_DEFINE_INTERFACE_MEMBERS(ci_ciobject, CORBA_Object, "IDL:ov.zq/ci/ciobject:1.0")
TESSARAN_IDL_DEFINE_INTERFACE_FUNCTIONS(ci_ciobject, ci__tc_ciobject)

CORBA_ULong ci_ciobject::ProcessQuery(const char* command, const OBFixSeq<CORBA_Octet>& request,
                                      const OBFixSeq<CORBA_Octet>& parameters,
                                      OBFixSeq<CORBA_Octet>*& answer) {
  OBStubCall call(this, "ProcessQuery");
  call.marshal(command, request, parameters);
  if (call.invokeTwoWayForTextAnswer() == OBStubCall::kForwarded)
    return ProcessQuery(command, request, parameters, answer);
  return call.readResultAndOut(answer);
}

void ci_ciobject::Notify(CORBA_Long code, const OBFixSeq<CORBA_Octet>& data) {
  OBStubCall call(this, "Notify");
  call.marshal(code, data);
  call.invokeOneway();
}
