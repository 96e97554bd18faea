// Logon paths of the session manager and what an enterprise session reports.
#include <gtest/gtest.h>

#include "sdk_test_support.h"

namespace {

using sdk_test::Fixture;
using sdk_test::Text;

class LogonTest : public ::testing::Test {
 protected:
  LogonTest() : use_(f.repo) {}

  // Creates a fresh session manager for each call; it uses EXPECT because a function that returns
  // a value cannot use ASSERT.
  CComPtr<ISessionMgr> manager() {
    CComPtr<ISessionMgr> m;
    EXPECT_EQ(m.CoCreateInstance(CLSID_PlatformSessionManager), S_OK);
    return m;
  }
  // Wraps each text in a BSTR and passes `session` to be filled on success.
  HRESULT logOn(const char16_t* user, const char16_t* password, const char16_t* cms, const char16_t* auth,
                CComPtr<ISEnterpriseSession>& session) {
    CComBSTR u(user), p(password), c(cms), a(auth);
    return manager()->Logon(u, p, c, a, &session);
  }
  HRESULT tokenLogOn(const std::string& token, CComPtr<ISEnterpriseSession>& session) {
    CComBSTR t(token.c_str());
    return manager()->LogonWithToken(t, &session);
  }

  Fixture f;
  sdk::testing::ScopedRepository use_;
};

// With no CMS name configured, "any-cms" is accepted and reported back as given, and one password
// logon is counted as successful.
TEST_F(LogonTest, PasswordLogonGivesASessionOfTheUser) {
  CComPtr<ISEnterpriseSession> session;
  ASSERT_EQ(logOn(u"alice", u"alice-pw", u"any-cms", u"secEnterprise", session), S_OK);
  CComPtr<ISUserInfo> info;
  ASSERT_EQ(session->get_UserInfo(&info), S_OK);
  LONG id = 0;
  CComBSTR name;
  EXPECT_EQ(info->get_UserID(&id), S_OK);
  EXPECT_EQ(info->get_UserName(&name), S_OK);
  EXPECT_EQ(id, f.alice.user);
  EXPECT_EQ(Text(name), "alice");
  CComBSTR cms;
  EXPECT_EQ(session->get_CMSName(&cms), S_OK);
  EXPECT_EQ(Text(cms), "any-cms");
  EXPECT_EQ(f.repo->activity().passwordLogons(), 1);
  EXPECT_EQ(f.repo->activity().successfulLogons(), 1);
}

// One refused logon: the four inputs and the HRESULT it must return.
struct FailedLogon {
  const char16_t* user;
  const char16_t* password;
  const char16_t* cms;
  const char16_t* auth;
  HRESULT expected;
};

// With the CMS name set to "main-cms", the cases are a wrong password, an unknown user, another
// CMS, an unsupported authentication type (E_NOTIMPL) and all-empty fields. Each must leave no
// session, give error text, and keep the password out of that text.
TEST_F(LogonTest, BadCredentialsFailWithADescriptionThatHoldsNoPassword) {
  auto settings = f.repo->settings();
  settings.cmsName = "main-cms";
  f.repo->setSettings(settings);
  const FailedLogon cases[] = {
      {u"alice", u"wrong-secret", u"main-cms", u"secEnterprise", SDK_E_LOGON_FAILED},
      {u"nobody", u"alice-pw", u"main-cms", u"secEnterprise", SDK_E_LOGON_FAILED},
      {u"alice", u"alice-pw", u"other-cms", u"secEnterprise", SDK_E_LOGON_FAILED},
      {u"alice", u"alice-pw", u"main-cms", u"secLDAP", E_NOTIMPL},
      {u"", u"", u"main-cms", u"", SDK_E_LOGON_FAILED},
  };
  for (const FailedLogon& c : cases) {
    CComPtr<ISEnterpriseSession> session;
    EXPECT_EQ(logOn(c.user, c.password, c.cms, c.auth, session), c.expected);
    EXPECT_EQ(session.p, nullptr);
    const std::string text = sdk_test::TakeErrorText();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(text.find("alice-pw"), std::string::npos);
  }
  CComPtr<ISEnterpriseSession> session;
  // The CMS name matches regardless of case, and an empty authentication type is accepted. Five
  // refused logons plus this one make 6 password logons, only 1 of them successful.
  EXPECT_EQ(logOn(u"alice", u"alice-pw", u"MAIN-CMS", u"", session), S_OK);
  EXPECT_EQ(f.repo->activity().passwordLogons(), 6);
  EXPECT_EQ(f.repo->activity().successfulLogons(), 1);
}

// Bob's default token stays the same across two reads and still works after his session is
// released. The same token with "ONEOFF" appended logs on as bob too. Both texts are logged in
// order, and the refused "not-a-token" raises the token logon count to 3.
TEST_F(LogonTest, TokenLogonsAcceptTheDefaultTokenWithOrWithoutOneOff) {
  CComPtr<ISEnterpriseSession> first;
  ASSERT_EQ(logOn(u"bob", u"bob-pw", u"", u"secEnterprise", first), S_OK);
  CComPtr<ILogonTokenMgr> tokens;
  ASSERT_EQ(first->get_LogonTokenMgr(&tokens), S_OK);
  CComBSTR token;
  ASSERT_EQ(tokens->get_DefaultToken(&token), S_OK);
  CComBSTR again;
  tokens->get_DefaultToken(&again);
  EXPECT_EQ(Text(token), Text(again));
  first.Release();  // the token outlives the session that issued it

  for (const std::string& text : {Text(token), Text(token) + "ONEOFF"}) {
    CComPtr<ISEnterpriseSession> session;
    ASSERT_EQ(tokenLogOn(text, session), S_OK) << text;
    CComPtr<ISUserInfo> info;
    session->get_UserInfo(&info);
    LONG id = 0;
    info->get_UserID(&id);
    EXPECT_EQ(id, f.bob.user);
  }
  EXPECT_EQ(f.repo->activity().tokensReceived(),
            (std::vector<std::string>{Text(token), Text(token) + "ONEOFF"}));

  CComPtr<ISEnterpriseSession> none;
  EXPECT_EQ(tokenLogOn("not-a-token", none), SDK_E_LOGON_FAILED);
  EXPECT_EQ(none.p, nullptr);
  EXPECT_NE(sdk_test::TakeErrorText().find("token"), std::string::npos);
  EXPECT_EQ(f.repo->activity().tokenLogons(), 3);
}

// A registered token logs on as its user, and the text of a serialized session is itself accepted
// as a token.
TEST_F(LogonTest, RegisteredAndSerializedTokensLogOn) {
  sdk::testing::RepositoryBuilder b(f.repo);
  b.registerToken("main-cms@supervisor-rest", sdk::ids::kAdministratorUser);
  CComPtr<ISEnterpriseSession> supervisor;
  ASSERT_EQ(tokenLogOn("main-cms@supervisor-rest", supervisor), S_OK);
  CComBSTR serialized;
  ASSERT_EQ(supervisor->get_SerializedSession(&serialized), S_OK);
  CComPtr<ISEnterpriseSession> copy;
  EXPECT_EQ(tokenLogOn(Text(serialized), copy), S_OK);
}

// A rule with no hresult fails the first two token logons with E_FAIL and its description, after
// which logons succeed again.
TEST_F(LogonTest, InjectedFailuresHitTheChosenLogons) {
  sdk::testing::RepositoryBuilder b(f.repo);
  b.registerToken("tok", f.alice.user);
  sdk::FaultRule twice;
  twice.operation = "ISessionMgr::LogonWithToken";
  twice.times = 2;
  twice.description = "CMS unreachable";
  f.repo->faults().add(twice);
  for (int attempt = 0; attempt < 2; ++attempt) {
    CComPtr<ISEnterpriseSession> session;
    EXPECT_EQ(tokenLogOn("tok", session), E_FAIL);
    EXPECT_EQ(sdk_test::TakeErrorText(), "CMS unreachable");
  }
  CComPtr<ISEnterpriseSession> third;
  EXPECT_EQ(tokenLogOn("tok", third), S_OK);

  // A logon that answers a non-zero success code still hands out a session.
  sdk::FaultRule odd;
  odd.operation = "ISessionMgr::LogonWithToken";
  odd.hresult = S_FALSE;
  odd.times = 1;
  f.repo->faults().add(odd);
  CComPtr<ISEnterpriseSession> fourth;
  // S_FALSE still counts as success, so the session is handed out; 2 refused calls plus 2 that
  // succeeded make 4.
  EXPECT_EQ(tokenLogOn("tok", fourth), S_FALSE);
  EXPECT_NE(fourth.p, nullptr);
  EXPECT_EQ(f.repo->activity().calls("ISessionMgr::LogonWithToken"), 4);
}

TEST_F(LogonTest, TheSessionReportsItsUsersSettingsAndServices) {
  // Called before a user with a secret attribute is created.
  sdk_test::UseTestKey();
  sdk::testing::RepositoryBuilder b(f.repo);
  sdk::testing::UserSpec spec;
  spec.name = "dora";
  spec.password = "dora-pw";
  spec.locale = 1036;
  spec.timeZone = 46048;
  spec.productLocale = 1029;
  spec.viewingLocale = 1038;
  spec.attributes["DBUSER"] = "dora_db";
  spec.secretAttributes["DBPASS"] = "db-secret";
  // dora's own locales and time zone come from her user spec, while the session's locale and time
  // zone come from the repository settings set below.
  b.user(spec);
  auto settings = f.repo->settings();
  settings.sessionLocale = 2057;
  settings.sessionTimeZone = 46016;
  f.repo->setSettings(settings);

  auto session = sdk_test::LogOn(u"dora", u"dora-pw");
  ASSERT_TRUE(session);
  CComPtr<ISUserInfo> info;
  session->get_UserInfo(&info);
  NxLocale locale = 0, product = 0, viewing = 0, sessionLocale = 0;
  NxTimeZone zone = 0, sessionZone = 0;
  info->get_Locale(&locale);
  info->get_TimeZone(&zone);
  info->get_ProductLocale(&product);
  info->get_PreferredViewingLocale(&viewing);
  session->get_Locale(&sessionLocale);
  session->get_TimeZone(&sessionZone);
  // Comparing the values as one vector gives a single failure message that shows all six.
  EXPECT_EQ(std::vector<LONG>({locale, zone, product, viewing, sessionLocale, sessionZone}),
            std::vector<LONG>({1036, 46048, 1029, 1038, 2057, 46016}));
  CComBSTR user, pass, missing;
  EXPECT_EQ(info->get_Attribute(CComBSTR(u"DBUSER"), &user), S_OK);
  // The secret attribute comes back as plain text through get_Attribute, like an ordinary one.
  EXPECT_EQ(info->get_Attribute(CComBSTR(u"DBPASS"), &pass), S_OK);
  EXPECT_EQ(Text(user), "dora_db");
  EXPECT_EQ(Text(pass), "db-secret");
  EXPECT_EQ(info->get_Attribute(CComBSTR(u"NOPE"), &missing), SDK_E_NOT_FOUND);

  CComPtr<IUnknown> service;
  // An unknown service is refused as not found, and the error text names the service.
  EXPECT_EQ(session->GetService(CComBSTR(u""), CComBSTR(u"Scheduler"), &service), SDK_E_NOT_FOUND);
  EXPECT_NE(sdk_test::TakeErrorText().find("Scheduler"), std::string::npos);
}

// The temporary folder id stays the same for the store and can be queried. Once the result, the
// store and the session are all released, the folder is gone from the repository.
TEST_F(LogonTest, TheTemporaryFolderLivesAsLongAsTheSession) {
  auto session = sdk_test::LogOn(u"alice", u"alice-pw");
  auto store = sdk_test::InfoStoreOf(session);
  LONG folder = 0;
  ASSERT_EQ(store->get_TemporaryFolderID(&folder), S_OK);
  LONG again = 0;
  store->get_TemporaryFolderID(&again);
  EXPECT_EQ(folder, again);
  auto result = sdk_test::Query(
      store, "Select lq_auth_obj_ids from ci_infoobjects where si_id = " + std::to_string(folder));
  LONG count = 0;
  result->get_Count(&count);
  EXPECT_EQ(count, 1);
  result.Release();
  store.Release();
  session.Release();
  EXPECT_EQ(f.repo->find(folder), nullptr);
}

}  // namespace
