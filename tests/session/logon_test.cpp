// Logon with a password or a token, the supervisor, copies and their shared
// report-server client, the credential checks and the error convention.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include "com/test_hooks.h"
#include "lqtools/catalogue.h"
#include "quastelw/scrambler.h"
#include "session/session_test_hooks.h"
#include "session_test_support.h"

namespace {

using session_testing::FakeReportClients;
using session_testing::ProcessScope;
using session_testing::Records;
using session_testing::TestRepository;

// Builds a fault rule for one operation: times of -1 keeps it for every call, a count fails only
// that many calls, and hresult lets a case return a success code such as S_FALSE instead of
// E_FAIL.
sdk::FaultRule Fail(const std::string& operation, int times = -1, std::int32_t hresult = E_FAIL) {
  sdk::FaultRule rule;
  rule.operation = operation;
  rule.times = times;
  rule.hresult = hresult;
  return rule;
}

// Converts to UTF-8 so wide results can be compared as std::string.
std::string Str(const QUASTEL_NS::SWCharString& text) { return text.toUTF8String().str(); }

TEST(ParseLogonTokenTest, SplitsAtTheLastNewline) {
  struct Case {
    const char* token;
    const char* logonToken;
    const char* affinity;  // the affinity afterwards; "old" is what it held before
  };
  // Only the last newline splits: "line1\nline2\nnode-3" gives the token "line1\nline2" and the
  // affinity "node-3". With no newline, or with one at the very end, the affinity keeps its old
  // value, while the token is always overwritten, even by an empty text.
  const Case cases[] = {
      {"line1\nline2\nnode-3", "line1\nline2", "node-3"},
      {"token-only\n", "token-only", "old"},
      {"token-only", "token-only", "old"},
      {"", "", "old"},
      {"\nnode", "", "node"},
      // Texts beyond ASCII take the conversion path.
      {"jeton-\xC3\xA9\nn\xC5\x93ud\n2", "jeton-\xC3\xA9\nn\xC5\x93ud", "2"},
      {"token\nn\xC5\x93ud", "token", "n\xC5\x93ud"},
      {"t\xC3\xA9\n", "t\xC3\xA9", "old"},
  };
  for (const Case& c : cases) {
    // Both outputs start non-empty, so each case shows which one the parser replaced and which one
    // it left alone.
    zq_utf8string logonToken("stale");
    QUASTEL_NS::SWCharString affinity(u"old");
    NXSession::ParseLogonToken(c.token, logonToken, affinity);
    EXPECT_EQ(logonToken.str(), c.logonToken) << c.token;
    EXPECT_EQ(Str(affinity), c.affinity) << c.token;
  }
}

// ---- Logon paths ---------------------------------------------------------------------

struct LogonCase {
  const char* name;
  // Runs on the repository before logon, usually to add fault rules; null means nothing to
  // arrange.
  std::function<void(TestRepository&)> arrange;
  // Builds the session by password or by token, so each case chooses the constructor.
  std::function<std::unique_ptr<NXSession>()> logOn;
  bool valid;
  bool hasInfoStore;
  const char* realToken;  // "*" for "some token"
  // The records expected, in order, each written as a kind letter and its text.
  std::vector<std::string> records;
  // The pauses the process scope recorded, in order.
  std::vector<unsigned> sleeps;
  // The tokens the repository received through token logon.
  std::vector<std::string> tokensSent;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const LogonCase& c, std::ostream* os) { *os << c.name; }

// Logs on to "testcms" with secEnterprise authentication, as every password case does.
std::unique_ptr<NXSession> PasswordLogon(const char* user, const char* password) {
  zq_utf8string u(user), p(password), cms("testcms"), auth("secEnterprise");
  return std::make_unique<NXSession>(u, p, cms, auth);
}

class LogonPathTest : public ::testing::TestWithParam<LogonCase> {};

TEST_P(LogonPathTest, LogsExactlyAndEndsAsExpected) {
  const LogonCase& c = GetParam();
  TestRepository world;
  ProcessScope process(/*cache=*/true);
  if (c.arrange) c.arrange(world);
  // Cleared after arrange, so calls made during setup do not show up in tokensSent.
  world.repo->activity().clear();
  lqtools::test::LogCapture capture;
  std::unique_ptr<NXSession> session = c.logOn();
  EXPECT_EQ(session->IsValid(), c.valid);
  EXPECT_EQ(session->GetInfoStore() != nullptr, c.hasInfoStore);
  // A password logon gets its token from the platform, so only non-emptiness is checked, together
  // with GetToken returning that same token.
  if (std::string(c.realToken) == "*") {
    EXPECT_NE(std::string(session->GetRealLogonToken()), "");
    EXPECT_STREQ(session->GetToken(), session->GetRealLogonToken());
  } else {
    EXPECT_STREQ(session->GetRealLogonToken(), c.realToken);
  }
  EXPECT_EQ(Records(capture), c.records);
  EXPECT_EQ(process.sleeps(), c.sleeps);
  EXPECT_EQ(world.repo->activity().tokensReceived(), c.tokensSent);
}

// The record names the step and the SDK text but leaves the token out: nothing follows "invalid:".
const char kTokenRefused[] =
    "E:Can not log onto enterprise session in initialize, log on token is invalid:. Info SDK Error:Injected failure.";

// A token logon strips the affinity after the newline and sends "token-alice"; on the cached path
// it sends the token with ONEOFF appended, except "SERVER-token", which goes as given. A refused
// token logon is tried again after a pause of 1: two refusals end invalid after two pauses, and
// one refusal ends valid. E_FAIL refusals add nothing to tokensSent, while the S_FALSE attempt is
// received and still treated as a failure, with an empty SDK text. A missing infostore leaves the
// session valid.
INSTANTIATE_TEST_SUITE_P(
    Paths, LogonPathTest,
    ::testing::Values(
        LogonCase{"PasswordOk", nullptr, [] { return PasswordLogon("alice", "alice-pw"); }, true, true, "*", {}, {}, {}},
        LogonCase{"PasswordRefused",
                  nullptr,
                  [] { return PasswordLogon("alice", "wrong"); },
                  false,
                  false,
                  "",
                  {"E:Log onto enterprise session failed in NXSession constructor, the credential provided is "
                   "invalid. Info SDK Error:Logon failed: the user name or the password is not correct."},
                  {},
                  {}},
        LogonCase{"PasswordWithoutInfoStore",
                  [](TestRepository& w) { w.repo->faults().add(Fail("ISEnterpriseSession::GetService")); },
                  [] { return PasswordLogon("alice", "alice-pw"); },
                  true,
                  false,
                  "*",
                  {"E:Can not get infostore service in NXSession constructor. Info SDK Error:Injected failure."},
                  {},
                  {}},
        LogonCase{"PasswordWithoutTokenManager",
                  [](TestRepository& w) { w.repo->faults().add(Fail("ISEnterpriseSession::get_LogonTokenMgr")); },
                  [] { return PasswordLogon("alice", "alice-pw"); },
                  true,
                  false,
                  "",
                  {"E:get log on token manager failed in NXSession constructor, the credential provided is "
                   "invalid. Info SDK Error:Injected failure."},
                  {},
                  {}},
        LogonCase{"UncachedToken", nullptr, [] { return std::make_unique<NXSession>("token-alice\nnode-7", false); },
                  true, true, "token-alice", {"I:Logon with token"}, {}, {"token-alice"}},
        LogonCase{"CachedTokenGetsOneOff", nullptr,
                  [] { return std::make_unique<NXSession>("token-alice\nnode-7", true); }, true, true,
                  "token-alice", {"I:Logon with token"}, {}, {"token-aliceONEOFF"}},
        LogonCase{"CachedServerTokenAsGiven",
                  [](TestRepository& w) { w.builder.registerToken("SERVER-token", w.alice.user); },
                  [] { return std::make_unique<NXSession>("SERVER-token", true); }, true, true, "SERVER-token",
                  {"I:Logon with token"}, {}, {"SERVER-token"}},
        LogonCase{"TokenRefusedTwice",
                  [](TestRepository& w) { w.repo->faults().add(Fail("ISessionMgr::LogonWithToken", 2)); },
                  [] { return std::make_unique<NXSession>("token-alice", false); }, false, false, "token-alice",
                  {kTokenRefused, kTokenRefused}, {1, 1}, {}},
        LogonCase{"TokenRefusedOnce",
                  [](TestRepository& w) { w.repo->faults().add(Fail("ISessionMgr::LogonWithToken", 1)); },
                  [] { return std::make_unique<NXSession>("token-alice", false); }, true, true, "token-alice",
                  {kTokenRefused, "I:Logon with token"}, {1}, {"token-alice"}},
        // A session handed out with a success code other than S_OK is no logon.
        LogonCase{"NonZeroSuccessIsRetried",
                  [](TestRepository& w) { w.repo->faults().add(Fail("ISessionMgr::LogonWithToken", 1, S_FALSE)); },
                  [] { return std::make_unique<NXSession>("token-alice", false); }, true, true, "token-alice",
                  {"E:Can not log onto enterprise session in initialize, log on token is invalid:. Info SDK "
                   "Error:",
                   "I:Logon with token"},
                  {1}, {"token-alice", "token-alice"}},
        LogonCase{"TokenWithoutInfoStore",
                  [](TestRepository& w) { w.repo->faults().add(Fail("ISEnterpriseSession::GetService")); },
                  [] { return std::make_unique<NXSession>("token-alice", false); }, true, false, "token-alice",
                  {"I:Logon with token",
                   "E:Can not get infostore service in initialize. Info SDK Error:Injected failure."},
                  {}, {"token-alice"}}),
    [](const ::testing::TestParamInfo<LogonCase>& info) { return std::string(info.param.name); });

TEST(LogonTest, TheSupervisorsTokenSharesItsSessionOnlyOnTheCachedPath) {
  TestRepository world;
  ProcessScope process(true);
  // The process scope brings up the supervisor, whose token is the test's supervisor token.
  NXSession* supervisor = NXSession::GetSupervisorSession();
  ASSERT_NE(supervisor, nullptr);
  ASSERT_TRUE(supervisor->IsValid());
  EXPECT_STREQ(supervisor->GetToken(), session_testing::kSupervisorToken);
  CComPtr<ISEnterpriseSession> supervisors;
  ASSERT_TRUE(supervisor->GetEnterpriseSession(&supervisors));
  // Counts the token logons so far, to show below which path logs on again.
  const auto logonsBefore = world.repo->activity().tokenLogons();

  // On the cached path this token gets the supervisor's own enterprise session and infostore, with
  // no new logon and nothing added to the cached logon tokens.
  NXSession shared("testcms@SUPERVISOR-KEY", true);
  CComPtr<ISEnterpriseSession> sharedSession;
  ASSERT_TRUE(shared.GetEnterpriseSession(&sharedSession));
  EXPECT_EQ(sharedSession.p, supervisors.p);
  EXPECT_EQ(shared.GetInfoStore(), supervisor->GetInfoStore());
  EXPECT_STREQ(shared.GetToken(), "testcms@SUPERVISOR-KEY");
  EXPECT_EQ(world.repo->activity().tokenLogons(), logonsBefore);
  EXPECT_TRUE(session_test::CachedLogonTokens().empty());

  // The uncached path logs on with its own enterprise session, which is one more token logon.
  NXSession separate(session_testing::kSupervisorToken, false);
  CComPtr<ISEnterpriseSession> separateSession;
  ASSERT_TRUE(separate.GetEnterpriseSession(&separateSession));
  EXPECT_NE(separateSession.p, supervisors.p);
  EXPECT_EQ(world.repo->activity().tokenLogons(), logonsBefore + 1);
}

TEST(LogonTest, ASecondSupervisorNeitherLeaksNorFreesTheFirst) {
  TestRepository world;
  ProcessScope process(false);
  NXSession* first = NXSession::GetSupervisorSession();
  lqtools::test::LogCapture capture;
  // A second CreateSupervisorSession reports failure and logs, yet GetSupervisorSession afterwards
  // returns a different object than before.
  EXPECT_FALSE(NXSession::CreateSupervisorSession(QUASTEL_NS::SWCharString(u"supervisor-key")));
  EXPECT_TRUE(session_testing::HasRecord(capture, "E:Error: Application Level objects has already initialized"));
  NXSession* second = NXSession::GetSupervisorSession();
  EXPECT_NE(second, first);
  // Another thread may still hold the first: it stays usable until shutdown
  // (AddressSanitizer reports a use after free otherwise, and a leak if it
  // were never freed).
  EXPECT_TRUE(first->IsValid());
  // The first supervisor still answers from its own enterprise session after the second one
  // replaced it.
  EXPECT_STREQ(reinterpret_cast<const char*>(first->GetCMSName()), "TESTCMS");
}

TEST(LogonTest, GetCMSNameOfAnInvalidSessionIsEmptyAndNotCached) {
  TestRepository world;
  ProcessScope process(false);
  NXSession invalid("no-such-token", false);
  ASSERT_FALSE(invalid.IsValid());
  // An invalid session returns an empty name.
  EXPECT_STREQ(reinterpret_cast<const char*>(invalid.GetCMSName()), "");
  NXSession valid("token-alice", false);
  EXPECT_STREQ(reinterpret_cast<const char*>(valid.GetCMSName()), "TESTCMS");
  // From here on every get_CMSName call fails, so the next answer can only come from what the
  // earlier call kept.
  world.repo->faults().add(Fail("ISEnterpriseSession::get_CMSName"));
  EXPECT_STREQ(reinterpret_cast<const char*>(valid.GetCMSName()), "TESTCMS");  // read once
}

TEST(LogonTest, CopiesAndAssignmentsKeepTheirOwnReferences) {
  TestRepository world;
  ProcessScope process(false);
  auto original = std::make_unique<NXSession>("token-alice\nnode-1", false);
  NXSession copy(*original);
  NXSession assigned("token-carol", false);
  // Assignment replaces carol's session with alice's.
  assigned = *original;
  // Freeing the original first shows that the copy and the assignee hold their own references.
  original.reset();
  for (NXSession* s : {&copy, &assigned}) {
    EXPECT_TRUE(s->IsValid());
    EXPECT_STREQ(s->GetToken(), "token-alice\nnode-1");
    // GetToken keeps the text as given, affinity included, while the real token and the affinity
    // are the two parts ParseLogonToken splits it into.
    EXPECT_STREQ(s->GetRealLogonToken(), "token-alice");
    EXPECT_EQ(Str(s->GetServerAffinityInfo()), "node-1");
    EXPECT_EQ(s->GetUserId(), world.alice.user);
  }
  assigned = assigned;  // self-assignment keeps everything
  EXPECT_EQ(assigned.GetUserId(), world.alice.user);
}

// ---- The report-server client ------------------------------------------------------------

TEST(ReportClientTest, CopiesShareOneClientThatTheLastCloses) {
  TestRepository world;
  ProcessScope process(false);
  FakeReportClients fake;
  auto session = std::make_unique<NXSession>("token-alice\nnode-1", false);
  // This copy is made before getVSKServer creates the client, yet it later returns the same
  // client, so copies share the client even when it is created after them.
  auto early = std::make_unique<NXSession>(*session);  // copied before the client exists
  OVVelisca* client = session->getVSKServer();
  ASSERT_NE(client, nullptr);
  auto late = std::make_unique<NXSession>(*session);
  NXSession other("token-carol", false);
  OVVelisca* othersClient = other.getVSKServer();
  other = *session;  // gives up (and, as its last holder, closes) its own client
  // The single close so far is of carol's client, whose only holder was other.
  EXPECT_EQ(FakeReportClients::closed.load(), 1);
  EXPECT_NE(othersClient, client);

  for (NXSession* s : {early.get(), late.get(), &other}) EXPECT_EQ(s->getVSKServer(), client);
  // Two clients were made in all, alice's and carol's, and each was initialised with the real
  // logon token, the affinity removed.
  EXPECT_EQ(FakeReportClients::created.load(), 2);
  EXPECT_EQ(FakeReportClients::initialised.load(), 2);
  EXPECT_EQ(FakeReportClients::tokens(), (std::vector<std::string>{"token-alice", "token-carol"}));

  session.reset();
  early.reset();
  late.reset();
  EXPECT_EQ(FakeReportClients::closed.load(), 1);  // `other` still holds it
  // Assigning an invalid session drops other's hold, which was the last one, so alice's client is
  // closed and freed.
  other = NXSession("no-such-token", false);
  EXPECT_EQ(FakeReportClients::closed.load(), 2);
  EXPECT_EQ(FakeReportClients::destroyed.load(), 2);
}

TEST(ReportClientTest, AFailedInitialisationIsRetriedAndAThrowingOneLeavesNoClient) {
  TestRepository world;
  ProcessScope process(false);
  FakeReportClients fake;
  NXSession invalid("no-such-token", false);
  // An invalid session makes no client at all.
  EXPECT_EQ(invalid.getVSKServer(), nullptr);
  EXPECT_EQ(FakeReportClients::created.load(), 0);

  NXSession session("token-alice", false);
  // A failing initialisation returns null and frees the client, so the next call makes a new one.
  FakeReportClients::initResult = -1;
  EXPECT_EQ(session.getVSKServer(), nullptr);
  EXPECT_EQ(FakeReportClients::destroyed.load(), 1);

  FakeReportClients::initResult = 0;
  FakeReportClients::throwOnInit = true;
  // An exception from initialisation propagates out of getVSKServer, and the client is freed on
  // the way out.
  EXPECT_THROW(session.getVSKServer(), FakeReportClients::Failure);
  EXPECT_EQ(FakeReportClients::destroyed.load(), 2);

  // The client whose initialisation threw is not handed out as ready later.
  FakeReportClients::throwOnInit = false;
  EXPECT_NE(session.getVSKServer(), nullptr);
  // Three clients were created and each was initialised once, the two failed ones included.
  EXPECT_EQ(FakeReportClients::created.load(), 3);
  EXPECT_EQ(FakeReportClients::initialised.load(), 3);
}

// Closing and freeing the client run in the last session's destructor: a
// failure of either is logged and goes no further.
TEST(ReportClientTest, AThrowingCloseOrFreeDoesNotLeaveTheSessionsDestructor) {
  TestRepository world;
  ProcessScope process(false);
  FakeReportClients fake;
  FakeReportClients::throwOnClose = true;
  FakeReportClients::throwOnDestroy = true;
  lqtools::test::LogCapture capture;
  {
    NXSession session("token-alice", false);
    // The client exists, so the destructor at the end of this block has to close it and free it.
    ASSERT_NE(session.getVSKServer(), nullptr);
  }
  // Both steps ran once even though each threw, and each failure left its own record.
  EXPECT_EQ(FakeReportClients::closed.load(), 1);
  EXPECT_EQ(FakeReportClients::destroyed.load(), 1);
  EXPECT_TRUE(session_testing::HasRecord(capture, "E:Closing the report server client failed"));
  EXPECT_TRUE(session_testing::HasRecord(capture, "E:Freeing the report server client failed"));
}

TEST(ReportClientTest, ClosingIgnoresFailuresAndTwoThreadsMakeOneClient) {
  TestRepository world;
  ProcessScope process(false);
  FakeReportClients fake;
  FakeReportClients::throwOnClose = true;
  {
    NXSession session("token-alice", false);
    NXSession copy(session);
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    OVVelisca* seen[2] = {};
    // Both threads wait on the shared future so that their getVSKServer calls start together, one
    // through the session and one through its copy.
    std::thread a([&] {
      start.wait();
      seen[0] = session.getVSKServer();
    });
    std::thread b([&] {
      start.wait();
      seen[1] = copy.getVSKServer();
    });
    go.set_value();
    a.join();
    b.join();
    EXPECT_NE(seen[0], nullptr);
    // Both threads get the same client and only one was created, so creation is serialised across
    // the copies.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(FakeReportClients::created.load(), 1);
  }
  // Closing threw, yet the client was still freed once when the last of the two sessions went.
  EXPECT_EQ(FakeReportClients::closed.load(), 1);
  EXPECT_EQ(FakeReportClients::destroyed.load(), 1);
}

// ---- Credential checks -------------------------------------------------------------------

TEST(CheckUserTest, AnswersWithCatalogueMessagesAndLeavesThePasswordAlone) {
  TestRepository world;
  ProcessScope process(false);
  zq_utf8string invalidText, notAdminText;
  // Messages 72 and 73 of the toolsmsg catalogue, in the default locale, are the texts the checks
  // return for bad credentials and for a user who is no administrator.
  get_msg_locale("toolsmsg", "", 72, invalidText);
  get_msg_locale("toolsmsg", "", 73, notAdminText);
  ASSERT_FALSE(invalidText.empty());
  ASSERT_FALSE(notAdminText.empty());

  struct Case {
    const char* user;
    const char* password;
    bool administratorsOnly;
    bool result;
    zq_utf8string err;
  };
  // CheckUser also requires an administrator, here bob, so alice with her right password gets the
  // second text, while CheckEnterpriseUser accepts any valid user. Wrong passwords and unknown
  // users get the first text.
  const Case cases[] = {
      {"bob", "bob-pw", true, true, ""},
      {"alice", "alice-pw", true, false, notAdminText},
      {"alice", "wrong", true, false, invalidText},
      {"alice", "alice-pw", false, true, ""},
      {"alice", "wrong", false, false, invalidText},
      {"nobody", "x", false, false, invalidText},
  };
  for (const Case& c : cases) {
    zq_utf8string user(c.user), cms("TESTCMS"), err;
    // Both checks take the password in its encrypted form.
    const std::string encrypted = session_testing::Encrypted(c.password);
    zq_utf8string password(encrypted);
    const bool result = c.administratorsOnly ? NXSession::CheckUser(user, password, cms, err)
                                             : NXSession::CheckEnterpriseUser(user, password, cms, err);
    EXPECT_EQ(result, c.result) << c.user << "/" << c.password;
    EXPECT_EQ(err, c.err) << c.user << "/" << c.password;
    EXPECT_EQ(password.str(), encrypted) << "the caller's text is never decrypted in place";
  }
}

TEST(CheckUserTest, APasswordThatDoesNotDecryptFailsBeforeAnyLogon) {
  TestRepository world;
  ProcessScope process(false);
  zq_utf8string invalidText;
  get_msg_locale("toolsmsg", "", 72, invalidText);

  // A cipher text made under another key, then the test key back in place.
  QUASTEL_NS::SScrambler::SetKeyHex("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");
  QUASTEL_NS::SWCharString foreign;
  ASSERT_TRUE(
      QUASTEL_NS::SScrambler::EncryptPasswordDB(QUASTEL_NS::SWCharString::fromUTF8String("bob-pw"), foreign));
  // Puts the test key back, so the cipher text made above no longer decrypts.
  session_testing::UseTestKey();
  std::string altered = session_testing::Encrypted("bob-pw");
  // Flips one character near the end between A and B, so the cipher text changes whatever it held
  // there.
  altered[altered.size() - 3] = altered[altered.size() - 3] == 'A' ? 'B' : 'A';

  struct Case {
    const char* name;
    std::string password;
    bool administratorsOnly;
  };
  // None of these texts decrypts: clear text, a cipher made under another key, an altered cipher,
  // the prefix alone and an empty text.
  const Case cases[] = {
      {"an administrator's password in the clear", "bob-pw", true},
      {"a user's password in the clear", "alice-pw", false},
      {"encrypted under another key", Str(foreign), true},
      {"altered cipher text", altered, false},
      {"the encrypted form's prefix alone", "enc1:", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    world.repo->activity().clear();
    lqtools::test::LogCapture capture;
    zq_utf8string user(c.administratorsOnly ? "bob" : "alice"), cms("TESTCMS"), err;
    zq_utf8string password(c.password);
    const bool result = c.administratorsOnly ? NXSession::CheckUser(user, password, cms, err)
                                             : NXSession::CheckEnterpriseUser(user, password, cms, err);
    EXPECT_FALSE(result) << c.name;
    EXPECT_EQ(err, invalidText) << c.name;
    // A failed decryption ends the check before any password logon reaches the repository.
    EXPECT_EQ(world.repo->activity().passwordLogons(), 0) << c.name << ": nothing reaches the platform";
    EXPECT_TRUE(
        session_testing::HasRecord(capture, std::string("E:decrypting the password failed in ") +
                                                (c.administratorsOnly ? "CheckUser" : "CheckEnterpriseUser")))
        << c.name;
    EXPECT_EQ(password.str(), c.password) << c.name;
    for (const lqtools::LogRecord& r : capture.records()) {
      // An empty password is skipped, since every text contains the empty string.
      if (c.password.empty()) continue;
      // Neither the record's text nor its caption may contain the password that was given.
      EXPECT_EQ(r.text.find(c.password), std::string::npos) << c.name;
      EXPECT_EQ(r.caption.find(c.password), std::string::npos) << c.name;
    }
  }
}

// ---- Error convention ----------------------------------------------------------------------

TEST(ErrorConventionTest, TheTwoFormsDifferInTheirMarkerAndInWhatTheyReturn) {
  lqtools::test::LogCapture capture;
  // Sets the description that the next HandleError reads as the SDK's error text.
  com::SetErrorDescription(E_FAIL, "the SDK said no");
  // The one-argument form logs with "Info SDK Error" and returns nothing.
  NXSession::HandleError("step failed in member");
  zq_utf8string err("kept");
  com::SetErrorDescription(E_FAIL, "the SDK said no again");
  // The two-argument form logs with "InfoSDK Error", returns false and puts the description in
  // err, replacing "kept".
  EXPECT_FALSE(NXSession::HandleError("other step failed in member", err));
  EXPECT_EQ(err, "the SDK said no again");
  // No description has been set since the last call, so err is emptied and the record ends at the
  // marker.
  EXPECT_FALSE(NXSession::HandleError("no error object", err));
  EXPECT_EQ(err, "");
  EXPECT_EQ(Records(capture), (std::vector<std::string>{
                                  "E:step failed in member. Info SDK Error:the SDK said no",
                                  "E:other step failed in member. InfoSDK Error:the SDK said no again",
                                  "E:no error object. InfoSDK Error:",
                              }));
}

TEST(ErrorConventionTest, PerUserRecordsCarryTheNameAndNoToken) {
  TestRepository world;
  ProcessScope process(false);
  NXSession session("token-alice", false);
  lqtools::test::LogCapture capture;
  session.logUserEvent("Report::open", "opened %d", 3);
  // Level 4 records are dropped unless that level is enabled.
  EXPECT_TRUE(capture.records().empty()) << "level 4 is off by default";
  // SetEnabledLevels returns the mask it replaces, which is restored below so later tests keep the
  // default.
  const int previous = lqtools::test::SetEnabledLevels(16 | 4);
  session.logUserEvent("Report::open", "opened %d", 3);
  session.logUserError("Report::open", "failed");
  lqtools::test::SetEnabledLevels(previous);
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, 4);
  // User records carry the session's user name and an empty session id, and their text is
  // formatted printf-style.
  EXPECT_EQ(records[0].userName, "alice");
  EXPECT_EQ(records[0].sessionId, "");
  EXPECT_EQ(records[0].text, "opened 3");
  EXPECT_EQ(records[1].kind, lqtools::LogKind::Error);
}

TEST(ErrorConventionTest, ASessionWithoutInfoStoreFailsInsteadOfCrashing) {
  TestRepository world;
  ProcessScope process(false);
  // GetService fails once, at the constructor's infostore lookup, which leaves a valid session
  // without an infostore.
  world.repo->faults().add(Fail("ISEnterpriseSession::GetService", 1));
  NXSession session("token-alice", false);
  ASSERT_TRUE(session.IsValid());
  ASSERT_EQ(session.GetInfoStore(), nullptr);
  std::vector<UserI> users;
  zq_utf8string err;
  EXPECT_FALSE(session.GetAllUserList(users, err));
  // Calls that need the infostore fail with the invalid-session text instead of using the null
  // pointer.
  EXPECT_EQ(err, "Invalid enterprise session.");
  EXPECT_FALSE(session.SearchUsers("a", users, err));
  EXPECT_FALSE(session.isSupervisorSession());
}

}  // namespace
