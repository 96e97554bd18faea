/*
 * Each operation passes its prefixed name to CallContext::enter, which logs the call and applies
 * the script's delay and any fault by throwing. Only when enter returns does the operation answer,
 * from the plan's value or a fixed default.
 */
#include "base_operations.h"

#include <unistd.h>

#include <utility>

#include "call.h"

namespace report_peer {

BaseOperations::BaseOperations(CallContext& context, std::string prefix)
    : context_(context), prefix_(std::move(prefix)) {}

void BaseOperations::is_a(const char* id) { context_.enter(Call(name("_is_a")).string("id", id)); }

ASFTypes::ObjectInfos* BaseOperations::getObjectInfos() {
  context_.enter(Call(name("getObjectInfos")));
  auto* infos = new ASFTypes::ObjectInfos;
  infos->hostName = CORBA::string_dup("127.0.0.1");
  infos->platformId = CORBA::string_dup("report-peer");
  infos->processId = static_cast<CORBA::ULong>(::getpid());
  // ior_ comes from set_ior; until it is called the reply carries an empty IOR.
  infos->objectIOR = CORBA::string_dup(ior_.c_str());
  return infos;
}

CORBA::Float BaseOperations::getProcessLoad() {
  const Plan plan = context_.enter(Call(name("getProcessLoad")));
  return plan.value.is_set ? static_cast<CORBA::Float>(plan.value.number) : 0.0f;
}

CORBA::Boolean BaseOperations::isProcessOverloaded() {
  const Plan plan = context_.enter(Call(name("isProcessOverloaded")));
  return plan.value.is_set ? plan.value.flag : false;
}

CORBA::Boolean BaseOperations::isObjectAvailable() {
  const Plan plan = context_.enter(Call(name("isObjectAvailable")));
  // Unlike the load and overload answers, the unscripted default here is true, so a client sees
  // the object as available.
  return plan.value.is_set ? plan.value.flag : true;
}

char* BaseOperations::getPpn() {
  const Plan plan = context_.enter(Call(name("getPpn")));
  // string_dup makes a copy the ORB owns and frees after sending the reply.
  return CORBA::string_dup(plan.value.is_set ? plan.value.bytes.bytes().c_str() : "report-peer");
}

}  // namespace report_peer
