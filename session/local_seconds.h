// Update times as the host's records carry them.
//
// A listing converts one date per record. The C library's mktime rereads the
// zone (tzset, which looks the zone file up again) on every call; the
// conversion here reads the zone once per listing (ReadLocalZone) and finds
// each time from the zone's offsets, giving mktime's own answer.
#ifndef TESSARAN_SESSION_LOCAL_SECONDS_H
#define TESSARAN_SESSION_LOCAL_SECONDS_H

#include <cstdint>
#include <ctime>

#include "quastelw/datetime.h"

namespace session_time {

// Reads the local zone afresh (TZ and the zone file), so that the conversions
// that follow see a zone changed since the last listing. Called once at the
// start of each operation that converts dates.
void ReadLocalZone();

// Seconds since 1970 of calendar fields read as local time: what mktime
// gives with the summer time left to the zone (tm_isdst -1), -1 for invalid
// fields. Times a clock change skips or repeats are left to mktime itself.
std::time_t LocalTimeT(const QUASTEL_NS::SDateTime& fields);

// A COM date read as a local calendar time, in seconds since 1970. The host's
// records keep 32 bits, so times from 2038-01-19 03:14:08 UTC on wrap to
// negative numbers (the low 32 bits are kept). Within a ListingDates of this
// thread, a date equal to the one converted before gives that answer again.
int32_t LocalSeconds32(double date);

// The dates of one listing, on the thread that makes it. Documents published
// or imported together share their update time, and each conversion asks the
// zone four times; so while it lives, the thread's LocalSeconds32 keeps its
// last answer. Made at the start of the listing, it reads the zone afresh
// (ReadLocalZone): nothing converted in an earlier listing is reused.
class ListingDates {
 public:
  ListingDates();
  ~ListingDates();
  ListingDates(const ListingDates&) = delete;
  ListingDates& operator=(const ListingDates&) = delete;

 private:
  friend int32_t LocalSeconds32(double date);

  ListingDates* outer_;  // the listing this one interrupts on the thread, if any
  bool held_ = false;
  double date_ = 0;
  int32_t seconds_ = 0;
};

}  // namespace session_time

#endif  // TESSARAN_SESSION_LOCAL_SECONDS_H
