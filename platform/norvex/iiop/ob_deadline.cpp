/*
 * Implements OBDeadline on the steady clock, so changes to the wall clock never move a deadline. A
 * default-constructed value has none_ set and means no deadline; only after() with a nonzero count
 * sets at_.
 */
#include "norvex/iiop/ob_deadline.h"

OBDeadline OBDeadline::after(CORBA_ULong ms) {
  OBDeadline deadline;
  if (ms != 0) {
    deadline.none_ = false;
    deadline.at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  }
  return deadline;
}

// A tie keeps a; when both have none, b (also none) is returned.
OBDeadline OBDeadline::earlier(const OBDeadline& a, const OBDeadline& b) {
  if (a.none_) return b;
  if (b.none_) return a;
  return a.at_ <= b.at_ ? a : b;
}

bool OBDeadline::passed() const { return !none_ && std::chrono::steady_clock::now() >= at_; }

// The cast truncates, so under 1 ms left returns 0. With 1500.7 ms left the count is 1500 and the
// result 1501. Counts above 0x7ffffffe are clamped to INT_MAX, so the +1 cannot overflow.
int OBDeadline::pollTimeoutMs() const {
  if (none_) return -1;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(at_ - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  // Round up so a wait never ends just before the deadline and spins.
  return left.count() > 0x7ffffffe ? 0x7fffffff : static_cast<int>(left.count()) + 1;
}

// A remaining time at or below zero is reported as zero, never as a negative wait.
std::chrono::nanoseconds OBDeadline::left() const {
  const auto remaining = at_ - std::chrono::steady_clock::now();
  return remaining.count() > 0 ? std::chrono::duration_cast<std::chrono::nanoseconds>(remaining)
                               : std::chrono::nanoseconds(0);
}
