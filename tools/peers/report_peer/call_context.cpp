#include "call_context.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

namespace report_peer {

namespace {

// The reference a forward names, read when the call arrives so that the script
// can name a peer started after this one.
CORBA::Object_ptr read_forward_target(CORBA::ORB_ptr orb, const std::string& ior_file) {
  std::ifstream in(ior_file);
  std::string ior;
  if (!(in >> ior)) {
    std::cerr << "report_peer: cannot read the forward target " << ior_file << std::endl;
    throw CORBA::INTERNAL(0, CORBA::COMPLETED_NO);
  }
  return orb->string_to_object(ior.c_str());
}

}  // namespace

CallContext::CallContext(CORBA::ORB_ptr orb, Script& script, CallLog& log)
    : orb_(CORBA::ORB::_duplicate(orb)), script_(script), log_(log) {}

Plan CallContext::enter(const CallLine& call) {
  log_.write(call);
  Plan plan = script_.next(call.operation());
  if (plan.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(plan.delay_ms));
  if (plan.fault) {
    const Fault& fault = *plan.fault;
    if (fault.kind == Fault::Kind::kRaise)
      throw_system_exception(fault.exception, fault.minor, fault.completion);
    throw omniORB::LOCATION_FORWARD(read_forward_target(orb_, fault.ior_file), fault.permanent);
  }
  return plan;
}

}  // namespace report_peer
