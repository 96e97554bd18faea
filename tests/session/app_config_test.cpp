// Application-level configuration: the application objects, the
// configuration object's plain and encrypted properties, and commits.
#include <gtest/gtest.h>

#include "session_test_support.h"

namespace {

using session_testing::HasRecord;
using session_testing::ProcessScope;
using session_testing::Records;
using session_testing::TestRepository;

// Exposes the protected application-object lookup to the tests.
struct ConfigProbe : NXSession {
  using NXSession::_getApplicationLevelObject;
};

// The result of get_ID is not checked; the id stays 0 if the call writes nothing.
LONG IdOf(ISInfoObject* object) {
  LONG id = 0;
  object->get_ID(&id);
  return id;
}

bool Get(const char* name, zq_utf8string& value, zq_utf8string& err) {
  CComBSTR property(name);
  return NXSession::GetApplicationLevelProperty(property, value, err);
}

// Expects the read to succeed and returns the value alone.
zq_utf8string Get(const char* name) {
  zq_utf8string value, err;
  EXPECT_TRUE(Get(name, value, err)) << name << ": " << err;
  return value;
}

bool Set(const char* name, const char* value) {
  CComBSTR property(name);
  zq_utf8string text(value), err;
  return NXSession::SetApplicationLevelProperty(property, text, err);
}

bool Commit() {
  zq_utf8string err;
  return NXSession::CommitApplicationPropertyChanges(err);
}

// Kinds are matched by exact letter case: "Korvel" and "Quenmar" fill their own slots, while the
// other spellings here ("korvel", "TAMSOR") fill the Tamsor slot. A later object of a kind
// replaces the earlier one, so {Korvel, Quenmar, Korvel} hands out index 2 as Korvel and has no
// Tamsor object.
TEST(ApplicationObjectsTest, KindsGoToTheirSlotsAndLetterCaseCounts) {
  struct Case {
    const char* name;
    std::vector<const char*> kinds;  // in id order
    // Index into `kinds` of the object each type hands out; -1: none.
    int korvel, quenmar, tamsor;
  };
  const Case cases[] = {
      {"one of each", {"Korvel", "Quenmar", "Tamsor"}, 0, 1, 2},
      {"a korvel in lower case is the Tamsor object", {"Korvel", "korvel", "Quenmar"}, 0, 2, 1},
      {"a later object of a kind replaces the earlier", {"Korvel", "Quenmar", "Korvel"}, 2, 1, -1},
      {"TAMSOR", {"Korvel", "TAMSOR"}, 0, -1, 1},
  };
  for (const Case& c : cases) {
    // No default application objects, so each case's own list is the only one present.
    TestRepository world(TestRepository::DefaultSettings(), /*applicationObjects=*/false);
    std::vector<int32_t> ids;
    for (const char* kind : c.kinds) ids.push_back(world.builder.applicationObject(kind, kind));
    // The process scope starts only after the objects exist.
    ProcessScope process(false);
    const std::pair<ApplicationObjectType, int> expected[] = {
        {ApplicationObjectKorvel, c.korvel}, {ApplicationObjectQuenmar, c.quenmar}, {ApplicationObjectTamsor, c.tamsor}};
    for (const auto& [type, index] : expected) {
      CComPtr<ISInfoObject> object;
      zq_utf8string err;
      const bool found = ConfigProbe::_getApplicationLevelObject(&object, type, err);
      EXPECT_EQ(found, index >= 0) << c.name << " type " << type;
      if (found && index >= 0) {
        EXPECT_EQ(IdOf(object), ids[static_cast<std::size_t>(index)]) << c.name;
      }
      if (!found) {
        EXPECT_EQ(object.p, nullptr);
      }
    }
    CComPtr<ISInfoObject> none;
    zq_utf8string err;
    // In every case, the type cast from 2 yields no object.
    EXPECT_FALSE(ConfigProbe::_getApplicationLevelObject(&none, static_cast<ApplicationObjectType>(2), err));
  }
}

// Without a Korvel object, the Quenmar lookup fails even though a Quenmar object exists. err is
// left unchanged and exactly one record is logged.
TEST(ApplicationObjectsTest, WithoutAKorvelObjectNothingIsHandedOut) {
  TestRepository world(TestRepository::DefaultSettings(), false);
  world.builder.applicationObject("Quenmar", "Quenmar");
  ProcessScope process(false);
  lqtools::test::LogCapture capture;
  CComPtr<ISInfoObject> object;
  zq_utf8string err("untouched");
  EXPECT_FALSE(ConfigProbe::_getApplicationLevelObject(&object, ApplicationObjectQuenmar, err));
  EXPECT_EQ(err, "untouched");
  EXPECT_EQ(Records(capture), (std::vector<std::string>{"E:Error: Application Level objects not initialized"}));
}

// An unknown property fails, keeps the caller's value, fills err and logs that text. Sets change a
// cached object, a reset drops what was not committed, and a commit stores the changes.
TEST(ApplicationConfigTest, PropertiesAreReadSetAndCommittedOnTheCachedObject) {
  TestRepository world;
  ProcessScope process(false);
  EXPECT_EQ(Get("SI_SESSION_CACHE_PERIOD"), "600");

  zq_utf8string value("kept"), err;
  {
    lqtools::test::LogCapture capture;
    EXPECT_FALSE(Get("SI_NO_SUCH_SETTING", value, err));
    EXPECT_EQ(value, "kept");
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(Records(capture),
              (std::vector<std::string>{"E:get string property failed in _getStringProperty. InfoSDK Error:" + err.str()}));
  }

  // A get right after a set reads the changed cached object; a reset drops
  // what was not committed, and the next access loads the object again.
  ASSERT_TRUE(Set("SI_REFRESH_DASHBOARDOBJECTS_PERIOD", "120"));
  EXPECT_EQ(Get("SI_REFRESH_DASHBOARDOBJECTS_PERIOD"), "120");
  NXSession::ResetApplicationLevelProperty();
  // The uncommitted 120 is gone after the reset, and the stored object has no such property, so
  // the read fails.
  EXPECT_FALSE(Get("SI_REFRESH_DASHBOARDOBJECTS_PERIOD", value, err));
  ASSERT_TRUE(Set("SI_REFRESH_DASHBOARDOBJECTS_PERIOD", "240"));
  ASSERT_TRUE(Commit());
  NXSession::ResetApplicationLevelProperty();
  EXPECT_EQ(Get("SI_REFRESH_DASHBOARDOBJECTS_PERIOD"), "240");
  // A commit after a reset stores nothing of the earlier sets.
  ASSERT_TRUE(Set("SI_REFRESH_DASHBOARDOBJECTS_PERIOD", "360"));
  NXSession::ResetApplicationLevelProperty();
  // The commit follows a reset, so 360 is never stored and 240 remains.
  ASSERT_TRUE(Commit());
  NXSession::ResetApplicationLevelProperty();
  EXPECT_EQ(Get("SI_REFRESH_DASHBOARDOBJECTS_PERIOD"), "240");
}

// The password is stored encrypted, so a plain read shows an "enc1:" prefix and no clear text. The
// encrypted getter returns it in clear, and no log record contains it. A value that was never
// encrypted fails to decrypt, keeps the output and logs an error.
TEST(ApplicationConfigTest, TheScheduleParametersWithTheEncryptedPassword) {
  session_testing::UseTestKey();
  TestRepository world;
  ProcessScope process(false);
  lqtools::test::LogCapture capture;
  zq_utf8string dir("/srv/jobs"), user("svc-user"), password("s3cret-Pw");
  ASSERT_TRUE(NXSession::SetWQScheduleParameter(dir, user, password));
  NXSession::ResetApplicationLevelProperty();
  EXPECT_EQ(Get("SI_SCHEDULE_WORKING_DIR"), "/srv/jobs");
  EXPECT_EQ(Get("SI_SCHEDULE_USER_NAME"), "svc-user");
  // Stored encrypted by the platform: a plain read sees cipher text.
  const zq_utf8string stored = Get("SI_SCHEDULE_USER_PASSWORD");
  // rfind with position 0 tests the prefix only.
  EXPECT_EQ(stored.str().rfind("enc1:", 0), 0u);
  EXPECT_EQ(stored.find("s3cret"), zq_utf8string::npos);
  CComBSTR name("SI_SCHEDULE_USER_PASSWORD");
  zq_utf8string clear, err;
  ASSERT_TRUE(NXSession::GetApplicationLevelEncryptProperty(name, clear, err)) << err;
  EXPECT_EQ(clear, "s3cret-Pw");
  for (const lqtools::LogRecord& r : capture.records()) {
    EXPECT_EQ(r.caption.find("s3cret"), std::string::npos);
    EXPECT_EQ(r.text.find("s3cret"), std::string::npos);
  }

  // A value that is not encrypted does not decrypt.
  CComBSTR plain("SI_SCHEDULE_WORKING_DIR");
  zq_utf8string out("kept");
  EXPECT_FALSE(NXSession::GetApplicationLevelEncryptProperty(plain, out, err));
  EXPECT_EQ(out, "kept");
  EXPECT_TRUE(HasRecord(capture, "E:decrypting password failed in _getScramblerDecryptedValue. InfoSDK Error:"));
}

// Once the user-name step fails, the working directory set just before it exists only on the
// cached object, and nothing is committed.
TEST(ApplicationConfigTest, AScheduleParameterStepThatFailsLeavesTheEarlierOnesUncommitted) {
  session_testing::UseTestKey();
  TestRepository world;
  ProcessScope process(false);
  sdk::FaultRule second;
  second.operation = "ISInfoObject::SetPropertyValue";
  second.textContains = "SI_SCHEDULE_USER_NAME";
  // The fault matches only SetPropertyValue calls whose text contains SI_SCHEDULE_USER_NAME, so
  // the working-directory step succeeds first.
  world.repo->faults().add(second);
  zq_utf8string dir("/new"), user("u"), password("p");
  lqtools::test::LogCapture capture;
  EXPECT_FALSE(NXSession::SetWQScheduleParameter(dir, user, password));
  EXPECT_TRUE(HasRecord(
      capture, "E:put application level property failed in SetApplicationLevelProperty. InfoSDK Error:Injected failure."));
  EXPECT_EQ(Get("SI_SCHEDULE_WORKING_DIR"), "/new");  // set on the cached object
  NXSession::ResetApplicationLevelProperty();
  zq_utf8string value, err;
  EXPECT_FALSE(Get("SI_SCHEDULE_WORKING_DIR", value, err)) << "never committed";
}

// With no configuration object, the get, the set and the commit each run the Korvel query again
// and log once. All three fail, and err is left untouched.
TEST(ApplicationConfigTest, WithoutAConfigurationObjectEveryCallFailsAndQueriesAgain) {
  TestRepository world(TestRepository::DefaultSettings(), false);
  ProcessScope process(false);
  auto configQueries = [&] {
    int n = 0;
    for (const std::string& q : world.repo->activity().queryTexts()) {
      // Counts only exact matches; each true comparison adds 1.
      n += q == "select static from ci_appobjects where si_kind='Korvel'";
    }
    return n;
  };
  lqtools::test::LogCapture capture;
  zq_utf8string value, err("untouched");
  EXPECT_FALSE(Get("SI_SESSION_CACHE_PERIOD", value, err));
  EXPECT_FALSE(Set("SI_SCHEDULE_WORKING_DIR", "/x"));
  EXPECT_FALSE(NXSession::CommitApplicationPropertyChanges(err));
  EXPECT_EQ(err, "untouched");
  EXPECT_EQ(configQueries(), 3);
  EXPECT_EQ(Records(capture), (std::vector<std::string>(3, "E:Error: Can not find Korvel Object")));
}

TEST(ApplicationConfigTest, WithoutASupervisorTheConfigurationIsOutOfReach) {
  // The record ends with this thread's error information, which starts empty.
  SetErrorInfo(0, nullptr);
  // No ProcessScope is made here, so there is no supervisor session.
  TestRepository world;
  ASSERT_EQ(NXSession::GetSupervisorSession(), nullptr);
  lqtools::test::LogCapture capture;
  zq_utf8string value, err;
  EXPECT_FALSE(Get("SI_SESSION_CACHE_PERIOD", value, err));
  EXPECT_EQ(Records(capture), (std::vector<std::string>{"E:get info store failed in _getLQObjectForConfig due to "
                                                        "session null pointer. InfoSDK Error:"}));
}

}  // namespace
