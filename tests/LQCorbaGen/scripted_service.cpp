/*
 * Gives the scripted report-server stub its ping, where the first argument picks either a normal
 * reply ("pong" with result 7) or one of several thrown failures. Every call is counted before the
 * mode is examined.
 */
#include "scripted_service.h"

#include <stdexcept>

namespace proxy_test {

CORBA_ULong ScriptedStub::ping(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String&,
                               const ASFTypes_UTF8String&, ASFTypes_UTF8String*& answer) {
  ++pings;
  const std::string mode = idl_test::TextOf(in1);
  // pings already includes this call and counts pings in every mode, so "flaky" throws on the
  // stub's 1st, 3rd and 5th ping and answers on the 2nd and 4th.
  if (mode == "flaky" && pings % 2 == 1) throw CORBA_TRANSIENT("peer went away", 2, CORBA_COMPLETED_NO);
  if (mode == "transient") throw CORBA_TRANSIENT("peer went away", 2, CORBA_COMPLETED_NO);
  if (mode == "unknown") throw CORBA_UNKNOWN("user exception reply", 0, CORBA_COMPLETED_NO);
  if (mode == "other") throw std::runtime_error("not a CORBA exception");
  answer = new ASFTypes_UTF8String(idl_test::Text("pong"));
  return 7;
}

}  // namespace proxy_test
