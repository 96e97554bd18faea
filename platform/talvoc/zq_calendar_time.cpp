#include "talvoc/zq_calendar_time.h"

#include <chrono>

namespace {

constexpr int64_t kMillisPerDay = 86400000;
// About 95 million years either side of 1970: far beyond any real date, and
// small enough that adding zone offsets and reading the year as 32 bits
// cannot overflow. Instants and local times beyond it are held at the limit.
constexpr int64_t kLimitMillis = 3000000000000000000;

int64_t Clamped(__int128 millis) {
  if (millis > kLimitMillis) return kLimitMillis;
  if (millis < -kLimitMillis) return -kLimitMillis;
  return static_cast<int64_t>(millis);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2);
}

int64_t TotalOffset(const zqTimeZone& zone, int64_t utcMillis) {
  int32_t standard = 0;
  int32_t daylight = 0;
  zone.offsetsAt(utcMillis, standard, daylight);
  return static_cast<int64_t>(standard) + daylight;
}

}  // namespace

zqCalendarTime::zqCalendarTime(const zqTimeZone& zone) : zone_(zone) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  setMillis(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void zqCalendarTime::setTime(std::time_t seconds) {
  setMillis(Clamped(static_cast<__int128>(seconds) * 1000));
}

std::time_t zqCalendarTime::getTime() const { return static_cast<std::time_t>(FloorDiv(millis_, 1000)); }

void zqCalendarTime::setMillis(int64_t millisSinceEpoch) {
  millis_ = Clamped(millisSinceEpoch);
  recompute();
}

int32_t zqCalendarTime::get(Field field) const { return fields_[field]; }

bool zqCalendarTime::set(Field field, int32_t value) {
  LocalFields f = localFields();
  switch (field) {
    case YEAR:
      f.year = value;
      break;
    case MONTH:
      f.month = value;
      break;
    case DAY_OF_MONTH:
      f.day = value;
      break;
    case HOUR_OF_DAY:
      f.hour = value;
      break;
    case MINUTE:
      f.minute = value;
      break;
    case SECOND:
      f.second = value;
      break;
    case MILLISECOND:
      f.millisecond = value;
      break;
    default:
      return false;
  }
  setLocal(f);
  return true;
}

void zqCalendarTime::setDate(int32_t year, int32_t month, int32_t dayOfMonth) {
  LocalFields f = localFields();
  f.year = year;
  f.month = month;
  f.day = dayOfMonth;
  setLocal(f);
}

void zqCalendarTime::setDateTime(int32_t year, int32_t month, int32_t dayOfMonth, int32_t hour,
                                 int32_t minute, int32_t second) {
  setLocal(LocalFields{year, month, dayOfMonth, hour, minute, second, 0});
}

zqCalendarTime::LocalFields zqCalendarTime::localFields() const {
  return LocalFields{fields_[YEAR],   fields_[MONTH],  fields_[DAY_OF_MONTH], fields_[HOUR_OF_DAY],
                     fields_[MINUTE], fields_[SECOND], fields_[MILLISECOND]};
}

void zqCalendarTime::setLocal(const LocalFields& f) {
  // Lenient: months roll into years first, then everything is counted from
  // the first of the resulting month.
  const int64_t year = f.year + FloorDiv(f.month, 12);
  const int64_t month = FloorMod(f.month, 12) + 1;
  const int64_t local =
      Clamped(static_cast<__int128>(DaysFromCivil(year, month, 1) + f.day - 1) * kMillisPerDay +
              static_cast<__int128>(f.hour) * 3600000 + f.minute * 60000 + f.second * 1000 + f.millisecond);
  // Local to UTC: take the offset at a first guess, then confirm it at the
  // instant it gives. Where the two disagree the local time lies in a
  // daylight-saving change; the smaller offset moves a skipped time forward.
  const int64_t first = TotalOffset(zone_, local);
  const int64_t second = TotalOffset(zone_, local - first);
  int64_t utc = local - second;
  if (first != second && TotalOffset(zone_, utc) != second) utc = local - (first < second ? first : second);
  setMillis(utc);
}

void zqCalendarTime::recompute() {
  int32_t standard = 0;
  int32_t daylight = 0;
  zone_.offsetsAt(millis_, standard, daylight);
  const int64_t local = millis_ + standard + daylight;
  const int64_t days = FloorDiv(local, kMillisPerDay);
  const int64_t ofDay = local - days * kMillisPerDay;
  int64_t y = 0, m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  fields_[YEAR] = static_cast<int32_t>(y);
  fields_[MONTH] = static_cast<int32_t>(m - 1);
  fields_[DAY_OF_MONTH] = static_cast<int32_t>(d);
  fields_[HOUR_OF_DAY] = static_cast<int32_t>(ofDay / 3600000);
  fields_[MINUTE] = static_cast<int32_t>(ofDay / 60000 % 60);
  fields_[SECOND] = static_cast<int32_t>(ofDay / 1000 % 60);
  fields_[MILLISECOND] = static_cast<int32_t>(ofDay % 1000);
  fields_[DAY_OF_WEEK] = static_cast<int32_t>(FloorMod(days + 4, 7) + 1);  // 1970-01-01 was a Thursday
  fields_[DAY_OF_YEAR] = static_cast<int32_t>(days - DaysFromCivil(y, 1, 1) + 1);
  fields_[ZONE_OFFSET] = standard;
  fields_[DST_OFFSET] = daylight;
}
