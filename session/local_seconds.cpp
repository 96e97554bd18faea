// Local calendar fields to seconds since 1970 without rereading the zone.
#include "session/local_seconds.h"

#include <time.h>

#include <cstdint>
#include <cstring>

namespace session_time {
namespace {

// Zones change their offset by at most a day at once, and never twice within
// a few days in a way that cancels out; so a time whose offset is the same
// two days before and after is the only one its fields can name.
constexpr std::time_t kSteadyWindow = 2 * 86400;

// The zone's offset east of UTC at `t`; false when the C library cannot
// convert it. localtime_r reads the zone only the first time (unlike mktime
// and localtime, it never rereads it).
bool OffsetAt(std::time_t t, long& offset) {
  std::tm fields{};
  if (localtime_r(&t, &fields) == nullptr) return false;
  offset = fields.tm_gmtoff;
  return true;
}

std::time_t ByMktime(const QUASTEL_NS::SDateTime& fields) { return fields.GetTimeT(QUASTEL_NS::STimeZone::Local); }

// The listing under way on this thread, whose last conversion LocalSeconds32
// keeps.
thread_local ListingDates* t_listingDates = nullptr;

// Dates compare by their bits, so that only the very same value (never a NaN
// against a NaN, nor -0 against +0) takes the answer kept for another.
bool SameDate(double a, double b) {
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

}  // namespace

void ReadLocalZone() { tzset(); }

ListingDates::ListingDates() : outer_(t_listingDates) {
  ReadLocalZone();
  t_listingDates = this;
}

ListingDates::~ListingDates() { t_listingDates = outer_; }

int32_t LocalSeconds32(double date) {
  ListingDates* const listing = t_listingDates;
  if (listing != nullptr && listing->held_ && SameDate(listing->date_, date)) return listing->seconds_;
  const std::time_t seconds = LocalTimeT(QUASTEL_NS::sicDATEToSDateTime(date));
  const auto low = static_cast<int32_t>(static_cast<uint32_t>(seconds));
  if (listing != nullptr) {
    listing->held_ = true;
    listing->date_ = date;
    listing->seconds_ = low;
  }
  return low;
}

std::time_t LocalTimeT(const QUASTEL_NS::SDateTime& fields) {
  if (!fields.isValid()) return static_cast<std::time_t>(-1);
  // The fields read as UTC; the time sought is that less the offset in force then.
  const std::time_t wall = fields.GetTimeT(QUASTEL_NS::STimeZone::UTC);
  long offset = 0;
  if (!OffsetAt(wall, offset)) return ByMktime(fields);
  std::time_t t = wall - offset;
  long found = 0;
  if (!OffsetAt(t, found)) return ByMktime(fields);
  if (found != offset) {
    // Near a change of offset the first guess can fall on its other side.
    offset = found;
    t = wall - offset;
    if (!OffsetAt(t, found) || found != offset) return ByMktime(fields);
  }
  // `t` names the fields; it is the only time that does unless the offset
  // changes nearby, where mktime's own choice between times is kept.
  long before = 0;
  long after = 0;
  if (!OffsetAt(t - kSteadyWindow, before) || !OffsetAt(t + kSteadyWindow, after) || before != offset ||
      after != offset) {
    return ByMktime(fields);
  }
  return t;
}

}  // namespace session_time
