/*
 * Maps the IDL name of a standard system exception to omniORB's own exception class through
 * OMNIORB_FOR_EACH_SYS_EXCEPTION, so the names accepted and the exceptions thrown come from one
 * list.
 */
#include "system_exceptions.h"

#include <omniORB4/CORBA.h>

#include <stdexcept>

namespace report_peer {

bool is_system_exception_name(const std::string& name) {
#define REPORT_PEER_IS_NAMED(exception) \
  if (name == #exception) return true;
  OMNIORB_FOR_EACH_SYS_EXCEPTION(REPORT_PEER_IS_NAMED)
#undef REPORT_PEER_IS_NAMED
  return false;
}

// A name missing from that list, which is_system_exception_name would have refused, ends in
// std::logic_error.
void throw_system_exception(const std::string& name, std::uint32_t minor, Completion completion) {
  CORBA::CompletionStatus status = CORBA::COMPLETED_NO;
  if (completion == Completion::kYes) status = CORBA::COMPLETED_YES;
  if (completion == Completion::kMaybe) status = CORBA::COMPLETED_MAYBE;
#define REPORT_PEER_THROW_NAMED(exception) \
  if (name == #exception) throw CORBA::exception(minor, status);
  OMNIORB_FOR_EACH_SYS_EXCEPTION(REPORT_PEER_THROW_NAMED)
#undef REPORT_PEER_THROW_NAMED
  throw std::logic_error("not a system exception: " + name);
}

}  // namespace report_peer
