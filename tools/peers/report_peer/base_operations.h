// The operations both served objects inherit from ASFTypes::AbstractObject and
// ASFTypes::PersistentObject, and the remote type question: logged under the
// object's prefix ("" for the report-server object, "home." for the other) and
// answered from the script, or with the defaults below.
#ifndef REPORT_PEER_BASE_OPERATIONS_H
#define REPORT_PEER_BASE_OPERATIONS_H

#include <string>

#include "ASFTypes.hh"
#include "call_context.h"

namespace report_peer {

class BaseOperations {
 public:
  BaseOperations(CallContext& context, std::string prefix);

  // The object's own IOR, for getObjectInfos; set before the object is reachable.
  void set_ior(const std::string& ior) { ior_ = ior; }

  CallContext& context() { return context_; }
  // The log and script name of one of the object's operations.
  std::string name(const char* operation) const { return prefix_ + operation; }

  // Logs "_is_a" and applies its faults; the ORB then answers the question.
  void is_a(const char* id);
  // Default: host 127.0.0.1, platform "report-peer", this process, this object's IOR.
  ASFTypes::ObjectInfos* getObjectInfos();
  CORBA::Float getProcessLoad();         // default 0
  CORBA::Boolean isProcessOverloaded();  // default false
  CORBA::Boolean isObjectAvailable();    // default true
  char* getPpn();                        // default "report-peer"

 private:
  CallContext& context_;
  std::string prefix_;
  std::string ior_;
};

}  // namespace report_peer

#endif  // REPORT_PEER_BASE_OPERATIONS_H
