/*
 * Schedules a recurring analytic-refresh job through the scheduler client, has the embedded
 * platform's job server run it once and make its next instance, then lists the jobs, removes the
 * one it added and lists them again. The client is built on the CMS name, and its schedule
 * environment is set before addJob. The instance id that addJob fills in is the value that the
 * platform's run and recur and the later removal all take.
 */
#include "scheduling_scene.h"

#include <cstdio>
#include <vector>

#include "lqtools/clock.h"
#include "scene_outcome.h"
#include "tessaran/nxsession.h"
#include "tessaran/scheduler.h"

namespace demo {

namespace {

// The list is returned even when the call fails; the failure is only counted and printed. On the
// 32-bit line the call also takes the supervisor session, which main creates before this scene.
std::vector<itSchedulerBase::itJob> ListJobs(itSchedulerClnt& scheduler) {
  std::vector<itSchedulerBase::itJob> jobs;
  zq_utf8string err;
#ifdef TESSARAN_LINE32
  const int result = scheduler.getJobList(jobs, err, NXSession::GetSupervisorSession());
#else
  const int result = scheduler.getJobList(jobs, err);
#endif
  if (result != 0) demo::Failed("job list: FAILED (%s)\n", err.c_str());
  return jobs;
}

void PrintJobs(const std::vector<itSchedulerBase::itJob>& jobs) {
  std::printf("jobs scheduled: %zu\n", jobs.size());
  // Only the first parameter is shown; a job with no parameters prints an empty one.
  for (const auto& job : jobs) {
    std::printf("  job %d \"%s\": type %d, schedule kind %d every", job.jobId, job.taskName.c_str(),
                static_cast<int>(job.jobType), static_cast<int>(job.scheduleType));
    for (uint32_t value : job.scheduleValues) std::printf(" %u", value);
    std::printf(" day(s), parameters \"%s\"\n", job.parameters.empty() ? "" : job.parameters[0].c_str());
  }
}

}  // namespace

void ScheduleListAndRemove(const sdk::RepositoryPtr& repository, const std::string& user) {
  std::printf("\nscheduling a nightly analytic refresh for %s:\n", user.c_str());
  itSchedulerClnt scheduler(reinterpret_cast<const unsigned char*>("demo-cms"));
  // The platform runs the job program from this directory under its own
  // account (no run-as user is given).
  zq_utf8string dir("/opt/tessaran/jobs"), runAs, runAsPassword;
  scheduler.setScheduleEnv(dir, runAs, runAsPassword);

  // A user name the repository does not know gives 0 as the on-behalf-of id.
  const int32_t onBehalfOf = repository->findUserByName(user).value_or(0);
  const time_t now = static_cast<time_t>(lqtools::now());
  std::vector<uint32_t> everyDay{1}, ids1, ids2, multipass;
  std::vector<zq_utf8string> parameters{zq_utf8string("Margins")};
  int32_t instanceId = 0;
  zq_utf8string err;
  // The job starts an hour from now (3600 s) and ends 30 days later (30 × 86400 s). everyDay holds
  // the single value 1, which PrintJobs shows as "every 1 day(s)".
  if (scheduler.addJob(CDateEx(now + 3600), CDateEx(now + 30 * 86400), 2, everyDay, false, ids1, ids2, 0, 0,
                       zq_utf8string(user + ": nightly Margins refresh"), multipass, onBehalfOf,
                       itSchedulerBase::JOB_REFRESH_ANALYTIC, instanceId, itSchedulerBase::LAUNCH_TYPE_0,
                       zq_utf8string(), parameters, false, err) != 0) {
    demo::Failed("scheduling: FAILED (%s)\n", err.c_str());
    return;
  }
  std::printf("scheduled instance %d\n", instanceId);

  // The platform's scheduler: the first run, then the next instance of the
  // recurring schedule.
  sdk::JobServer platform(repository);
  // run reports how the platform would start the job's program: its file, working directory and
  // arguments, and whether a logon token goes along.
  const sdk::ProgramRun run = platform.run(instanceId);
  std::printf("the platform starts %s in %s with \"%s\"%s\n", run.file.c_str(), run.workingDirectory.c_str(),
              run.arguments.c_str(), run.tokenAsArgument ? " and a logon token" : "");
  const int32_t next = platform.recur(instanceId);
  std::printf("next instance of the job: %d\n", next);

  PrintJobs(ListJobs(scheduler));
  // The removal is by job type and by the instance id from addJob; a result of 0 counts as
  // removed.
  const int removed = scheduler.removeJob(itSchedulerBase::JOB_REFRESH_ANALYTIC, static_cast<uint32_t>(instanceId));
  std::printf("job %d removed: %s\n", instanceId, removed == 0 ? "yes" : "no");
  PrintJobs(ListJobs(scheduler));
}

}  // namespace demo
