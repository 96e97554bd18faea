// Failure switches of the format library, for tests.
#include <atomic>

#include "talvoc/fmtlib.h"

namespace FmtLib {
namespace {

std::atomic<uint32_t>& Switches() {
  static std::atomic<uint32_t> bits{0};
  return bits;
}

uint32_t BitOf(FailurePoint point) { return 1u << static_cast<unsigned>(point); }

}  // namespace

void SetFailure(FailurePoint point, bool on) {
  if (on) {
    Switches().fetch_or(BitOf(point));
  } else {
    Switches().fetch_and(~BitOf(point));
  }
}

bool FailureIsOn(FailurePoint point) { return (Switches().load() & BitOf(point)) != 0; }

}  // namespace FmtLib
