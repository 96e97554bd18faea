// Shared set-up of the scheduling tests: the session tests' repository and
// process (supervisor, recorded sleeps), a job described field by field, and
// readers of what the repository holds for the scheduler.
#ifndef TESTS_SCHEDULING_SCHEDULING_TEST_SUPPORT_H
#define TESTS_SCHEDULING_SCHEDULING_TEST_SUPPORT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/sdk.h"
#include "tessaran/scheduler.h"
#include "tests/session/session_test_support.h"

namespace scheduling_testing {

constexpr char kProgramCuid[] = "AVLbed4M.mFIl5aegl9WTQw";
constexpr char kFolderCuid[] = "AZLZ7jajGphFnR5mM7wP5mk";

// A repository with the session tests' users, a supervisor, a platform key
// (passwords are stored encrypted) and recorded sleeps.
struct SchedulerWorld {
  SchedulerWorld();
  session_testing::TestRepository repo;
  session_testing::ProcessScope process{false};
  itSchedulerClnt client{reinterpret_cast<const unsigned char*>("TESTCMS")};

  const sdk::RepositoryPtr& repository() const { return repo.repo; }
  // The id of the stored object with that CUID; 0 when there is none.
  int32_t idOf(const std::string& cuid) const;
  int32_t programId() const { return idOf(kProgramCuid); }
  // Every stored object whose parent is the program object.
  std::vector<int32_t> instances() const;
  std::vector<std::string> queryTexts() const { return repository()->activity().queryTexts(); }
};

// The arguments of addJob's CDateEx form, with usable defaults.
struct JobSpec {
  time_t begin = 1700000000;
  time_t end = 1800000000;
  NxScheduleType kind = 2;
  std::vector<uint32_t> values{1};
  bool rightNow = false;
  std::vector<uint32_t> idList1;
  std::vector<uint32_t> idList2;
  int32_t serverGroupChoice = 0;
  int32_t serverGroupId = 0;
  std::string taskName = "nightly";
  std::vector<uint32_t> multipassIds;
  int32_t onBehalfOf = 0;
  itSchedulerBase::jobType type = itSchedulerBase::JOB_REFRESH_MODEL;
  int32_t ruleOrJobId = 0;
  itSchedulerBase::launchType launch = itSchedulerBase::LAUNCH_TYPE_0;
  std::string argument;
  std::vector<zq_utf8string> parameters;
  bool multipass = false;
};

// addJob (CDateEx form); spec.ruleOrJobId receives what the call writes back.
int AddJob(itSchedulerClnt& client, JobSpec& spec, zq_utf8string& err);

// A value of a stored object by its property path; empty when missing.
std::optional<sdk::Value> ValueAt(const sdk::RepositoryPtr& repo, int32_t id, const std::vector<std::string>& path);
std::optional<double> NumberAt(const sdk::RepositoryPtr& repo, int32_t id, const std::vector<std::string>& path);
std::string TextAt(const sdk::RepositoryPtr& repo, int32_t id, const std::vector<std::string>& path);

// The calendar run days of a stored object, as (day of week, week) pairs.
std::vector<std::pair<int32_t, int32_t>> RunDaysOf(const sdk::RepositoryPtr& repo, int32_t id);

// True when any captured record's caption or text holds `secret`.
bool LogMentions(const lqtools::test::LogCapture& capture, const std::string& secret);

}  // namespace scheduling_testing

#endif  // TESTS_SCHEDULING_SCHEDULING_TEST_SUPPORT_H
