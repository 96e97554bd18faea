// OBDeadline: the point in time an invocation gives up at, or none.
//
// One deadline bounds everything a call waits for: resolving the server's
// name, connecting, sending, and every read of the reply, fragments
// included. A wait is bounded by the deadline even while bytes keep
// arriving, so a peer that trickles or floods cannot hold a caller longer.
#ifndef NORVEX_IIOP_OB_DEADLINE_H
#define NORVEX_IIOP_OB_DEADLINE_H

#include <chrono>

#include "norvex/base/corba_types.h"

class OBDeadline {
 public:
  // `ms` from now; 0 means no deadline.
  static OBDeadline after(CORBA_ULong ms);
  // Whichever of the two comes first (a deadline before none).
  static OBDeadline earlier(const OBDeadline& a, const OBDeadline& b);

  bool none() const noexcept { return none_; }
  // True once the deadline has come (never without one).
  bool passed() const;
  // What poll() should wait: -1 for ever, else the milliseconds left (0 when passed).
  int pollTimeoutMs() const;
  // The time left, for waits that take a duration; zero when passed.
  // Meaningless without a deadline.
  std::chrono::nanoseconds left() const;

 private:
  bool none_ = true;
  std::chrono::steady_clock::time_point at_;
};

// When connecting must end: the connect timeout counted from the start of
// connecting, or the call's deadline, whichever comes first, so a slow name
// server or connect cannot stretch a call. Worked out only when a connection
// is made: a call on a pooled connection reads no clock for it.
struct OBConnectDeadline {
  CORBA_ULong timeoutMs = 0;  // 0: the system's own limit
  OBDeadline call;

  OBDeadline start() const { return OBDeadline::earlier(OBDeadline::after(timeoutMs), call); }
};

#endif  // NORVEX_IIOP_OB_DEADLINE_H
