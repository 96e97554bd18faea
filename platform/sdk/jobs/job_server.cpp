/*
 * Simulates the platform scheduler over the repository. NextRun reads the kind and interval from
 * an SI_SCHEDULEINFO bag and computes the next date after a given one. It relies on helpers that
 * read integers, texts and child bags leniently and that move a date by whole months. recur copies
 * an instance record, strips its identity properties, moves its start time to NextRun and inserts
 * the copy as a new object. run reads an instance's processing bag into a ProgramRun, marks the
 * instance in progress and appends the record to a mutex-guarded list that runs() copies out.
 */
#include "sdk/jobs/job_server.h"

#include <cmath>

#include "quastelw/datetime.h"
#include "sdk/repository/clock.h"
#include "sdk/repository/list_bag.h"
#include "sdk/repository/repository_error.h"
#include "sdk/repository/well_known.h"

namespace sdk {

namespace {

// Dates count in days, so minute intervals are divided by this to become fractions of a day.
constexpr double kMinutesPerDay = 24.0 * 60.0;

// A missing property or a non-numeric value reads as 0, which the NextRun cases treat as no
// interval.
std::int32_t IntIn(const PropertyBag& bag, const char* name) {
  const Property* p = bag.find(name);
  if (p == nullptr) return 0;
  return static_cast<std::int32_t>(p->value.asNumber().value_or(0));
}

std::string TextIn(const PropertyBag* bag, const char* name) {
  if (bag == nullptr) return std::string();
  const Property* p = bag->find(name);
  return p != nullptr ? p->value.asTextForm().value_or("") : std::string();
}

// Returns null unless the property exists and holds a bag, so callers test the result rather than
// the property.
const PropertyBag* BagIn(const PropertyBag& bag, const char* name) {
  const Property* p = bag.find(name);
  return p != nullptr && p->value.isBag() ? p->value.bag().get() : nullptr;
}

// 1 Sunday .. 7 Saturday; day 0 of the platform's dates was a Saturday.
int DayOfWeek(double days) {
  // floor drops the time of day, negative dates included, and the double modulo keeps the result
  // in 1..7. Day 0 gives 7 (Saturday), day 1 gives 1 (Sunday) and day -1 gives 6.
  const auto whole = static_cast<long long>(std::floor(days));
  return static_cast<int>(((whole - 1) % 7 + 7) % 7) + 1;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian leap rule: 2000 is a leap year, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The same time of day on `day` of the month `months` after `after`'s
// (day 0: that month's last day).
Date InMonth(Date after, int months, int day) {
  const QUASTEL_NS::SDateTime t = QUASTEL_NS::sicDATEToSDateTime(after.days);
  // Works in zero-based months so that division carries into years. November (11) plus 3 months
  // gives month0 13, which becomes the next year with month0 1, February.
  int month0 = t.month() - 1 + months;
  const int year = t.year() + month0 / 12;
  month0 %= 12;
  const int last = DaysInMonth(year, month0 + 1);
  // A day past the month's end is clamped to the last day, so day 31 in February gives 28 or 29.
  // Day 0 asks for the last day outright.
  const int d = day <= 0 || day > last ? last : day;
  return Date{QUASTEL_NS::sicSDateTimeToDATE(
      QUASTEL_NS::SDateTime(year, month0 + 1, d, t.hour(), t.minute(), t.second()))};
}

}  // namespace

std::optional<Date> JobServer::NextRun(const PropertyBag& schedule, Date after) {
  const std::int32_t kind = IntIn(schedule, props::kScheduleType);
  switch (kind) {
    case 1: {
      // Example: 2 hours 30 minutes is 150 minutes, so the next run is at after.days + 150/1440,
      // about 0.104 days later, keeping the time of day.
      const int minutes = IntIn(schedule, props::kIntervalHours) * 60 + IntIn(schedule, props::kIntervalMinutes);
      if (minutes <= 0) return std::nullopt;
      return Date{after.days + minutes / kMinutesPerDay};
    }
    case 2: {
      const int days = IntIn(schedule, props::kIntervalNDays);
      if (days <= 0) return std::nullopt;
      return Date{after.days + days};
    }
    case 3: {
      const PropertyBag* runDays = BagIn(schedule, props::kCalendarRunDays);
      if (runDays == nullptr) return std::nullopt;
      std::vector<int> weekdays;
      // Only bag items of the list are read, each giving its SI_DAY_OF_WEEK. A missing value reads
      // as 0, which never matches a weekday.
      for (const Property* item : ListItems(*runDays)) {
        if (item->value.isBag()) weekdays.push_back(IntIn(*item->value.bag(), "SI_DAY_OF_WEEK"));
      }
      // Checks the seven days starting tomorrow, so a run on today's weekday lands a full week
      // ahead; the time of day is kept.
      for (int ahead = 1; ahead <= 7; ++ahead) {
        const int dow = DayOfWeek(after.days + ahead);
        for (int w : weekdays) {
          if (w == dow) return Date{after.days + ahead};
        }
      }
      return std::nullopt;
    }
    case 4: {
      const int months = IntIn(schedule, props::kIntervalMonths);
      if (months <= 0) return std::nullopt;
      const QUASTEL_NS::SDateTime t = QUASTEL_NS::sicDATEToSDateTime(after.days);
      // Keeps the day of month, clamped: January 31 plus one month gives the last day of February.
      return InMonth(after, months, t.day());
    }
    case 5: {
      const int day = IntIn(schedule, props::kIntervalNthDay);
      if (day <= 0) return std::nullopt;
      return InMonth(after, 1, day);
    }
    case 7:
      // Day 0 makes InMonth pick the last day of the next month.
      return InMonth(after, 1, 0);
    case 6:
    case 8: {
      const QUASTEL_NS::SDateTime t = QUASTEL_NS::sicDATEToSDateTime(after.days);
      return InMonth(after, 1, t.day());
    }
    case 9: {
      const int minutes = IntIn(schedule, props::kScheduleValue);
      if (minutes <= 0) return std::nullopt;
      return Date{after.days + minutes / kMinutesPerDay};
    }
    default:
      return std::nullopt;
  }
}

std::int32_t JobServer::recur(std::int32_t instanceId) {
  RecordPtr instance = repo_->find(instanceId);
  if (!instance) throw RepositoryError(ErrorKind::NotFound, "No instance with ID " + std::to_string(instanceId) + ".");
  ObjectRecord next = *instance;
  const PropertyBag* schedule = BagIn(next.properties, props::kSchedulingInfo);
  // An instance without scheduling info does not recur: 0 is returned and nothing is inserted.
  if (schedule == nullptr) return 0;
  const Value* start = schedule->lookup({props::kStartTime});
  // A numeric SI_STARTTIME is the base for the next run; otherwise the current time is.
  const Date from = start != nullptr && start->asNumber() ? Date{*start->asNumber()} : Now();
  const std::optional<Date> when = NextRun(*schedule, from);
  if (!when) return 0;
  // These are removed so the copy passed to insert carries none of the original's identifiers or
  // timestamps.
  for (const char* identity : {props::kId, props::kCuid, props::kGuid, props::kRuid, props::kCreationTime,
                               props::kUpdateTs}) {
    next.properties.remove(identity);
  }
  next.properties.childBag(props::kSchedulingInfo).set(props::kStartTime, Value(*when));
  // The copy starts without progress, unlike an instance that run has marked with SI_PROGRESS 1.
  next.properties.childBag(props::kSchedulingInfo).remove("SI_PROGRESS");
  next.properties.set(props::kRecurring, Value(true));
  next.files.clear();
  // Called after all the property edits above and before insert.
  next.refreshCachedFields();
  // Returns the id that insert gives the new instance.
  return repo_->insert(std::move(next));
}

ProgramRun JobServer::run(std::int32_t instanceId) {
  RecordPtr instance = repo_->find(instanceId);
  if (!instance) throw RepositoryError(ErrorKind::NotFound, "No instance with ID " + std::to_string(instanceId) + ".");
  ProgramRun record;
  record.instanceId = instanceId;
  record.jobId = instance->integer(props::kNewJobId);
  const PropertyBag* processing = BagIn(instance->properties, props::kProcessingInfo);
  if (processing != nullptr) {
    if (const PropertyBag* files = BagIn(*processing, props::kProgramFiles)) {
      const auto items = ListItems(*files);
      // Only the first listed program file is recorded; an empty list leaves file empty.
      if (!items.empty()) record.file = items.front()->value.asTextForm().value_or("");
    }
    if (const PropertyBag* environment = BagIn(*processing, props::kEnvironment)) {
      for (const Property* item : ListItems(*environment)) {
        record.environment.push_back(item->value.asTextForm().value_or(""));
      }
    }
    // Only the presence of a credential is recorded, never its value.
    record.hasCredential = processing->find(props::kCredential) != nullptr;
    record.tokenAsArgument = IntIn(*processing, "SI_TOKEN_AS_ARG") != 0;
    // jobType stays -1 unless SI_JOB_TYPE exists, so a present non-number, which reads as 0,
    // differs from a missing one.
    if (processing->find("SI_JOB_TYPE") != nullptr) record.jobType = IntIn(*processing, "SI_JOB_TYPE");
  }
  // TextIn accepts null, so without a processing bag these read as empty texts.
  record.workingDirectory = TextIn(processing, props::kWorkingDir);
  record.userName = TextIn(processing, props::kRunAsUser);
  record.arguments = TextIn(processing, props::kArguments);
  // The instance is marked before the run is recorded. The lock guards only runs_, not the
  // repository update.
  repo_->update(instanceId, [](ObjectRecord& r) {
    r.properties.childBag(props::kSchedulingInfo).set("SI_PROGRESS", Value(std::int32_t{1}));
  });
  std::lock_guard<std::mutex> hold(mutex_);
  runs_.push_back(record);
  return record;
}

std::vector<ProgramRun> JobServer::runs() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return runs_;
}

}  // namespace sdk
