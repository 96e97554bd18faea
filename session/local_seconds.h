// Update times as the host's records carry them.
#ifndef TESSARAN_SESSION_LOCAL_SECONDS_H
#define TESSARAN_SESSION_LOCAL_SECONDS_H

#include <cstdint>
#include <ctime>

#include "quastelw/datetime.h"

namespace session_time {

// A COM date read as a local calendar time, in seconds since 1970. The host's
// records keep 32 bits, so times from 2038-01-19 03:14:08 UTC on wrap to
// negative numbers (the low 32 bits are kept).
inline int32_t LocalSeconds32(double date) {
  const std::time_t seconds = QUASTEL_NS::sicDATEToSDateTime(date).GetTimeT(QUASTEL_NS::STimeZone::Local);
  return static_cast<int32_t>(static_cast<uint32_t>(seconds));
}

}  // namespace session_time

#endif  // TESSARAN_SESSION_LOCAL_SECONDS_H
