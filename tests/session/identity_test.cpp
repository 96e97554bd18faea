// The user's identity, locale, encoding and offset from GMT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "session_test_support.h"

namespace {

using session_testing::ProcessScope;
using session_testing::Records;
using session_testing::TestRepository;

// Exposes the two conversion tables.
struct IdentityProbe : NXSession {
  using NXSession::NXSession;
  using NXSession::_convertNXLocaleToString;
  using NXSession::_convertNXTimeZone;
};

// A user whose own locale and time zone are given, logged on by token.
std::string AddUser(TestRepository& world, const std::string& name, int32_t lcid, int32_t zone) {
  // The user gets the same lcid as both its locale and its viewing locale, so whichever one the
  // session reads gives the same answer; the password is the name followed by "-pw".
  sdk::testing::UserSpec spec;
  spec.name = name;
  spec.password = name + "-pw";
  spec.locale = lcid;
  spec.viewingLocale = lcid;
  spec.timeZone = zone;
  // The builder returns the new ids, and only the user id is needed, to bind the token to this
  // user.
  const auto ids = world.builder.user(spec);
  world.builder.registerToken("token-" + name, ids.user);
  // Callers pass the returned token to the NXSession constructor, so each name logs on as its own
  // user.
  return "token-" + name;
}

// Sets the machine's zone for the scope (the POSIX TZ form: hours WEST of GMT).
class ScopedLocalZone {
 public:
  // Keeps the current TZ, if there is one, so the destructor can put it back; tzset makes the C
  // library read the new value at once rather than on its next time call.
  explicit ScopedLocalZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
      previous_ = old;
      hadOne_ = true;
    }
    setenv("TZ", tz, 1);
    tzset();
  }
  // Restores the previous TZ, or removes the variable when there was none, then calls tzset again
  // so later tests see the machine's zone and not this one.
  ~ScopedLocalZone() {
    if (hadOne_) {
      setenv("TZ", previous_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string previous_;
  bool hadOne_ = false;
};

TEST(IdentityTest, LocaleTable) {
  struct Case {
    int32_t lcid;
    const char* text;
  };
  // Several lcids share a text (1034 and 3082 both give es_ES), 9225 gives a bare language, and
  // unknown codes such as 0, -1 and 99999 fall back to en_US. With TESSARAN_LINE32 defined, 1029
  // and 1038 get texts of their own; otherwise they fall back too.
  const Case cases[] = {
      {1028, "zh_TW"}, {1030, "da_DA"}, {1033, "en_US"}, {1034, "es_ES"}, {3082, "es_ES"}, {4103, "de_LU"},
      {5127, "de_LU"}, {9225, "en"},    {2057, "en_GB"}, {20490, "es_PR"}, {12297, "en_ZW"}, {0, "en_US"},
      {-1, "en_US"},   {99999, "en_US"},
#ifdef TESSARAN_LINE32
      {1029, "cs_CZ"}, {1038, "hu_HU"},
#else
      {1029, "en_US"}, {1038, "en_US"},
#endif
  };
  TestRepository world;
  ProcessScope process(false);
  // The conversion is a member reached through the probe, so a logged-on session is built first;
  // the table's answers do not depend on alice's own settings.
  IdentityProbe session("token-alice", false);
  for (const Case& c : cases) EXPECT_STREQ(session._convertNXLocaleToString(c.lcid), c.text) << c.lcid;
}

TEST(IdentityTest, NoUserLocaleTakesTheSessionsOne) {
  struct Case {
    int32_t sessionLocale;
    const char* text;
  };
  // Each case builds a fresh repository with its own session locale; 1024 there gives en_US, the
  // same text as no locale at all.
  for (const Case& c : {Case{1024, "en_US"}, Case{1036, "fr_FR"}, Case{1033, "en_US"}}) {
    sdk::RepositorySettings settings = TestRepository::DefaultSettings();
    settings.sessionLocale = c.sessionLocale;
    TestRepository world(settings);
    ProcessScope process(false);
    // The user's lcid of 1024 counts as no locale of its own, so GetLocale falls back to the
    // repository's session locale: 1036 there gives fr_FR.
    NXSession session(AddUser(world, "dora", 1024, 0).c_str(), false);
    EXPECT_STREQ(session.GetLocale(), c.text) << c.sessionLocale;
  }
}

TEST(IdentityTest, TimeZoneTable) {
  struct Case {
    int32_t code;
    double hours;
  };
  // Codes map to hours east of GMT, fractions included (46034 gives 3.5, 46112 gives -3.5); codes
  // outside the table, such as 46002, 46003, 46148 or the negative -46004, give 0.
  const Case cases[] = {
      {46004, 1},  {46024, 2},     {46034, 3.5}, {46036, 3},   {46040, 4.5},  {46046, 5.5}, {46048, 5.45},
      {46056, 6.5}, {46080, 9.5},  {46098, 13},  {46100, -1},  {46112, -3.5}, {46140, -9},  {46142, -11},
      {46146, -13}, {46003, 0},    {46002, 0},   {46148, 0},   {-46004, 0},
  };
  TestRepository world;
  ProcessScope process(false);
  IdentityProbe session("token-alice", false);
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(session._convertNXTimeZone(c.code), c.hours) << c.code;
}

TEST(IdentityTest, NoUserTimeZoneTakesTheSessionsThenTheMachines) {
  struct Case {
    int32_t sessionZone;
    const char* localZone;
    double hours;
  };
  // A non-zero session zone wins over the machine's: 46120 gives -5 even with TZ at UTC0. With a
  // session zone of 0 the machine's zone is used, and IST-5:30, which is 5:30 east of GMT,
  // likewise gives 5.
  const Case cases[] = {
      {46120, "UTC0", -5},
      {0, "NST3:30", -3},  // 3:30 west of GMT, in whole hours towards zero
      {0, "IST-5:30", 5},
      {0, "UTC0", 0},
  };
  for (const Case& c : cases) {
    ScopedLocalZone zone(c.localZone);
    sdk::RepositorySettings settings = TestRepository::DefaultSettings();
    settings.sessionTimeZone = c.sessionZone;
    TestRepository world(settings);
    ProcessScope process(false);
    // The user's zone of 0 counts as no zone of its own, so the session's zone decides first and
    // then the machine's.
    NXSession session(AddUser(world, "dora", 1033, 0).c_str(), false);
    EXPECT_DOUBLE_EQ(session.GetGMTOffset(), c.hours) << c.localZone;
  }
}

TEST(IdentityTest, EncodingFollowsTheLocale) {
  struct Case {
    int32_t lcid;
    const char* locale;
    const char* encoding;
  };
  const Case cases[] = {
      {3076, "zh_HK", "Big5"},         {5124, "zh_MO", "Big5"},    {1028, "zh_TW", "Big5"},
      {4100, "zh_SG", "GB2312"},       {2052, "zh_CN", "GB2312"},  {1041, "ja_JP", "Shift-JISMS"},
      {1042, "ko_KR", "EUC-KR"},       {9225, "en", "ISO-8859-15"}, {1036, "fr_FR", "ISO-8859-15"},
  };
  TestRepository world;
  ProcessScope process(false);
  // One repository serves every case, so each user takes a distinct name from its locale and gets
  // its own token.
  for (const Case& c : cases) {
    NXSession session(AddUser(world, std::string("user-") + c.locale, c.lcid, 46048).c_str(), false);
    EXPECT_STREQ(session.GetLocale(), c.locale);
    EXPECT_STREQ(session.GetEncoding(), c.encoding) << c.locale;
    // Every user has zone 46048, which gives 5.45 whatever the locale, so the encoding is the only
    // answer that varies.
    EXPECT_DOUBLE_EQ(session.GetGMTOffset(), 5.45);
  }
}

TEST(IdentityTest, EachAnswerIsAskedOfTheCmsOnce) {
  TestRepository world;
  ProcessScope process(false);
  NXSession session("token-alice", false);
  // Clears the activity log so the calls the constructor made are not counted; the counts below
  // cover only the getters.
  world.repo->activity().clear();
  zq_utf8string name, err;
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(session.GetUserNameW(name, err));
    EXPECT_EQ(name, "alice");
    EXPECT_STREQ(reinterpret_cast<const char*>(session.GetUserNameW()), "alice");
    EXPECT_STREQ(session.GetLocale(), "en_US");
    EXPECT_DOUBLE_EQ(session.GetGMTOffset(), 0);
  }
  // Two rounds through both GetUserNameW overloads, GetLocale and GetGMTOffset reach the
  // repository once per answer, because later calls read what the first call kept.
  EXPECT_EQ(world.repo->activity().calls("ISUserInfo::get_UserName"), 1);
  EXPECT_EQ(world.repo->activity().calls("ISUserInfo::get_PreferredViewingLocale"), 1);
  EXPECT_EQ(world.repo->activity().calls("ISUserInfo::get_TimeZone"), 1);
  EXPECT_EQ(session.GetUserId(), world.alice.user);
  // The copy is made after the caches are filled, so it can answer without asking again.
  NXSession copy(session);
  EXPECT_STREQ(copy.GetLocale(), "en_US");
  EXPECT_EQ(world.repo->activity().calls("ISUserInfo::get_PreferredViewingLocale"), 1) << "copies keep the caches";
}

TEST(IdentityTest, FailuresGiveTheFallbacksAndKeepThem) {
  TestRepository world;
  ProcessScope process(false);
  const std::string token = AddUser(world, "dora", 1036, 46048);

  NXSession invalid("no-such-token", false);
  {
    lqtools::test::LogCapture capture;
    // GetUserId of an invalid session returns -1 silently. GetLocale, GetGMTOffset and
    // GetUserNameW each return their fallback and log one record, three records in all.
    EXPECT_EQ(invalid.GetUserId(), -1);
    EXPECT_TRUE(capture.records().empty()) << "GetUserId of an invalid session logs nothing";
    EXPECT_STREQ(invalid.GetLocale(), "en_US");
    EXPECT_DOUBLE_EQ(invalid.GetGMTOffset(), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(invalid.GetUserNameW()), "");
    EXPECT_EQ(Records(capture), (std::vector<std::string>(3, "E:Invalid enterprise session.")));
  }

  NXSession locale(token.c_str(), false);
  // Each rule fails its operation once only, so a retry on the second call would succeed and
  // return the user's own fr_FR and 5.45; getting the fallbacks again, with one record each,
  // proves the failure is kept.
  sdk::FaultRule rule;
  rule.operation = "ISUserInfo::get_PreferredViewingLocale";
  rule.times = 1;
  world.repo->faults().add(rule);
  rule.operation = "ISUserInfo::get_TimeZone";
  world.repo->faults().add(rule);
  {
    lqtools::test::LogCapture capture;
    EXPECT_STREQ(locale.GetLocale(), "en_US");
    EXPECT_STREQ(locale.GetLocale(), "en_US") << "not retried";
    EXPECT_DOUBLE_EQ(locale.GetGMTOffset(), 0);
    EXPECT_DOUBLE_EQ(locale.GetGMTOffset(), 0) << "not retried";
    // With TESSARAN_LINE32 defined, the locale failure is an error that carries the SDK text;
    // otherwise it is an information record without it. The time zone failure is an error either
    // way.
    EXPECT_EQ(Records(capture), (std::vector<std::string>{
#ifdef TESSARAN_LINE32
                                    "E:get locale from enterprise session failed in GetLocale. Info SDK "
                                    "Error:Injected failure.",
#else
                                    "I:get locale from enterprise session failed in GetLocale",
#endif
                                    "E:get time zone from enterprise session failed in GetGMTOffSet. Info SDK "
                                    "Error:Injected failure.",
                                }));
  }

  NXSession noInfo(token.c_str(), false);
  rule.operation = "ISEnterpriseSession::get_UserInfo";
  // Unlike the rules above, this one fails every call, so all four getters lose the user
  // information and each logs once.
  rule.times = -1;
  world.repo->faults().add(rule);
  lqtools::test::LogCapture capture;
  EXPECT_STREQ(noInfo.GetLocale(), "en_US");
  EXPECT_DOUBLE_EQ(noInfo.GetGMTOffset(), 0);
  EXPECT_EQ(noInfo.GetUserId(), -1);
  zq_utf8string name, err;
  EXPECT_FALSE(noInfo.GetUserNameW(name, err));
  // The failing overload returns false and hands the SDK's description back in err.
  EXPECT_EQ(err, "Injected failure.");
  // GetLocale and GetGMTOffSet write "Info SDK Error" while _getUserID and _getUserName write
  // "InfoSDK Error", the same two markers that HandleError's two forms give in
  // ErrorConventionTest.
  EXPECT_EQ(Records(capture),
            (std::vector<std::string>{
                "E:get user information from enterprise session failed in GetLocale. Info SDK Error:Injected failure.",
                "E:get user information from enterprise session failed in GetGMTOffSet. Info SDK Error:Injected "
                "failure.",
                "E:get user info from enterprise session failed in _getUserID. InfoSDK Error:Injected failure.",
                "E:get user info from enterprise session failed in _getUserName. InfoSDK Error:Injected failure.",
            }));
}

}  // namespace
