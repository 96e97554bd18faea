// Scheduling one job: the program object's copy is dressed with the job's
// marker, settings, schedule and command, the platform makes an instance of
// it, and the instance is found again by its marker.
#include "lqtools/clock.h"
#include "lqtools/log.h"
#include "lqtools/url_text.h"
#include "quastelw/datetime.h"
#include "rendohelper/property_names.h"
#include "scheduling/job_marker.h"
#include "scheduling/job_repository.h"
#include "session/store_query.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"
#include "tessaran/scheduler.h"

namespace {

// How long the platform is given to make the instance: a first wait, then a
// wait before each further search.
constexpr unsigned kSearchWaitSeconds = 3;
// At most ten searches. With the first wait and one before each later search, the instance gets up
// to 3 + 9 × 3 = 30 seconds.
constexpr int kSearchTries = 10;

// Property bag flag of a nested bag.
constexpr LONG kBagFlag = 0x08000000;

// Put ahead of the parameters for an analytic refresh with multipass.
constexpr char kInbox[] = "Inbox";

// Reports through the session's handler and returns its result, so each failure path both records
// `err` and gives nxAddJob's result.
bool Fail(const char* text, zq_utf8string& err) { return NXSession::HandleError(text, err); }

// Takes ownership of the converted string. A null conversion is thrown as out of memory rather
// than passed to the platform.
CComBSTR Bstr(const zq_utf8string& text) {
  CComBSTR out;
  out.Attach(Utf8ToBstr(text));
  if (out == nullptr) AtlThrow(E_OUTOFMEMORY);
  return out;
}

// Keeps the low 16 bits: 70000 becomes 4464, and 40000 becomes the SHORT -25536.
SHORT Low16(uint32_t value) { return static_cast<SHORT>(static_cast<uint16_t>(value & 0xFFFFu)); }

uint32_t ValueAt(const std::vector<uint32_t>& values, std::size_t index) {
  // Kinds 1 and 8 need two values; a missing one counts as 0.
  return index < values.size() ? values[index] : 0;
}

// A time_t as the platform's date value, through the base library's local
// calendar fields.
DATE PlatformDate(time_t time) {
  return QUASTEL_NS::sicSDateTimeToDATE(QUASTEL_NS::sicTime_tToSDateTime(time));
}

// The end given to a job without one: 1 January 2014, 00:00 local time.
DATE DefaultEndDate() { return QUASTEL_NS::sicSDateTimeToDATE(QUASTEL_NS::SDateTime(2014, 1, 1, 0, 0, 0)); }

// The multipass bag: SI_TOTAL, then the ids under "1".."n". Results are not
// tested: the job is scheduled without the bag when the platform refuses it.
void AddMultipassBag(ISProperties* schedule, const std::vector<uint32_t>& ids) {
  CComPtr<ISProperty> bagProperty;
  if (FAILED(schedule->Add(CComBSTR(WP_SI_MULTIPASS), CComVariant(""), kBagFlag, &bagProperty)) ||
      bagProperty == nullptr) {
    return;
  }
  CComPtr<ISProperties> bag;
  if (FAILED(bagProperty->get_Properties(&bag)) || bag == nullptr) return;
  CComPtr<ISProperty> added;
  // SI_TOTAL carries the count, so three ids give SI_TOTAL 3 and entries "1", "2", "3" in id
  // order.
  bag->Add(CComBSTR(WP_SI_TOTAL_W), CComVariant(static_cast<int32_t>(ids.size())), 0, &added);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // A CComPtr must be empty before its address is taken again as an out parameter.
    added.Release();
    const std::string name = scheduling::Decimal(static_cast<int64_t>(i) + 1);
    bag->Add(CComBSTR(name.c_str()), CComVariant(static_cast<int32_t>(ids[i])), 0, &added);
  }
}

// One calendar run day: the seventh value is the day of week, the eighth the week.
HRESULT AddRunDay(ISCalendarRunDays* days, uint32_t dayOfWeek, uint32_t week) {
  // The first six values stay zero; only day of week and week are set.
  return days->Add(0, 0, 0, 0, 0, 0, static_cast<LONG>(dayOfWeek), static_cast<LONG>(week));
}

// The schedule kind and its values; false when the call that decides the
// step failed (reported by the caller) or the run days could not be had
// (reported here).
bool SetScheduleKind(ISSchedulingInfo* schedule, NxScheduleType kind, const std::vector<uint32_t>& values,
                     bool& reported, zq_utf8string& err) {
  // Cleared first, so a true left in the caller's variable cannot stop the caller's own report.
  reported = false;
  const uint32_t h = ValueAt(values, 0);
  switch (kind) {
    case 0:
    case 6:
    case 7:
      // These kinds carry no value, only the type.
      return SUCCEEDED(schedule->put_Type(kind));
    case 1:
      // Only the result of the last put decides the step.
      schedule->put_Type(kind);
      // Hours come from the first value and minutes from the second, each cut to 16 bits.
      schedule->put_IntervalHours(Low16(ValueAt(values, 0)));
      return SUCCEEDED(schedule->put_IntervalMinutes(Low16(ValueAt(values, 1))));
    case 2:
      schedule->put_Type(kind);
      return SUCCEEDED(schedule->put_IntervalNDays(Low16(h)));
    case 4:
      schedule->put_Type(kind);
      return SUCCEEDED(schedule->put_IntervalMonths(Low16(h)));
    case 5:
      schedule->put_Type(kind);
      return SUCCEEDED(schedule->put_IntervalNthDay(Low16(h)));
    case 9:
      schedule->put_Type(kind);
      return SUCCEEDED(schedule->put_IntervalValue(static_cast<LONG>(h)));
    case 3:
    case 8: {
      CComPtr<ISCalendarRunDays> days;
      if (FAILED(schedule->get_CalendarRunDays(&days)) || days == nullptr) {
        reported = true;
        return Fail("get CalendarRunDays Collection  failed in nxAddJob", err);
      }
      // Kind 8 takes [week, day of week]: values {2, 3} add day of week 3 in week 2, the order
      // DecodeCalendar gives back.
      if (kind == 8) {
        schedule->put_Type(8);
        return SUCCEEDED(AddRunDay(days, ValueAt(values, 1), ValueAt(values, 0)));
      }
      // Several weekdays are a calendar of their own.
      schedule->put_Type(values.size() >= 2 ? 8 : 3);
      HRESULT last = S_OK;
      // Only the result of the last Add is returned.
      for (uint32_t dayOfWeek : values) last = AddRunDay(days, dayOfWeek, 0);
      return SUCCEEDED(last);
    }
    default:
      return true;  // an unknown kind sets nothing
  }
}

}  // namespace

bool itSchedulerClnt::nxAddJob(const CDateEx& begin, const CDateEx& end, NxScheduleType scheduleType,
                               std::vector<uint32_t>& scheduleValues, bool rightNow, std::vector<uint32_t>& idList1,
                               std::vector<uint32_t>& idList2, int32_t serverGroupChoice, int32_t serverGroupId,
                               const zq_utf8string& taskName, std::vector<uint32_t>& multipassIds,
                               int32_t onBehalfOf, jobType type, int32_t& ruleOrJobId, launchType launch,
                               const zq_utf8string& programArgument, const std::vector<zq_utf8string>& parameters,
                               zq_utf8string& err, bool multipassFlag) {
  // This store schedules the job and is later searched for the instance.
  CComPtr<ISInfoStore> store = scheduling::SupervisorStore();
  CComPtr<ISInfoObject> program;
  if (!nxGetLQProgram(&program, err)) return false;

  // The fresh marker in the description is how the search below tells this job's instance from
  // others under the program.
  const zq_utf8string marker = scheduling::NewJobMarker();
  if (FAILED(program->put_Description(Bstr(marker)))) {
    return Fail("set LQ program description failed in nxAddJob", err);
  }
  LONG programId = 0;
  // The program id becomes the parent id in that search.
  if (FAILED(program->get_ID(&programId))) return Fail("set LQ program ID failed in nxAddJob", err);

  CComPtr<ISProgram> programPart;
  CComPtr<ISBinaryProgram> binary;
  if (FAILED(program->QueryInterface(ISProgram::iid, reinterpret_cast<void**>(&programPart))) ||
      programPart == nullptr || FAILED(programPart->get_BinaryProgram(&binary)) || binary == nullptr) {
    return Fail("can not get binary program interface in nxAddJob", err);
  }
  // The working directory is set only when the client holds one. The password is put whenever a
  // user name is.
  if (!workingDir.empty() && FAILED(binary->put_WorkingDirectory(Bstr(workingDir)))) {
    return Fail("put program working dir  failed in nxAddJob", err);
  }
  if (!userName.empty()) {
    if (FAILED(binary->put_UserName(Bstr(userName)))) return Fail("put user name failed in nxAddJob", err);
    if (FAILED(binary->put_Password(Bstr(password)))) return Fail("put password  failed in nxAddJob", err);
  }

  CComPtr<ISSchedulingInfo> schedule;
  if (FAILED(program->get_SchedulingInfo(&schedule)) || schedule == nullptr) {
    return Fail("get scheduling info failed in nxAddJob", err);
  }
  CComPtr<ISProperties> scheduleBag;
  if (FAILED(schedule->get_Properties(&scheduleBag)) || scheduleBag == nullptr) {
    return Fail("get scheduling info properties failed in nxAddJob", err);
  }
  // The multipass bag is added only when multipass is asked for and there are ids.
  if (multipassFlag && !multipassIds.empty()) AddMultipassBag(scheduleBag, multipassIds);
  // On-behalf-of is set only when it is non-zero, and only for analytic refreshes and query
  // processing jobs.
  if (onBehalfOf != 0 && (type == JOB_REFRESH_ANALYTIC || type == JOB_PROCESS_QUERY) &&
      FAILED(schedule->put_OnBehalfOf(onBehalfOf))) {
    return Fail("set schedule on behalfOf failed in nxAddJob", err);
  }
  bool reported = false;
  // `reported` tells whether SetScheduleKind already filled `err`, so each failure is reported
  // once.
  if (!SetScheduleKind(schedule, scheduleType, scheduleValues, reported, err)) {
    return reported ? false : Fail("set schedule type failed in nxAddJob", err);
  }
  // Each id list is filled only when its collection can be had. The Adds are not checked.
  CComPtr<ISObjectRelativeIDs> ids;
  if (SUCCEEDED(schedule->get_IDList1(&ids)) && ids != nullptr) {
    for (uint32_t id : idList1) ids->Add(static_cast<LONG>(id));
  }
  // Released so get_IDList2 can fill the same pointer.
  ids.Release();
  if (SUCCEEDED(schedule->get_IDList2(&ids)) && ids != nullptr) {
    for (uint32_t id : idList2) ids->Add(static_cast<LONG>(id));
  }
  if (FAILED(schedule->put_RightNow(rightNow ? VARIANT_TRUE : VARIANT_FALSE))) {
    return Fail("set right now  failed in nxAddJob", err);
  }
  // Choice 0 sets the choice only. Choices 1 and 2 also set the group id. Any other value leaves
  // both as the copy had them.
  if (serverGroupChoice == 0) {
    if (FAILED(schedule->put_ServerGroupChoice(0))) return Fail("set ServerGroup  failed in nxAddJob", err);
  } else if (serverGroupChoice == 1 || serverGroupChoice == 2) {
    schedule->put_ServerGroupChoice(serverGroupChoice);
    if (FAILED(schedule->put_ServerGroup(serverGroupId))) return Fail("set ServerGroup  failed in nxAddJob", err);
  }
  // Dates are set only for a job that does not run right now. An end time below 1 takes the
  // default end.
  if (!rightNow) {
    if (FAILED(schedule->put_BeginDate(PlatformDate(begin.GetTime())))) {
      return Fail("set begine date failed in nxAddJob", err);
    }
    const time_t endTime = end.GetTime();
    if (FAILED(schedule->put_EndDate(endTime < 1 ? DefaultEndDate() : PlatformDate(endTime)))) {
      return Fail("set end date failed in nxAddJob", err);
    }
  }

  // The argument starts with the command for the job type and launch. Each parameter is
  // URL-escaped, and the parameters are joined with commas, with no comma before the first. The
  // same text without the command is kept as the job parameter.
  zq_utf8string argument = getURLExec(type, launch, programArgument);
  zq_utf8string parameterText;
  // For an analytic refresh with multipass, Inbox goes into both texts ahead of the parameters.
  if (type == JOB_REFRESH_ANALYTIC && multipassFlag) {
    parameterText = kInbox;
    argument += kInbox;
  }
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const zq_utf8string escaped = EscapeURL(parameters[i]);
    if (i > 0) {
      argument += ",";
      parameterText += ",";
    }
    argument += escaped;
    parameterText += escaped;
  }
  if (FAILED(binary->put_Arguments(Bstr(argument)))) {
    return Fail("set argument into binary program object failed in nxAddJob", err);
  }

  CComPtr<ISProcessingInfo> processing;
  if (FAILED(program->get_ProcessingInfo(&processing)) || processing == nullptr) {
    return Fail("get processing info object failed in nxAddJob", err);
  }
  // Job type and launch type go into processing info. The job list reads them back and skips any
  // object without a job type.
  if (FAILED(processing->SetPropertyValue(CComBSTR(scheduling::kJobType), CComVariant(static_cast<int32_t>(type))))) {
    return Fail("set job type  failed in nxAddJob", err);
  }
  if (FAILED(processing->SetPropertyValue(CComBSTR(scheduling::kLaunchType),
                                          CComVariant(static_cast<int32_t>(launch))))) {
    return Fail("set launch type failed in nxAddJob", err);
  }
  // Stored only when there are parameters, so an Inbox alone stays in the argument only.
  if (!parameters.empty() &&
      FAILED(processing->SetPropertyValue(CComBSTR(scheduling::kJobParameter), CComVariant(Bstr(parameterText))))) {
    return Fail("set job parameter failed in nxAddJob", err);
  }
  // A rule-firing job carries its rule id, passed in by the caller through `ruleOrJobId`.
  if (type == JOB_FIRE_RULE &&
      FAILED(processing->SetPropertyValue(CComBSTR(scheduling::kRuleId), CComVariant(ruleOrJobId)))) {
    return Fail("set rule id failed in nxAddJob", err);
  }

  // Scheduling works on the program's own collection, which holds the dressed copy.
  CComPtr<ISInfoObjects> holder;
  if (FAILED(program->get_ParentInfoObjects(&holder)) || holder == nullptr) {
    return Fail("get paren info objects failed in nxAddJob", err);
  }
  if (FAILED(store->Schedule(holder))) return Fail("schedule failed in nxAddJob", err);
  // Returning here keeps the rule id in `ruleOrJobId`. The search below would overwrite it.
  if (type == JOB_FIRE_RULE) return true;  // found again by its rule id, not by its marker

  // Matches on the marker and the program id. The marker is placed between the quotes as it is.
  const zq_utf8string search = "select si_id from ci_infoobjects where si_description = '" + marker +
                               "' and si_parentid = " + scheduling::Decimal(programId);
  const CComBSTR query(search.c_str());
  lqtools::sleep(kSearchWaitSeconds);
  for (int attempt = 1; attempt <= kSearchTries; ++attempt) {
    // Reset on each try, so a search that finds nothing leaves -1.
    ruleOrJobId = -1;
    CComPtr<ISInfoObjects> found;
    LONG count = 0;
    if (!session_query::CountedQuery(store, query, "query schedule object failed in nxAddJob",
                                     "get schedule object count failed in nxAddJob", found, count, err)) {
      return false;
    }
    if (count == 0) {
      if (attempt == kSearchTries) break;
      lqtools::sleep(kSearchWaitSeconds);
      continue;
    }
    CComPtr<ISInfoObject> instance;
    // Item 1 is the first match, since the collection is 1-based.
    if (!session_query::ItemAt(found, 1, instance)) return Fail("get schedule object item failed in nxAddJob", err);
    LONG instanceId = 0;
    if (FAILED(instance->get_ID(&instanceId))) return Fail("get schedule object ID failed in nxAddJob", err);
    ruleOrJobId = instanceId;
    CComPtr<ISProcessingInfo> instanceProcessing;
    if (FAILED(instance->get_ProcessingInfo(&instanceProcessing)) || instanceProcessing == nullptr) {
      return Fail("get schedule object's processing info", err);
    }
    // The task name goes on the instance, not on the program copy. It is committed through the
    // query's collection.
    if (FAILED(instanceProcessing->SetPropertyValue(CComBSTR(WP_SI_JXP_TASK_NAME_W), CComVariant(Bstr(taskName))))) {
      return Fail("fail to set SI_JXP_TASK_NAME to schedule object's processing info", err);
    }
    if (FAILED(store->Commit(found))) {
      return Fail("fail to commit SI_JXP_TASK_NAME to schedule object's processing info", err);
    }
    return true;
  }
  // The instance may still appear and run; its marker lets it be found.
  PXLogInformation(lqtools::kLogLevelStandard, "itSchedulerClnt::nxAddJob",
                   "scheduled instance with marker %s not found", marker.c_str());
  // `ruleOrJobId` is -1 here.
  return false;
}
