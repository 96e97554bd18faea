// zqTimeZone: the zone a calendar time is reckoned in. Three kinds:
//  - UTC;
//  - the host's local zone, as the TZ environment variable and the system's
//    zone data define it at the moment of each question (a changed TZ is seen
//    by the next question);
//  - a fixed offset from UTC without daylight saving.
// A small value type; copies are independent and thread-safe to use.
#ifndef TALVOC_ZQ_TIMEZONE_H
#define TALVOC_ZQ_TIMEZONE_H

#include <cstdint>

#include "talvoc/zq_utf8string.h"

class zqTimeZone {
 public:
  static zqTimeZone utc() { return zqTimeZone(Kind::Utc, 0); }
  static zqTimeZone hostZone() { return zqTimeZone(Kind::Host, 0); }
  static zqTimeZone fixedOffset(int32_t offsetMillis) { return zqTimeZone(Kind::Fixed, offsetMillis); }

  // The offsets in effect at an instant (milliseconds since 1970-01-01 UTC):
  // the zone's standard offset from UTC and the daylight-saving amount added
  // to it, both in milliseconds. Local time = UTC + standard + daylight.
  void offsetsAt(int64_t utcMillis, int32_t& standardMillis, int32_t& daylightMillis) const;

  // "UTC", "host", or "GMT+hh:mm" / "GMT-hh:mm" for a fixed offset.
  zq_utf8string id() const;

 private:
  enum class Kind { Utc, Host, Fixed };
  zqTimeZone(Kind kind, int32_t offsetMillis) : kind_(kind), fixedMillis_(offsetMillis) {}

  Kind kind_;
  int32_t fixedMillis_;
};

#endif  // TALVOC_ZQ_TIMEZONE_H
