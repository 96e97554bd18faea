// What every served call does before it answers: log the call, then wait, then
// fail or forward as the script says.
#ifndef REPORT_PEER_CALL_CONTEXT_H
#define REPORT_PEER_CALL_CONTEXT_H

#include <omniORB4/CORBA.h>

#include <algorithm>
#include <string>

#include "call_log.h"
#include "script.h"

namespace report_peer {

class CallContext {
 public:
  CallContext(CORBA::ORB_ptr orb, Script& script, CallLog& log);

  // Logs the call and applies the script's delay and fault for it (a system
  // exception, or a location forward). Returns the plan for the answer.
  Plan enter(const CallLine& call);

 private:
  CORBA::ORB_var orb_;
  Script& script_;
  CallLog& log_;
};

// A new octet sequence holding `bytes`, for the ORB to send and free.
template <typename Sequence>
Sequence* new_octets(const std::string& bytes) {
  const auto length = static_cast<CORBA::ULong>(bytes.size());
  CORBA::Octet* buffer = Sequence::allocbuf(length);
  if (length > 0) std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(buffer));
  return new Sequence(length, length, buffer, true);
}

}  // namespace report_peer

#endif  // REPORT_PEER_CALL_CONTEXT_H
