// sdk::JobServer: the platform's scheduler over the simulated repository.
//
// ISInfoStore::Schedule makes a job's first instance (see
// Repository::schedule; RepositorySettings::scheduledInstanceDelay holds it
// back for a number of queries). The job server then does what the
// platform's scheduler does with instances:
//   recur(id)  adds the job's next instance as a recurring schedule would:
//              same SI_NEW_JOB_ID, SI_RECURRING true, SI_STARTTIME moved to
//              the next run of its kind (NextRun); 0 when the kind does not
//              recur.
//   run(id)    runs an instance: records what its program would be started
//              with (ProgramRun) and marks the instance SI_PROGRESS 1. The
//              run-as password is never part of the record: only whether one
//              is stored.
//   runs()     every run recorded so far, in order.
// Nothing is started for real. Events fire through ISEventTrigger or
// Repository::fireEvent and are read back by query.
#ifndef SDK_JOBS_JOB_SERVER_H
#define SDK_JOBS_JOB_SERVER_H

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/repository/repository.h"

namespace sdk {

// What the platform would start a program instance with.
struct ProgramRun {
  std::int32_t instanceId = 0;
  std::int32_t jobId = 0;
  std::string file;  // the program's first file
  std::string workingDirectory;
  std::vector<std::string> environment;  // "NAME=value" texts
  std::string userName;                  // the run-as account; empty: the server's
  bool hasCredential = false;            // a run-as password is stored
  std::string arguments;                 // the program's argument text
  bool tokenAsArgument = false;          // a logon token follows the arguments
  std::int32_t jobType = -1;             // SI_JOB_TYPE; -1 when none
};

class JobServer {
 public:
  explicit JobServer(RepositoryPtr repository) : repo_(std::move(repository)) {}

  // The run after `after` of the schedule in a SI_SCHEDULEINFO bag:
  // kind 1 every hours:minutes, 2 every n days, 3 the next listed weekday
  // (1 Sunday .. 7 Saturday), 4 every n months, 5 day n of the next month,
  // 7 the last day of the next month, 9 every n minutes; 6 and 8 a month
  // later. Empty for kind 0 (once) and for an interval of 0.
  static std::optional<Date> NextRun(const PropertyBag& schedule, Date after);

  // Throws RepositoryError (NotFound) for an unknown instance.
  std::int32_t recur(std::int32_t instanceId);
  ProgramRun run(std::int32_t instanceId);
  std::vector<ProgramRun> runs() const;

 private:
  RepositoryPtr repo_;
  mutable std::mutex mutex_;
  std::vector<ProgramRun> runs_;
};

}  // namespace sdk

#endif  // SDK_JOBS_JOB_SERVER_H
