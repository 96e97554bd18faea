// The job list: one record per job under the scheduler's program object,
// with the schedule taken from the job's recurring or running instance when
// it has one. At most four queries, whatever the number of jobs: the job
// heads, the jobs without a head, the best schedule per job, the listing.
#include <map>
#include <set>
#include <string>

#include "lqtools/log.h"
#include "quastelw/datetime.h"
#include "rendohelper/property_names.h"
#include "scheduling/calendar_decoding.h"
#include "scheduling/job_repository.h"
#include "session/store_query.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"
#include "tessaran/scheduler.h"

namespace {

using Job = itSchedulerBase::itJob;

// Whose jobs a call lists.
enum class Visibility { All, Own, None };

// Every query in the listing reports these two texts, whichever query failed.
constexpr char kQueryFailed[] = "query LQ schedule programs failed in getJobList";
constexpr char kCountFailed[] = "get LQ schedule program count failed in getJobList";
constexpr char kCalendarFailed[] = "get CalendarRunDays Collection  failed in itSchedulerClnt::getJobList";
constexpr char kCalendarCountFailed[] =
    "get Count of the CalendarRunDays Collection  failed in itSchedulerClnt::getJobList";
constexpr char kCalendarItemFailed[] =
    "get Item of the CalendarRunDays Collection  failed in itSchedulerClnt::getJobList";

bool Fail(const char* text, zq_utf8string& err) { return NXSession::HandleError(text, err); }

// Ids in ascending order joined by "," without blanks.
std::string IdList(const std::set<int32_t>& ids) {
  std::string text;
  for (int32_t id : ids) {
    // {12, 3, 7} gives "3,7,12", because the set orders them.
    if (!text.empty()) text += ",";
    text += scheduling::Decimal(id);
  }
  return text;
}

bool ReadNumber(ISInfoObject* object, const CComBSTR& name, int32_t& out) {
  CComVariant value;
  // Any value the variant can turn into a 32-bit integer is accepted. A missing or unconvertible
  // property gives false and leaves `out` unchanged.
  if (FAILED(object->GetPropertyValue(name, &value)) || FAILED(value.ChangeType(VT_I4))) return false;
  out = value.lVal;
  return true;
}

bool ReadText(ISInfoObject* object, const CComBSTR& name, zq_utf8string& out) {
  CComVariant value;
  if (FAILED(object->GetPropertyValue(name, &value)) || FAILED(value.ChangeType(VT_BSTR))) return false;
  out = WideToUtf8(value.bstrVal);
  return true;
}

// The same readings through processing info, by property name.
bool ReadNumber(ISProcessingInfo* processing, const char* name, int32_t& out) {
  CComVariant value;
  if (FAILED(processing->GetPropertyValue(CComBSTR(name), &value)) || FAILED(value.ChangeType(VT_I4))) return false;
  out = value.lVal;
  return true;
}

bool ReadText(ISProcessingInfo* processing, const CComBSTR& name, zq_utf8string& out) {
  CComVariant value;
  if (FAILED(processing->GetPropertyValue(name, &value)) || FAILED(value.ChangeType(VT_BSTR))) return false;
  out = WideToUtf8(value.bstrVal);
  return true;
}

// A platform date as a time_t, through the base library's local calendar.
time_t TimeOf(DATE date) { return QUASTEL_NS::sicSDateTimeToTime_t(QUASTEL_NS::sicDATEToSDateTime(date)); }

// A 16-bit value widened with its sign.
uint32_t Widened(SHORT value) { return static_cast<uint32_t>(static_cast<int32_t>(value)); }

// Items are read 1-based and appended to `days`. The three field reads are not checked.
bool ReadRunDays(ISSchedulingInfo* schedule, std::vector<scheduling::RunDay>& days, zq_utf8string& err) {
  CComPtr<ISCalendarRunDays> collection;
  if (FAILED(schedule->get_CalendarRunDays(&collection)) || collection == nullptr) return Fail(kCalendarFailed, err);
  LONG count = 0;
  if (FAILED(collection->get_Count(&count))) return Fail(kCalendarCountFailed, err);
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISCalendarRunDay> item;
    if (FAILED(collection->get_Item(CComVariant(i), &item)) || item == nullptr) return Fail(kCalendarItemFailed, err);
    scheduling::RunDay day;
    item->get_Day(&day.dayOfMonth);
    item->get_WeekNumber(&day.week);
    item->get_DayOfWeek(&day.dayOfWeek);
    days.push_back(day);
  }
  return true;
}

// The values of `kind` read from `schedule`; kind 8 may turn into 3, 5 or 7.
bool ReadScheduleValues(ISSchedulingInfo* schedule, NxScheduleType& kind, std::vector<uint32_t>& values,
                        zq_utf8string& err) {
  // Interval reads are not checked. SHORT results are sign-widened, so -1 becomes 4294967295.
  SHORT first = 0;
  SHORT second = 0;
  switch (kind) {
    case 1:
      schedule->get_IntervalHours(&first);
      schedule->get_IntervalMinutes(&second);
      values = {Widened(first), Widened(second)};
      return true;
    case 2:
      schedule->get_IntervalNDays(&first);
      values = {Widened(first)};
      return true;
    case 4:
      schedule->get_IntervalMonths(&first);
      values = {Widened(first)};
      return true;
    case 5:
      schedule->get_IntervalNthDay(&first);
      values = {Widened(first)};
      return true;
    case 9: {
      LONG value = 0;
      schedule->get_IntervalValue(&value);
      values = {static_cast<uint32_t>(value)};
      return true;
    }
    // Kind 3 keeps only each day's day of week, the form nxAddJob writes.
    case 3: {
      std::vector<scheduling::RunDay> days;
      if (!ReadRunDays(schedule, days, err)) return false;
      for (const scheduling::RunDay& day : days) values.push_back(static_cast<uint32_t>(day.dayOfWeek));
      return true;
    }
    // The decoded kind replaces the stored one, so a month-day calendar comes back as kind 5 or 7.
    case 8: {
      std::vector<scheduling::RunDay> days;
      if (!ReadRunDays(schedule, days, err)) return false;
      scheduling::DecodedSchedule decoded = scheduling::DecodeCalendar(days);
      kind = decoded.kind;
      values = std::move(decoded.values);
      return true;
    }
    // Kinds 0, 6 and 7, and unknown kinds, have no values.
    default:
      return true;
  }
}

// The ids of both id collections. A collection that cannot be read ends the
// reading without a report; what was read stays.
void ReadIdLists(ISSchedulingInfo* schedule, std::vector<uint32_t>& first, std::vector<uint32_t>& second) {
  try {
    // Reads ids 1 to count. An item read is not checked; the id is pushed as it stands.
    auto readList = [](ISObjectRelativeIDs* ids, std::vector<uint32_t>& out) {
      LONG count = 0;
      if (FAILED(ids->get_Count(&count))) return false;
      for (LONG i = 1; i <= count; ++i) {
        LONG id = 0;
        ids->get_Item(CComVariant(i), &id);
        out.push_back(static_cast<uint32_t>(id));
      }
      return true;
    };
    CComPtr<ISObjectRelativeIDs> ids;
    if (FAILED(schedule->get_IDList1(&ids)) || ids == nullptr || !readList(ids, first)) return;
    ids.Release();
    // The second list is read only after the first was read.
    if (FAILED(schedule->get_IDList2(&ids)) || ids == nullptr) return;
    readList(ids, second);
  } catch (...) {
    PXLogInformation(lqtools::kLogLevelStandard, "itSchedulerClnt::getJobList", "Fatal error accessing spSchedulingInfo");
  }
}

// Ranks one instance's schedule: 2 for recurring plus 1 for running, so a recurring running
// instance scores 3. The listing uses only a score above 0.
struct BestSchedule {
  int priority = 0;
  CComPtr<ISSchedulingInfo> schedule;
};

// Lists the jobs in one pass. readHeads and chooseHeadless pick one object per job.
// readBestSchedules ranks schedules per job into best_. list reads the chosen objects and takes
// their schedule data from best_.
class JobListing {
 public:
  JobListing(ISInfoStore* store, LONG programId, Visibility visibility, zq_utf8string userName)
      : store_(store), programId_(scheduling::Decimal(programId)), visibility_(visibility),
        userName_(std::move(userName)) {}

  // Heads are both known jobs and chosen objects. chooseHeadless then adds one object for every
  // other job id.
  bool run(std::vector<Job>& jobs, zq_utf8string& err) {
    std::set<int32_t> heads;
    if (!readHeads(heads, err)) return false;
    std::set<int32_t> jobIds = heads;
    std::set<int32_t> chosen = heads;
    if (!chooseHeadless(IdList(heads), jobIds, chosen, err)) return false;
    // Skipped when there is no job, so no empty IN list is queried.
    if (!jobIds.empty() && !readBestSchedules(IdList(jobIds), err)) return false;
    if (chosen.empty()) return true;
    // Records are appended; `jobs` is not cleared here.
    return list(IdList(chosen), jobs, err);
  }

 private:
  bool query(const std::string& text, CComPtr<ISInfoObjects>& found, LONG& count, zq_utf8string& err) {
    return session_query::CountedQuery(store_, CComBSTR(text.c_str()), kQueryFailed, kCountFailed, found, count, err);
  }

  bool readHeads(std::set<int32_t>& heads, zq_utf8string& err) {
    CComPtr<ISInfoObjects> found;
    LONG count = 0;
    // A head is an object whose id equals its job id. TOP 1000000 caps the rows at one million.
    if (!query("SELECT TOP 1000000 SI_ID, SI_NEW_JOB_ID FROM CI_INFOOBJECTS WHERE SI_ID = SI_NEW_JOB_ID AND "
               "SI_PARENTID = " + programId_,
               found, count, err)) {
      return false;
    }
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<ISInfoObject> item;
      LONG id = 0;
      if (!session_query::ItemAt(found, i, item)) return Fail("get LQ schedule program item failed in getJobList", err);
      if (FAILED(item->get_ID(&id))) return Fail("get LQ schedule program ID failed in getJobList", err);
      heads.insert(id);
    }
    return true;
  }

  // Each job without a head is represented by its first object: recurring
  // before not recurring, newer before older.
  bool chooseHeadless(const std::string& headList, std::set<int32_t>& jobIds, std::set<int32_t>& chosen,
                      zq_utf8string& err) {
    std::string text = "select TOP 1000000 SI_ID, SI_NEW_JOB_ID, SI_RECURRING from ci_infoobjects where SI_PARENTID =" +
                       programId_;
    // With no heads the filter is left out, so every object under the program is a candidate.
    if (!headList.empty()) text += " AND SI_NEW_JOB_ID not in (" + headList + ")";
    text += " ORDER BY SI_RECURRING DESC, SI_CREATION_TIME DESC";
    CComPtr<ISInfoObjects> found;
    LONG count = 0;
    if (!query(text, found, count, err)) return false;
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<ISInfoObject> item;
      if (!session_query::ItemAt(found, i, item)) return Fail("get LQ schedule program item failed in getJobList", err);
      int32_t jobId = 0;
      LONG id = 0;
      if (!ReadNumber(item, newJobIdName_, jobId) || FAILED(item->get_ID(&id))) {
        return Fail("get LQ schedule program ID failed in getJobList", err);
      }
      // Thanks to the sort order, insert() succeeds only for the first object of each job, its
      // preferred one.
      if (jobIds.insert(jobId).second) chosen.insert(id);
    }
    return true;
  }

  bool readBestSchedules(const std::string& jobList, zq_utf8string& err) {
    CComPtr<ISInfoObjects> found;
    LONG count = 0;
    // Only recurring or running instances of known jobs, ordered by job id.
    if (!query("SELECT TOP 1000000 SI_ID, SI_NEW_JOB_ID, SI_RECURRING, SI_SCHEDULEINFO FROM CI_INFOOBJECTS WHERE "
               "SI_PARENTID = " + programId_ + " AND SI_NEW_JOB_ID IN (" + jobList +
                   ") AND (SI_RECURRING = 1 OR SI_SCHEDULEINFO.SI_PROGRESS = 1) ORDER BY SI_NEW_JOB_ID",
               found, count, err)) {
      return false;
    }
    const CComBSTR recurringName("SI_RECURRING");
    const CComBSTR progressName(scheduling::kProgress);
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<ISInfoObject> item;
      if (!session_query::ItemAt(found, i, item)) return Fail("get LQ schedule program item failed in getJobList", err);
      int32_t jobId = 0;
      int32_t recurring = 0;
      // These reads are not checked: a missing job id or recurring flag counts as 0.
      ReadNumber(item, newJobIdName_, jobId);
      ReadNumber(item, recurringName, recurring);
      CComPtr<ISSchedulingInfo> schedule;
      CComPtr<ISProperties> bag;
      if (FAILED(item->get_SchedulingInfo(&schedule)) || schedule == nullptr || FAILED(schedule->get_Properties(&bag)) ||
          bag == nullptr) {
        return Fail("get LQ schedule program scheduling info failed in getJobList", err);
      }
      // Only the low 16 bits of SI_RECURRING count; any set bit gives 2.
      int priority = (recurring & 0xFFFF) != 0 ? 2 : 0;
      CComPtr<ISProperty> progress;
      CComVariant value;
      // The progress value is read from the schedule's bag; a value of 1 adds 1.
      if (SUCCEEDED(bag->get_Item(CComVariant(progressName), &progress)) && progress != nullptr &&
          SUCCEEDED(progress->get_Value(&value)) && SUCCEEDED(value.ChangeType(VT_I4)) && value.lVal == 1) {
        priority += 1;
      }
      // Only a strictly higher priority replaces: the first of the highest wins.
      BestSchedule& best = best_[jobId];
      if (best.schedule == nullptr || priority > best.priority) {
        best.priority = priority;
        best.schedule = schedule;
      }
    }
    return true;
  }

  bool list(const std::string& chosenList, std::vector<Job>& jobs, zq_utf8string& err) {
#ifdef TESSARAN_LINE32
    // The owner column is selected only in the build where shownTo can read it.
    const char* selected = "SI_SCHEDULEINFO, SI_PROCESSINFO, SI_NEW_JOB_ID, SI_NAME,SI_OWNER";
#else
    const char* selected = "SI_SCHEDULEINFO, SI_PROCESSINFO, SI_NEW_JOB_ID, SI_NAME";
#endif
    CComPtr<ISInfoObjects> found;
    LONG count = 0;
    // An object among the chosen ids is listed only when SI_INSTANCE = 1.
    if (!query(std::string("select TOP 1000000 ") + selected +
                   " from ci_infoobjects where SI_INSTANCE = 1 and si_parentid =" + programId_ + " and SI_ID in (" +
                   chosenList + ")",
               found, count, err)) {
      return false;
    }
    const CComBSTR nameName(WP_SI_NAME);
    const CComBSTR taskName(WP_SI_JXP_TASK_NAME_W);
    const CComBSTR parameterName(scheduling::kJobParameter);
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<ISInfoObject> item;
      if (!session_query::ItemAt(found, i, item)) return Fail("get LQ schedule program item failed in getJobList", err);
      int32_t jobId = 0;
      if (!ReadNumber(item, newJobIdName_, jobId)) return Fail("get LQ schedule program ID failed in getJobList", err);
      zq_utf8string name;
      if (!ReadText(item, nameName, name)) return Fail("get LQ schedule program SI_NAME failed in getJobList", err);
      CComPtr<ISSchedulingInfo> schedule;
      if (FAILED(item->get_SchedulingInfo(&schedule)) || schedule == nullptr) {
        return Fail("get LQ schedule program scheduling info failed in getJobList", err);
      }
      NxScheduleType kind = 0;
      // Read before the swap below, so the record shows the chosen object's own kind.
      if (FAILED(schedule->get_Type(&kind))) return Fail("get schedule type failed in getJobList", err);
      // The kind stays the object's own; the rest comes from the job's best
      // recurring or running instance.
      const auto best = best_.find(jobId);
      if (best != best_.end() && best->second.priority > 0) schedule = best->second.schedule;
      VARIANT_BOOL now = VARIANT_FALSE;
      if (FAILED(schedule->get_RightNow(&now))) return Fail("get RightNow property failed in getJobList", err);
      DATE beginDate = 0;
      DATE endDate = 0;
      if (FAILED(schedule->get_BeginDate(&beginDate))) return Fail("get begin date failed in getJobList", err);
      if (FAILED(schedule->get_EndDate(&endDate))) return Fail("get end date failed in getJobList", err);
      CComPtr<ISProcessingInfo> processing;
      if (FAILED(item->get_ProcessingInfo(&processing)) || processing == nullptr) {
        return Fail("get processing info failed in getJobList", err);
      }
      int32_t type = 0;
      if (!ReadNumber(processing, scheduling::kJobType, type)) continue;  // not one of the scheduler's jobs
      int32_t launch = 0;
      ReadNumber(processing, scheduling::kLaunchType, launch);
      std::vector<zq_utf8string> parameters;
      zq_utf8string parameterText;
      // The parameters come back as one comma-joined text, not split again.
      if (ReadText(processing, parameterName, parameterText)) parameters.push_back(parameterText);
      std::vector<uint32_t> values;
      // `kind` may change here for a calendar, decoded from the schedule in use.
      if (!ReadScheduleValues(schedule, kind, values, err)) return false;
      std::vector<uint32_t> idList1;
      std::vector<uint32_t> idList2;
      ReadIdLists(schedule, idList1, idList2);
      LONG choice = 0;
      if (FAILED(schedule->get_ServerGroupChoice(&choice))) {
        return Fail("get_ServerGroupChoice  failed in itSchedulerClnt::getJobList", err);
      }
      // Stays -1 unless the choice names a server group. The read is not checked.
      LONG group = -1;
      if (choice == 1 || choice == 2) schedule->get_ServerGroup(&group);
      zq_utf8string task;
      ReadText(processing, taskName, task);
      // Visibility is tested after all reads, so a read failure on a hidden record still ends the
      // listing.
      const Shown shown = shownTo(item, err);
      if (shown == Shown::Failed) return false;
      if (shown == Shown::No) continue;
      // The job id fills both id arguments. Multipass data and the program argument are passed
      // empty.
      jobs.emplace_back(jobId, TimeOf(beginDate), TimeOf(endDate), kind, values, now == VARIANT_TRUE, idList1,
                        idList2, choice, group, task, false, std::vector<uint32_t>(),
                        static_cast<itSchedulerBase::jobType>(type), static_cast<uint32_t>(jobId),
                        static_cast<itSchedulerBase::launchType>(launch), zq_utf8string(), parameters, name);
    }
    return true;
  }

  enum class Shown { Yes, No, Failed };

  // Whether the record goes to the caller; a failed owner read is reported
  // and ends the listing.
  Shown shownTo(ISInfoObject* item, zq_utf8string& err) {
    // All and None decide without reading the owner.
    switch (visibility_) {
      case Visibility::All:
        return Shown::Yes;
      case Visibility::None:
        return Shown::No;
      case Visibility::Own:
        break;
    }
    zq_utf8string owner;
    if (!ReadText(item, ownerName_, owner)) {
      Fail("get job owner failed", err);
      return Shown::Failed;
    }
    return owner == userName_ ? Shown::Yes : Shown::No;  // byte for byte: letter case counts
  }

  // Not owned here; the caller's CComPtr keeps the store alive for the whole run.
  ISInfoStore* store_;
  // Kept as decimal text, since it is only pasted into query strings.
  std::string programId_;
  Visibility visibility_;
  zq_utf8string userName_;
  const CComBSTR newJobIdName_{WP_SI_NEW_JOB_ID};
  const CComBSTR ownerName_{WP_SI_OWNER_W};
  // Filled by readBestSchedules and read by list, keyed by job id.
  std::map<int32_t, BestSchedule> best_;
};

}  // namespace

#ifdef TESSARAN_LINE32

// 0 on success, -1 otherwise.
int itSchedulerClnt::getJobList(std::vector<itJob>& jobs, zq_utf8string& err, NXSession* session) {
  if (session == nullptr) {
    err = "no session given";
    PXLogError(lqtools::kLogLevelStandard, "itSchedulerClnt::getJobList", "no session given");
    return -1;
  }
  CComPtr<ISInfoObject> program;
  if (!nxGetLQProgram(&program, err)) return -1;
  return getJobList(program, jobs, err, session) ? 0 : -1;
}

bool itSchedulerClnt::getJobList(ISInfoObject* program, std::vector<itJob>& jobs, zq_utf8string& err,
                                 NXSession* session) {
  CComPtr<ISInfoStore> store = scheduling::SupervisorStore();
  if (store == nullptr) return Fail("Invalid Supervisor session -No Infostore", err);
  const zq_utf8string userName = reinterpret_cast<const char*>(session->GetUserNameW());
  LONG programId = 0;
  if (FAILED(program->get_ID(&programId))) return Fail("get LQ program ID failed in getJobList", err);
  // Asked once per call, on the program object, never per job.
  int32_t objectId = programId;
  Visibility visibility = Visibility::None;
  // Level 1 shows every job and level 2 only the user's own. Without either, the queries still run
  // but no record is returned.
  if (session->IsAuthToViewJobs(objectId, 1)) {
    visibility = Visibility::All;
  } else if (session->IsAuthToViewJobs(objectId, 2)) {
    visibility = Visibility::Own;
  }
  return JobListing(store, programId, visibility, userName).run(jobs, err);
}

#else

int itSchedulerClnt::getJobList(std::vector<itJob>& jobs, zq_utf8string& err) {
  CComPtr<ISInfoObject> program;
  if (!nxGetLQProgram(&program, err)) return -1;
  return getJobList(program, jobs, err) ? 0 : -1;
}

bool itSchedulerClnt::getJobList(ISInfoObject* program, std::vector<itJob>& jobs, zq_utf8string& err) {
  CComPtr<ISInfoStore> store = scheduling::SupervisorStore();
  if (store == nullptr) return Fail("Invalid Supervisor session -No Infostore", err);
  LONG programId = 0;
  if (FAILED(program->get_ID(&programId))) return Fail("get LQ program ID failed in getJobList", err);
  // Without per-user checks, every job is listed.
  return JobListing(store, programId, Visibility::All, zq_utf8string()).run(jobs, err);
}

#endif
