// The job list over 1,000, 10,000 and 100,000 jobs. It must stay linear in
// the number of jobs (the complexity fit is printed as BigO; items/s should
// stay flat) and run at most four repository queries whatever the count
// (the "list_queries" counter: the queries of one call, without the program
// object's lookup).
//
// Each size has a repository of its own: one job per head instance, every
// tenth job also with a running recurring instance whose schedule the list
// substitutes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sdk/sdk.h"
#include "tessaran/nxsession.h"
#include "tessaran/scheduler.h"

namespace {

constexpr char kCmsName[] = "bench-cms";
constexpr char16_t kSupervisorRest[] = u"bench-supervisor";
constexpr char kProgramCuid[] = "AVLbed4M.mFIl5aegl9WTQw";
constexpr int32_t kFirstJobId = 1000000;

std::map<int, sdk::RepositoryPtr> g_repositories;  // by number of jobs
int g_installed = 0;

sdk::PropertyBag Schedule(int32_t days, bool running) {
  sdk::PropertyBag schedule;
  schedule.set("SI_SCHEDULE_TYPE", sdk::Value(std::int32_t{2}));
  schedule.set("SI_SCHEDULE_INTERVAL_NDAYS", sdk::Value(days));
  schedule.set("SI_STARTTIME", sdk::Value(sdk::Date{46000.0}));
  schedule.set("SI_ENDTIME", sdk::Value(sdk::Date{47000.0}));
  schedule.set("SI_SERVER_GROUP_CHOICE", sdk::Value(std::int32_t{0}));
  if (running) schedule.set("SI_PROGRESS", sdk::Value(std::int32_t{1}));
  return schedule;
}

void AddInstance(sdk::testing::RepositoryBuilder& builder, int32_t program, int32_t id, int32_t jobId,
                 const sdk::PropertyBag& schedule) {
  sdk::testing::ObjectSpec spec;
  spec.progId = "LumoraEnterprise.Program";
  spec.title = "Job " + std::to_string(jobId);
  spec.parentId = program;
  spec.id = id;
  spec.properties.set("SI_INSTANCE", sdk::Value(std::int32_t{1}));
  spec.properties.set("SI_NEW_JOB_ID", sdk::Value(jobId));
  spec.properties.set("SI_RECURRING", sdk::Value(true));
  sdk::Value scheduleBag = sdk::Value::NewBag();
  *scheduleBag.bag() = schedule;
  spec.properties.set("SI_SCHEDULEINFO", scheduleBag, sdk::kFlagBag);
  sdk::Value processing = sdk::Value::NewBag();
  processing.bag()->set("SI_JOB_TYPE", sdk::Value(std::int32_t{6}));
  processing.bag()->set("SI_JOB_LAUNCHTYPE", sdk::Value(std::int32_t{0}));
  processing.bag()->set("SI_JXP_TASK_NAME", sdk::Value("task " + std::to_string(jobId)));
  spec.properties.set("SI_PROCESSINFO", processing, sdk::kFlagBag);
  builder.add(std::move(spec));
}

// Makes the repository of that size the supervisor's, with its program.
void Install(int jobs) {
  if (g_installed == jobs) return;
  sdk::RepositoryPtr& repo = g_repositories[jobs];
  const bool fresh = repo == nullptr;
  if (fresh) {
    sdk::testing::RepositoryBuilder builder;
    builder.registerToken(std::string(kCmsName) + "@bench-supervisor", sdk::ids::kAdministratorUser);
    repo = builder.repository();
  }
  sdk::InstallRepository(repo);
  NXSession::CreateSupervisorSession(QUASTEL_NS::SWCharString(kSupervisorRest));
  g_installed = jobs;
  if (!fresh) return;
  itSchedulerClnt scheduler(reinterpret_cast<const unsigned char*>(kCmsName));
  zq_utf8string dir("/opt/jobs"), user, password;
  scheduler.setScheduleEnv(dir, user, password);
  const int32_t program = repo->findByCuid(kProgramCuid)->id;
  sdk::testing::RepositoryBuilder builder(repo);
  int32_t extra = kFirstJobId + jobs;
  for (int i = 0; i < jobs; ++i) {
    const int32_t jobId = kFirstJobId + i;
    AddInstance(builder, program, jobId, jobId, Schedule(1, false));
    if (i % 10 == 0) AddInstance(builder, program, extra++, jobId, Schedule(7, true));
  }
}

void BM_JobList(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  Install(jobs);
  itSchedulerClnt scheduler(reinterpret_cast<const unsigned char*>(kCmsName));
  sdk::RepositoryPtr repo = g_repositories[jobs];
  std::size_t queries = 0;
  for (auto _ : state) {
    std::vector<itSchedulerBase::itJob> list;
    zq_utf8string err;
    state.PauseTiming();
    repo->activity().clear();
    state.ResumeTiming();
#ifdef TESSARAN_LINE32
    const int result = scheduler.getJobList(list, err, NXSession::GetSupervisorSession());
#else
    const int result = scheduler.getJobList(list, err);
#endif
    if (result != 0 || list.size() != static_cast<std::size_t>(jobs)) {
      state.SkipWithError("the job list failed");
      break;
    }
    queries = repo->activity().queryTexts().size();
    benchmark::DoNotOptimize(list.data());
  }
  // The first query finds the program object; the rest are the list's own.
  state.counters["list_queries"] = static_cast<double>(queries) - 1;
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_JobList)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  NXSession::SetCMSName(QUASTEL_NS::SWCharString(u"bench-cms"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  NXSession::EndSessionCachingThread();
  sdk::InstallRepository(nullptr);
  return 0;
}
