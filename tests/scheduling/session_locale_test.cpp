// The 32-bit line's session members (the product and preferred viewing
// locales, the job rights) and its job list filtered by owner.
#include <gtest/gtest.h>

#ifdef TESSARAN_LINE32

#include <string>
#include <vector>

#include "tests/scheduling/scheduling_test_support.h"

namespace {

using scheduling_testing::AddJob;
using scheduling_testing::JobSpec;
using scheduling_testing::SchedulerWorld;
using Job = itSchedulerBase::itJob;

constexpr NxLocale kFrench = 1036;  // fr_FR
constexpr NxLocale kGerman = 1031;  // de_DE

// Exposes the protected reader the two getters share.
class LocaleSession : public NXSession {
 public:
  using NXSession::NXSession;
  using NXSession::_getLocaleByMode;
};

// Adds user dora with a product locale that differs from her viewing locale, plus a login token. A
// getter that returned the other locale would then show up.
struct LocaleWorld : SchedulerWorld {
  LocaleWorld() {
    sdk::testing::UserSpec dora;
    dora.name = "dora";
    dora.password = "dora-pw";
    dora.productLocale = kFrench;
    dora.viewingLocale = kGerman;
    const auto ids = repo.builder.user(dora);
    repo.builder.registerToken("token-dora", ids.user);
  }
};

TEST(SessionLocales, ProductAndViewingLocalesNeverTakeEachOthersPlace) {
  LocaleWorld world;
  {
    NXSession session("token-dora", false);
    EXPECT_STREQ(session.GetLocale(), "de_DE");
    EXPECT_STREQ(session.getProductLocale(), "fr_FR");
    EXPECT_STREQ(session.GetLocale(), "de_DE");
  }
  {
    NXSession session("token-dora", false);
    EXPECT_STREQ(session.getProductLocale(), "fr_FR");
    EXPECT_STREQ(session.GetLocale(), "de_DE");
    EXPECT_STREQ(session.getPreferredViewingLocale(), "de_DE");
  }
}

// An invalid token gives en_US from both getters. An unknown mode gives en_US and logs nothing. A
// failed product-locale read gives en_US with one error record, and a second call returns the same
// answer.
TEST(SessionLocales, FailuresGiveEnUsOnce) {
  LocaleWorld world;
  {
    NXSession invalid("no-such-token", false);
    EXPECT_STREQ(invalid.getProductLocale(), "en_US");
    EXPECT_STREQ(invalid.getPreferredViewingLocale(), "en_US");
  }
  LocaleSession session("token-dora", false);
  lqtools::test::LogCapture log;
  // The cast reaches a mode value that the enum may not name.
  EXPECT_EQ(session._getLocaleByMode(static_cast<NXSession::LocaleMode>(5)), "en_US");
  EXPECT_TRUE(log.records().empty()) << "an unknown mode is no failure";

  session_testing::FailOn(world.repository(), "ISUserInfo::get_ProductLocale", "", 0, 1);
  session_testing::ForgetThreadError();
  EXPECT_STREQ(session.getProductLocale(), "en_US");
  EXPECT_TRUE(session_testing::HasRecord(
      log, "E:get locale from enterprise session failed in getLocale(). Info SDK Error:Injected failure."));
  EXPECT_STREQ(session.getProductLocale(), "en_US") << "the first answer stays";
}

// Mode 1 and mode 2 are decided by different grants. Alice holds only the one that mode 1 asks
// about. Carol is denied that one but granted the one that mode 2 asks about. Mode 3 issues no
// rights query and answers false.
TEST(JobRights, AskTheModesRightOnTheProgramObject) {
  LocaleWorld world;
  sdk::testing::RepositoryBuilder& b = world.repo.builder;
  const int32_t object = b.folder("Programs");
  b.grant(world.repo.alice.user, object, 65, 1);
  b.grant(world.repo.carol.user, object, 0x20000041, 1);
  b.grant(world.repo.carol.user, object, 65, 0);
  NXSession alice("token-alice", false);
  NXSession carol("token-carol", false);
  int32_t id = object;
  EXPECT_TRUE(alice.IsAuthToViewJobs(id, 1));
  EXPECT_FALSE(alice.IsAuthToViewJobs(id, 2)) << "nothing decides it: the preset answer stays";
  EXPECT_FALSE(carol.IsAuthToViewJobs(id, 1));
  EXPECT_TRUE(carol.IsAuthToViewJobs(id, 2));
  // id is passed by reference, and the calls must not rewrite it.
  EXPECT_EQ(id, object);
  // Counts rights queries before the mode-3 call, so any query that call made would show.
  const int64_t asked = world.repository()->activity().calls("ISRightsAdmin::QueryRight");
  EXPECT_FALSE(alice.IsAuthToViewJobs(id, 3));
  EXPECT_EQ(world.repository()->activity().calls("ISRightsAdmin::QueryRight"), asked) << "mode 3 asks nothing";
}

// Five jobs of the supervisor; two of them made alice's, one "Alice"'s.
struct OwnedJobs : SchedulerWorld {
  // Five default jobs are added by the supervisor's client. Their owner id and name are then
  // overwritten: jobs 1 and 3 become alice's, and job 4 becomes carol's under the name "Alice",
  // which differs from alice only in letter case.
  OwnedJobs() {
    for (JobSpec& spec : specs) {
      zq_utf8string err;
      EXPECT_EQ(AddJob(client, spec, err), 0) << err;
    }
    own(specs[1].ruleOrJobId, repo.alice.user, "alice");
    own(specs[3].ruleOrJobId, repo.alice.user, "alice");
    own(specs[4].ruleOrJobId, repo.carol.user, "Alice");
  }
  void own(int32_t id, int32_t userId, const std::string& name) {
    repository()->update(id, [&](sdk::ObjectRecord& r) {
      r.properties.set("SI_OWNERID", sdk::Value(userId));
      r.properties.set("SI_OWNER", sdk::Value(name));
    });
  }
  std::vector<JobSpec> specs = std::vector<JobSpec>(5);
};

// Without either grant, alice sees nothing even though the owner query runs. With the owner-form
// grant she sees only jobs 1 and 3, since "Alice" fails the exact-case match. With the view grant
// as well she sees all five.
TEST(OwnedJobList, EachVisibilitySeesItsJobs) {
  OwnedJobs world;
  const int32_t program = world.programId();
  NXSession alice("token-alice", false);
  std::vector<Job> jobs;
  zq_utf8string err;

  // Neither right: nothing, though the repository was read as for anyone.
  world.repository()->activity().clear();
  ASSERT_EQ(world.client.getJobList(jobs, err, &alice), 0) << err;
  EXPECT_TRUE(jobs.empty());
  bool listed = false;
  for (const std::string& q : world.queryTexts()) {
    listed = listed || q.find("SI_NEW_JOB_ID, SI_NAME,SI_OWNER from ci_infoobjects where SI_INSTANCE = 1") !=
                           std::string::npos;
  }
  EXPECT_TRUE(listed);

  // The owner form: only the jobs whose owner is exactly the user's name.
  world.repo.builder.grant(world.repo.alice.user, program, 0x20000041, 1);
  ASSERT_EQ(world.client.getJobList(jobs, err, &alice), 0) << err;
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].jobId, world.specs[1].ruleOrJobId);
  EXPECT_EQ(jobs[1].jobId, world.specs[3].ruleOrJobId);

  // The view right: everything.
  world.repo.builder.grant(world.repo.alice.user, program, 65, 1);
  // Cleared so that the count below covers this call alone.
  jobs.clear();
  ASSERT_EQ(world.client.getJobList(jobs, err, &alice), 0) << err;
  EXPECT_EQ(jobs.size(), 5u);
}

// Job 0 loses its type and an owner read is made to fail. Listing skips job 0, keeps job 1, and
// stops at job 2 with -1 and the injected error text. Jobs collected before the failure stay in
// the output.
TEST(OwnedJobList, AnUnreadableOwnerEndsTheListAfterSkippingJobsWithoutAType) {
  OwnedJobs world;
  world.repo.builder.grant(world.repo.alice.user, world.programId(), 0x20000041, 1);
  world.repository()->update(world.specs[0].ruleOrJobId, [](sdk::ObjectRecord& r) {
    r.properties.childBag("SI_PROCESSINFO").remove("SI_JOB_TYPE");
  });
  session_testing::FailOn(world.repository(), "ISInfoObject::GetPropertyValue", "SI_OWNER", 1);
  NXSession alice("token-alice", false);
  std::vector<Job> jobs;
  zq_utf8string err;
  lqtools::test::LogCapture log;
  session_testing::ForgetThreadError();
  EXPECT_EQ(world.client.getJobList(jobs, err, &alice), -1);
  EXPECT_EQ(err, "Injected failure.");
  // Job 1 has no type and its owner is never read; job 2's owner is read
  // (alice's), job 3's read fails.
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].jobId, world.specs[1].ruleOrJobId);
  EXPECT_TRUE(session_testing::HasRecord(log, session_testing::InjectedRecord("get job owner failed")));
}

}  // namespace

#endif  // TESSARAN_LINE32
