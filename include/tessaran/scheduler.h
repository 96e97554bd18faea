// The scheduler client: recurring background jobs of the host (rule firing,
// probe, query, model and analytic refreshes) scheduled as instances of one
// program object in the repository, which the platform runs.
//
// Every repository operation runs on the process's supervisor session, which
// must exist before any call (NXSession::CreateSupervisorSession). Results are
// 0 for success and -1 for failure, with the SDK's error text in the trailing
// err. The run-as password handed to setScheduleEnv goes only to the
// program's settings in the repository: it is never logged or returned.
//
// Calling order: construct one client with the CMS name; optionally
// setScheduleEnv; then any number of addJob, removeJob and getJobList calls.
// A client whose settings change is not to be shared between threads while
// they change; otherwise members may run on several threads at once.
#ifndef TESSARAN_SCHEDULER_H
#define TESSARAN_SCHEDULER_H

#include <cstdint>
#include <ctime>
#include <vector>

#include "lqtools/date.h"
#include "sdk/com/schedule_interfaces.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"
#include "tessaran/export.h"

class NXSession;

class TESSARAN_API itSchedulerBase {
 public:
  // Selects the engine and command a job runs; stored as SI_JOB_TYPE. Types 3
  // and 5 have no command. Type 0 is the rule job, removed by rule id.
  enum jobType : int32_t {
    JOB_FIRE_RULE = 0,
    JOB_REFRESH_PROBE_LIST = 1,
    JOB_REFRESH_SET = 2,
    JOB_TYPE_3 = 3,
    JOB_REFRESH_GROUP = 4,
    JOB_TYPE_5 = 5,
    JOB_REFRESH_MODEL = 6,
    JOB_REFRESH_ANALYTIC = 7,
    JOB_REFRESH_CC = 8,
    JOB_PROCESS_QUERY = 9,
  };
  // Stored unchanged as SI_JOB_LAUNCHTYPE; any value but 0 or 1 gives an
  // empty default command.
  enum launchType : int32_t {
    LAUNCH_TYPE_0 = 0,
    LAUNCH_TYPE_1 = 1,
  };

  // One job. Ids and id lists hold 32-bit values.
  struct TESSARAN_API itJob {
    itJob(const int32_t& jobId, const time_t& beginTime, const time_t& endTime, const NxScheduleType& scheduleType,
          const std::vector<uint32_t>& scheduleValues, const bool& rightNow, const std::vector<uint32_t>& idList1,
          const std::vector<uint32_t>& idList2, const int32_t& serverGroupChoice, const int32_t& serverGroupId,
          const zq_utf8string& taskName, const bool& multipassFlag, const std::vector<uint32_t>& multipassIds,
          const jobType& type, const uint32_t& ruleOrJobId, const launchType& launch,
          const zq_utf8string& programArgument, const std::vector<zq_utf8string>& parameters, zq_utf8string name);

    int32_t jobId;                        // SI_NEW_JOB_ID, shared by a job's instances
    time_t beginTime;                     // first run
    time_t endTime;                       // last run; below 1: none given when adding
    NxScheduleType scheduleType;          // the platform's schedule kind, 0 to 9
    std::vector<uint32_t> scheduleValues; // the kind's values
    bool rightNow;                        // run at once (no begin or end)
    std::vector<uint32_t> idList1;        // first id collection of the schedule
    std::vector<uint32_t> idList2;        // second id collection
    int32_t serverGroupChoice;            // 0 none, 1 or 2 the platform's choice
    int32_t serverGroupId;                // the group of choice 1 or 2
    zq_utf8string taskName;               // SI_JXP_TASK_NAME
    bool multipassFlag;                   // adds the multipass bag (and "Inbox" for type 7)
    std::vector<uint32_t> multipassIds;   // the multipass bag's values
    itSchedulerBase::jobType jobType;     // SI_JOB_TYPE
    uint32_t ruleOrJobId;                 // rule id (type 0) or the new instance's id
    itSchedulerBase::launchType launchType;  // SI_JOB_LAUNCHTYPE
    zq_utf8string programArgument;        // empty: the default command
    std::vector<zq_utf8string> parameters;  // URL-escaped and comma-joined when stored
    zq_utf8string name;                   // the instance's SI_NAME
  };

  // cmsName := the local machine's name followed by TAB.
  itSchedulerBase();
  itSchedulerBase(const itSchedulerBase& other) = default;
  itSchedulerBase& operator=(const itSchedulerBase& other) = default;

  // cmsName := text followed by TAB.
  void setCMSName(const unsigned char* text);

  virtual int addJob(time_t beginTime, time_t endTime, NxScheduleType scheduleType,
                     std::vector<uint32_t>& scheduleValues, bool rightNow, std::vector<uint32_t>& idList1,
                     std::vector<uint32_t>& idList2, int32_t serverGroupChoice, int32_t serverGroupId,
                     const zq_utf8string& taskName, bool multipassFlag, std::vector<uint32_t>& multipassIds,
                     jobType type, uint32_t ruleOrJobId, launchType launch, const zq_utf8string& programArgument,
                     const std::vector<zq_utf8string>& parameters, zq_utf8string& err) = 0;
  virtual int removeJob(jobType type, uint32_t id) = 0;
#ifdef TESSARAN_LINE32
  // Only the jobs the session's user may see.
  virtual int getJobList(std::vector<itJob>& jobs, zq_utf8string& err, NXSession* session) = 0;
#else
  virtual int getJobList(std::vector<itJob>& jobs, zq_utf8string& err) = 0;
#endif

  // Not read by any scheduling operation: they all run on the supervisor.
  zq_utf8string cmsName;

 protected:
  // Not virtual: a client is destroyed through its own type, never through
  // this base.
  ~itSchedulerBase() = default;
};

class TESSARAN_API itSchedulerClnt : public itSchedulerBase {
 public:
  explicit itSchedulerClnt(const unsigned char* cms);
  itSchedulerClnt(const itSchedulerClnt& other) = default;
  itSchedulerClnt& operator=(const itSchedulerClnt& other) = default;
  ~itSchedulerClnt();

  // The new instance's id is not returned by this form.
  int addJob(time_t beginTime, time_t endTime, NxScheduleType scheduleType, std::vector<uint32_t>& scheduleValues,
             bool rightNow, std::vector<uint32_t>& idList1, std::vector<uint32_t>& idList2,
             int32_t serverGroupChoice, int32_t serverGroupId, const zq_utf8string& taskName, bool multipassFlag,
             std::vector<uint32_t>& multipassIds, jobType type, uint32_t ruleOrJobId, launchType launch,
             const zq_utf8string& programArgument, const std::vector<zq_utf8string>& parameters,
             zq_utf8string& err) override;
  // ruleOrJobId receives the new instance's id, or -1 when it was not found
  // (the rule id stays for type 0). Blocks for up to about 30 seconds while
  // the platform makes the instance.
  int addJob(const CDateEx& begin, const CDateEx& end, NxScheduleType scheduleType,
             std::vector<uint32_t>& scheduleValues, bool rightNow, std::vector<uint32_t>& idList1,
             std::vector<uint32_t>& idList2, int32_t serverGroupChoice, int32_t serverGroupId,
             const zq_utf8string& taskName, std::vector<uint32_t>& multipassIds, int32_t onBehalfOf, jobType type,
             int32_t& ruleOrJobId, launchType launch, const zq_utf8string& programArgument,
             const std::vector<zq_utf8string>& parameters, bool multipassFlag, zq_utf8string& err);
  // Deletes every instance of the job under the scheduler's program object.
  int removeJob(jobType type, uint32_t id) override;
  // Appends one record per job; never clears `jobs`.
#ifdef TESSARAN_LINE32
  int getJobList(std::vector<itJob>& jobs, zq_utf8string& err, NXSession* session) override;
#else
  int getJobList(std::vector<itJob>& jobs, zq_utf8string& err) override;
#endif
  // Stores the three settings and makes sure the job folder and program
  // object exist. Empty workingDir: the server's binary directory; the user
  // and password apply only when userName is not empty.
  void setScheduleEnv(zq_utf8string& workingDir, zq_utf8string& userName, zq_utf8string& password);
  // Local time as "M/D/YYYY H:M:S" without leading zeros; always 0.
  int getServerTime(zq_utf8string& out);

 private:
  zq_utf8string getURLExec(jobType type, launchType launch, const zq_utf8string& given);
  bool nxGetLQProgram(ISInfoObject** program, zq_utf8string& err);
  bool nxAddLQFolder(ISInfoObject** folder, zq_utf8string& err);
  bool nxAddLQProgram(ISInfoObject** program, ISInfoObject* folder, zq_utf8string& err);
  bool nxAddJob(const CDateEx& begin, const CDateEx& end, NxScheduleType scheduleType,
                std::vector<uint32_t>& scheduleValues, bool rightNow, std::vector<uint32_t>& idList1,
                std::vector<uint32_t>& idList2, int32_t serverGroupChoice, int32_t serverGroupId,
                const zq_utf8string& taskName, std::vector<uint32_t>& multipassIds, int32_t onBehalfOf, jobType type,
                int32_t& ruleOrJobId, launchType launch, const zq_utf8string& programArgument,
                const std::vector<zq_utf8string>& parameters, zq_utf8string& err, bool multipassFlag);
  bool nxRemoveJob(jobType type, uint32_t id, zq_utf8string& err);
#ifdef TESSARAN_LINE32
  bool getJobList(ISInfoObject* program, std::vector<itJob>& jobs, zq_utf8string& err, NXSession* session);
#else
  bool getJobList(ISInfoObject* program, std::vector<itJob>& jobs, zq_utf8string& err);
#endif
  // The steps of nxGetLQProgram run under the process-wide find-or-create lock.
  bool findOrCreateProgram(ISInfoStore* store, ISInfoObject** program, zq_utf8string& err);
  bool addProgramUnder(ISInfoObject* folder, ISInfoObject** program, zq_utf8string& err);

  zq_utf8string workingDir;
  zq_utf8string userName;
  zq_utf8string password;
};

#endif  // TESSARAN_SCHEDULER_H
