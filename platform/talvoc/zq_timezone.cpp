#include "talvoc/zq_timezone.h"

#include <time.h>

#include <cstdio>

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The host's total offset from UTC at a second and whether daylight saving
// is in effect then.
bool HostOffsetAt(time_t t, long& gmtOffsetSeconds, bool& daylight) {
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return false;
  gmtOffsetSeconds = local.tm_gmtoff;
  daylight = local.tm_isdst > 0;
  return true;
}

// Standard offset of the host zone for the year around t: the offset at a
// mid-winter or mid-summer instant of that year that is not in daylight time.
long HostStandardOffset(time_t t, long fallbackSeconds) {
  struct tm utc {};
  if (gmtime_r(&t, &utc) == nullptr) return fallbackSeconds;
  for (int month : {0, 6}) {
    struct tm probe {};
    probe.tm_year = utc.tm_year;
    probe.tm_mon = month;
    probe.tm_mday = 1;
    probe.tm_hour = 12;
    const time_t at = timegm(&probe);
    long offset = 0;
    bool daylight = false;
    if (HostOffsetAt(at, offset, daylight) && !daylight) return offset;
  }
  return fallbackSeconds;
}

}  // namespace

void zqTimeZone::offsetsAt(int64_t utcMillis, int32_t& standardMillis, int32_t& daylightMillis) const {
  standardMillis = 0;
  daylightMillis = 0;
  switch (kind_) {
    case Kind::Utc:
      return;
    case Kind::Fixed:
      standardMillis = fixedMillis_;
      return;
    case Kind::Host: {
      // localtime_r does not re-read TZ by itself; tzset makes a changed zone
      // visible and costs little when nothing changed.
      tzset();
      const time_t t = static_cast<time_t>(FloorDiv(utcMillis, 1000));
      long total = 0;
      bool daylight = false;
      if (!HostOffsetAt(t, total, daylight)) return;
      // A zone that is in daylight time all year has no winter probe; one hour
      // is the usual saving.
      const long standard = daylight ? HostStandardOffset(t, total - 3600) : total;
      standardMillis = static_cast<int32_t>(standard * 1000);
      daylightMillis = static_cast<int32_t>((total - standard) * 1000);
      return;
    }
  }
}

zq_utf8string zqTimeZone::id() const {
  switch (kind_) {
    case Kind::Utc:
      return "UTC";
    case Kind::Host:
      return "host";
    case Kind::Fixed:
      break;
  }
  const int64_t minutes = static_cast<int64_t>(fixedMillis_) / 60000;
  const int64_t magnitude = minutes < 0 ? -minutes : minutes;
  char text[32];
  std::snprintf(text, sizeof text, "GMT%c%02lld:%02lld", minutes < 0 ? '-' : '+',
                static_cast<long long>(magnitude / 60), static_cast<long long>(magnitude % 60));
  return text;
}
