// The scheduler client's small members: construction, the two addJob forms,
// removeJob, the settings, the server time and the default command.
#include <unistd.h>

#include <climits>

#include "lqtools/catalogue.h"
#include "lqtools/clock.h"
#include "scheduling/default_command.h"
#include "scheduling/job_repository.h"
#include "scheduling/server_time.h"
#include "session/session_process.h"
#include "tessaran/nxsession.h"
#include "tessaran/scheduler.h"

namespace scheduling {

// An empty pointer when there is no supervisor session or it has no store; callers test the result
// for null.
CComPtr<ISInfoStore> SupervisorStore() {
  NXSession* supervisor = NXSession::GetSupervisorSession();
  return CComPtr<ISInfoStore>(supervisor != nullptr ? supervisor->GetInfoStore() : nullptr);
}

// Looks up message `number` in the "toolsmsg" catalogue; a null locale is passed as empty text.
// The result is whatever get_msg_locale leaves in `text`.
zq_utf8string CatalogueText(int number, const char* locale) {
  zq_utf8string text;
  get_msg_locale("toolsmsg", locale != nullptr ? locale : "", number, text);
  return text;
}

}  // namespace scheduling

namespace {

// The buffer is zero-filled and one byte longer than the length passed to gethostname, so the name
// always ends in a zero, even when it is cut short. A failure gives empty text.
zq_utf8string LocalMachineName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return zq_utf8string();
  return zq_utf8string(name);
}

}  // namespace

itSchedulerBase::itJob::itJob(const int32_t& jobId, const time_t& beginTime, const time_t& endTime,
                              const NxScheduleType& scheduleType, const std::vector<uint32_t>& scheduleValues,
                              const bool& rightNow, const std::vector<uint32_t>& idList1,
                              const std::vector<uint32_t>& idList2, const int32_t& serverGroupChoice,
                              const int32_t& serverGroupId, const zq_utf8string& taskName,
                              const bool& multipassFlag, const std::vector<uint32_t>& multipassIds,
                              const itSchedulerBase::jobType& type, const uint32_t& ruleOrJobId,
                              const itSchedulerBase::launchType& launch, const zq_utf8string& programArgument,
                              const std::vector<zq_utf8string>& parameters, zq_utf8string name)
    : jobId(jobId),
      beginTime(beginTime),
      endTime(endTime),
      scheduleType(scheduleType),
      scheduleValues(scheduleValues),
      rightNow(rightNow),
      idList1(idList1),
      idList2(idList2),
      serverGroupChoice(serverGroupChoice),
      serverGroupId(serverGroupId),
      taskName(taskName),
      multipassFlag(multipassFlag),
      multipassIds(multipassIds),
      jobType(type),
      ruleOrJobId(ruleOrJobId),
      launchType(launch),
      programArgument(programArgument),
      parameters(parameters),
      name(std::move(name)) {}

// cmsName always ends with a tab; by default it is the local host name, which setCMSName can
// replace.
itSchedulerBase::itSchedulerBase() : cmsName(LocalMachineName() + "\t") {}

// A null text leaves cmsName as a single tab.
void itSchedulerBase::setCMSName(const unsigned char* text) {
  cmsName = zq_utf8string(text != nullptr ? reinterpret_cast<const char*>(text) : "") + "\t";
}

// The client takes the given name instead of the local host name that the base constructor set.
itSchedulerClnt::itSchedulerClnt(const unsigned char* cms) { setCMSName(cms); }

// The run-as password does not outlive the client in memory.
itSchedulerClnt::~itSchedulerClnt() { session_core::WipeText(password); }

// Converts both times to CDateEx and passes 0 as the onBehalfOf value. nxAddJob gets a local copy
// of ruleOrJobId, so the caller's value never changes. The result is 0 on success and -1 on
// failure.
int itSchedulerClnt::addJob(time_t beginTime, time_t endTime, NxScheduleType scheduleType,
                            std::vector<uint32_t>& scheduleValues, bool rightNow, std::vector<uint32_t>& idList1,
                            std::vector<uint32_t>& idList2, int32_t serverGroupChoice, int32_t serverGroupId,
                            const zq_utf8string& taskName, bool multipassFlag, std::vector<uint32_t>& multipassIds,
                            jobType type, uint32_t ruleOrJobId, launchType launch,
                            const zq_utf8string& programArgument, const std::vector<zq_utf8string>& parameters,
                            zq_utf8string& err) {
  const CDateEx begin(beginTime);
  const CDateEx end(endTime);
  // This form never reports the new instance's id.
  int32_t id = static_cast<int32_t>(ruleOrJobId);
  return nxAddJob(begin, end, scheduleType, scheduleValues, rightNow, idList1, idList2, serverGroupChoice,
                  serverGroupId, taskName, multipassIds, 0, type, id, launch, programArgument, parameters, err,
                  multipassFlag)
             ? 0
             : -1;
}

// Passes the caller's ruleOrJobId to nxAddJob by reference, along with the caller's onBehalfOf;
// returns 0 or -1 like the other form.
int itSchedulerClnt::addJob(const CDateEx& begin, const CDateEx& end, NxScheduleType scheduleType,
                            std::vector<uint32_t>& scheduleValues, bool rightNow, std::vector<uint32_t>& idList1,
                            std::vector<uint32_t>& idList2, int32_t serverGroupChoice, int32_t serverGroupId,
                            const zq_utf8string& taskName, std::vector<uint32_t>& multipassIds, int32_t onBehalfOf,
                            jobType type, int32_t& ruleOrJobId, launchType launch,
                            const zq_utf8string& programArgument, const std::vector<zq_utf8string>& parameters,
                            bool multipassFlag, zq_utf8string& err) {
  return nxAddJob(begin, end, scheduleType, scheduleValues, rightNow, idList1, idList2, serverGroupChoice,
                  serverGroupId, taskName, multipassIds, onBehalfOf, type, ruleOrJobId, launch, programArgument,
                  parameters, err, multipassFlag)
             ? 0
             : -1;
}

// 0 on success and -1 on failure; the error text is dropped.
int itSchedulerClnt::removeJob(jobType type, uint32_t id) {
  zq_utf8string err;  // the caller has no place for it
  return nxRemoveJob(type, id, err) ? 0 : -1;
}

// Keeps copies of all three values on the client; the destructor wipes the password copy.
void itSchedulerClnt::setScheduleEnv(zq_utf8string& workingDir, zq_utf8string& userName, zq_utf8string& password) {
  this->workingDir = workingDir;
  this->userName = userName;
  this->password = password;
  // Makes sure the job folder and program object exist; a failure shows again
  // at the next addJob, which reports it.
  zq_utf8string err;
  CComPtr<ISInfoObject> program;
  nxGetLQProgram(&program, err);
}

// Always returns 0; the text is this machine's current local time in the format of ServerTimeText.
int itSchedulerClnt::getServerTime(zq_utf8string& out) {
  out = scheduling::ServerTimeText(static_cast<time_t>(lqtools::now()));
  return 0;
}

// Hands the choice of the default command to scheduling::DefaultCommand unchanged.
zq_utf8string itSchedulerClnt::getURLExec(jobType type, launchType launch, const zq_utf8string& given) {
  return scheduling::DefaultCommand(type, launch, given);
}
