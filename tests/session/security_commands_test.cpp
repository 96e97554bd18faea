// Security commands: the letters a fetch gives for granted subsets, the
// gates, the supervisor shortcuts, the lookups and the batch.
#include <gtest/gtest.h>

#include <map>

#include "com/object.h"
#include "session_test_support.h"

namespace {

using session_testing::FailOn;
using session_testing::ProcessScope;
using session_testing::TestRepository;

constexpr int32_t kKorvelType = 300;
constexpr int32_t kQuenmarType = 301;
constexpr int32_t kTamsorType = 302;

// Puts the family type in the upper 16 bits and the right id in the lower ones, so Right(300, 1)
// is 300 * 65536 + 1 = 19660801.
int32_t Right(int32_t type, int32_t rightId) { return (type << 16) | rightId; }

// The letters of a plain user whose families' gates are open and who is
// granted nothing, as the command tables give them.
const std::string kKorvelNothing = std::string(51, 'D') + "E" + std::string(23, 'D');
const std::string kQuenmarNothing = "OOOOOOOOODODODDODOOOODOOOOODODDOOOOOODODDDDDOOOOOOO";
// An administrator: every read Korvel position granted, system setup open.
const std::string kKorvelAll = "EEEEEEEDEDEEEEEEEEEEDDDEEEEEDEDDDEEEEEDDEEEEDDEEEEEDEDEEEEEEEEEEEEEDEEEEEED";
const std::string kQuenmarAll = "OOOOOOOOODOEOEDODOOOOEOOOOOEODDOOOOOODOEEEEEOOOOOOO";

// Takes the table by value, so the shared constants stay untouched and each case gets its own
// edited copy.
std::string With(std::string letters, const std::map<std::size_t, char>& changes) {
  for (const auto& [position, letter] : changes) letters[position] = letter;
  return letters;
}

// Lays the families out as "w", 51 Quenmar letters, "|a", 75 Korvel letters, "|i", the HVR
// letters, then "|u". Other tests compute offsets into this text from that layout.
std::string Text(const std::string& quenmar, const std::string& korvel, const std::string& hvr) {
  return "w" + quenmar + "|a" + korvel + "|i" + hvr + "|u";
}

// A failed fetch is reported through the expectation with its error text, but the possibly partial
// command string is still returned for comparison.
std::string CommandsOf(NXSession& session) {
  zq_utf8string commands, err;
  EXPECT_TRUE(session.ToolsGetUserSecurityCmds(commands, err)) << err;
  return commands.str();
}

TEST(SecurityCommandsTest, TheTablesLineUp) {
  // The sizes are pinned first because the cases below address single letters by position, and a
  // table of the wrong length would shift every position. With 9 HVR letters the full text is 1 +
  // 51 + 2 + 75 + 2 + 9 + 2 = 142.
  ASSERT_EQ(kKorvelNothing.size(), 75u);
  ASSERT_EQ(kKorvelAll.size(), 75u);
  ASSERT_EQ(kQuenmarNothing.size(), 51u);
  ASSERT_EQ(kQuenmarAll.size(), 51u);
  EXPECT_EQ(Text(kQuenmarAll, kKorvelAll, std::string(9, 'D')).size(), 142u);
}

// A null arrange leaves the repository as built. The token picks the user the session signs in as.
struct FetchCase {
  const char* name;
  const char* token;
  std::function<void(TestRepository&)> arrange;
  std::string expected;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

class FetchTest : public ::testing::TestWithParam<FetchCase> {};

TEST_P(FetchTest, GivesTheLettersOfTheGrantedSubset) {
  const FetchCase& c = GetParam();
  TestRepository world;
  ProcessScope process(false);
  // The repository is changed before the session exists, so whatever the session reads already
  // sees the grants.
  if (c.arrange) c.arrange(world);
  NXSession session(c.token, false);
  EXPECT_EQ(CommandsOf(session), c.expected);
}

void GrantAlice(TestRepository& w, int32_t object, int32_t right, int32_t answer = 1) {
  w.builder.grant(w.alice.user, object, right, answer);
}

#ifdef TESSARAN_LINE32
// Under TESSARAN_LINE32 an administrator gets 'E' in every position of all three families.
// Otherwise it gets the fixed administrator tables and an HVR part of only 'D'.
const std::string kHvrRead = std::string(9, 'D');
const std::string kAdministrator = Text(std::string(51, 'E'), std::string(75, 'E'), std::string(9, 'E'));
#else
const std::string kHvrRead = std::string(9, 'D');
const std::string kAdministrator = Text(kQuenmarAll, kKorvelAll, std::string(9, 'D'));
#endif

INSTANTIATE_TEST_SUITE_P(
    Subsets, FetchTest,
    ::testing::Values(
        FetchCase{"NothingGranted", "token-alice", nullptr, Text(kQuenmarNothing, kKorvelNothing, kHvrRead)},
        FetchCase{"SomeGranted", "token-alice",
                  [](TestRepository& w) {
                    // A Korvel command maps to right id command - 267 and to letter position
                    // command - 268. So 268 gives right 1 at position 0, 280 gives right 13 at
                    // position 12, and 341 gives right 74 at position 73.
                    for (int32_t command : {268, 280, 341, 275, 319}) GrantAlice(w, w.korvel, Right(kKorvelType, command - 267));
                    // For Quenmar the right id and the letter position are the command itself, so
                    // command 11 sets position 11.
                    for (int32_t command : {11, 43}) GrantAlice(w, w.quenmar, Right(kQuenmarType, command));
                    // The Tamsor grant shows up only as the first HVR letter, and only under
                    // TESSARAN_LINE32.
                    GrantAlice(w, w.tamsor, Right(kTamsorType, 1));
                  },
                  // 275 is never read; 319 granted closes nothing: its letter turns to 'D'.
                  Text(With(kQuenmarNothing, {{11, 'E'}, {43, 'E'}}),
                       With(kKorvelNothing, {{0, 'E'}, {12, 'E'}, {73, 'E'}, {51, 'D'}}),
#ifdef TESSARAN_LINE32
                       With(kHvrRead, {{0, 'E'}})
#else
                       kHvrRead
#endif
                           )},
        FetchCase{"KorvelGateUnknown", "token-alice",
                  [](TestRepository& w) {
                    // Right 3 on the Korvel object is the family gate. Answering it with 2 makes
                    // the granted right 1 invisible, so the letters equal the nothing-granted
                    // text.
                    GrantAlice(w, w.korvel, 3, 2);
                    GrantAlice(w, w.korvel, Right(kKorvelType, 1));
                  },
                  Text(kQuenmarNothing, kKorvelNothing, kHvrRead)},
        FetchCase{"KorvelGateStops", "token-alice",
                  [](TestRepository& w) {
                    // With the gate answering 4, even the granted right 52, which would change
                    // position 51, leaves the Korvel letters as in the nothing-granted text.
                    GrantAlice(w, w.korvel, 3, 4);
                    GrantAlice(w, w.korvel, Right(kKorvelType, 52));
                  },
                  Text(kQuenmarNothing, kKorvelNothing, kHvrRead)},
        FetchCase{"QuenmarGateUnknown", "token-alice", [](TestRepository& w) { GrantAlice(w, w.quenmar, 3, 2); },
                  Text(std::string(51, 'D'), kKorvelNothing, kHvrRead)},
        FetchCase{"Administrator", "token-bob", nullptr, kAdministrator},
        FetchCase{"FailedFetch", "token-alice",
                  [](TestRepository& w) { FailOn(w.repo, "ISEnterpriseSession::get_CacheControllerAdmin"); },
                  Text(std::string(51, 'D'), kKorvelNothing, std::string(9, 'D'))}),
    [](const ::testing::TestParamInfo<FetchCase>& info) { return std::string(info.param.name); });

TEST(SecurityCommandsTest, AllRightsAreRegisteredAndCommittedBeforeTheFirstQuery) {
  TestRepository world;
  ProcessScope process(false);
  // Clears the calls made while the repository was built, so the spy counts only the session's own
  // queries.
  world.repo->activity().clear();
  int64_t queriesAtCommit = -1;
  sdk::FaultRule spy;
  spy.operation = "ISBatch::Commit";
  spy.hresult = 0;
  // hresult 0 is S_OK, so the rule lets Commit proceed and runs its action there. The action
  // records how many QueryRight calls came before the commit.
  spy.action = [&] { queriesAtCommit = world.repo->activity().calls("ISRightsAdmin::QueryRight"); };
  world.repo->faults().add(spy);
  NXSession session("token-alice", false);
  CommandsOf(session);
  EXPECT_EQ(queriesAtCommit, 0);
  const std::vector<std::string> events = world.repo->activity().batchEvents();
  ASSERT_GE(events.size(), 3u);
  // rfind with start 0 is a starts-with test: the batch must open with "begin", then "prepare",
  // and close with "commit".
  EXPECT_EQ(events.front().rfind("begin ", 0), 0u);
  EXPECT_EQ(events[1], "prepare");
  EXPECT_EQ(events.back().rfind("commit ", 0), 0u);
  // Three framing events plus three per-family groups whose sizes the sum spells out. Any extra or
  // missing registration changes this count.
  EXPECT_EQ(events.size(), 3u + (2 + 59) + (2 + 8) + (2 + 9));
  const std::string user = "#" + std::to_string(world.alice.user);
  auto registered = [&](int32_t right, int32_t object, const char* progId) {
    const std::string event = "register " + std::to_string(right) + " " + user + " #" + std::to_string(object) + " " +
                              progId;
    return std::find(events.begin(), events.end(), event) != events.end();
  };
  EXPECT_TRUE(registered(3, world.korvel, "LumoraEnterprise.Korvel"));
  EXPECT_TRUE(registered(63, world.tamsor, "LumoraEnterprise.Tamsor"));
  EXPECT_TRUE(registered(Right(kKorvelType, 1), world.korvel, "LumoraEnterprise.Korvel"));
  EXPECT_TRUE(registered(Right(kKorvelType, 52), world.korvel, "LumoraEnterprise.Korvel"));
  // Right 8 is the right of command 275, which the fetch never reads, so it must not be
  // registered.
  EXPECT_FALSE(registered(Right(kKorvelType, 8), world.korvel, "LumoraEnterprise.Korvel"));  // 275
  EXPECT_TRUE(registered(Right(kQuenmarType, 11), world.quenmar, "LumoraEnterprise.Quenmar"));
  EXPECT_TRUE(registered(Right(kTamsorType, 9), world.tamsor, "LumoraEnterprise.Tamsor"));
}

TEST(SecurityCommandsTest, LookupsAndTheSupervisorShortcuts) {
  TestRepository world;
  ProcessScope process(false);
  NXSession* supervisor = NXSession::GetSupervisorSession();
  EXPECT_TRUE(supervisor->isSupervisorSession());
  // The supervisor session answers true even for the out-of-table command 99999.
  EXPECT_TRUE(supervisor->isLQSecCmdEnabled(100));
  EXPECT_TRUE(supervisor->isLQSecCmdEnabled(99999));
#ifdef TESSARAN_LINE32
  EXPECT_TRUE(supervisor->isHVRSecCmdEnabled(2316));
  EXPECT_FALSE(supervisor->isHVRSecCmdEnabled(99999)) << "this line answers from the HVR letters alone";
#else
  EXPECT_TRUE(supervisor->isHVRSecCmdEnabled(99999));
#endif

  NXSession alice("token-alice", false);
  zq_utf8string err;
  EXPECT_FALSE(alice.isSupervisorSession(err));
  EXPECT_FALSE(alice.isLQSecCmdEnabled(100));
  EXPECT_FALSE(alice.isLQSecCmdEnabled(268));
  // Alice's HVR letters are all 'D', so both HVR commands are off.
  EXPECT_FALSE(alice.isHVRSecCmdEnabled(2325));
  EXPECT_FALSE(alice.isHVRSecCmdEnabled(2316));
  EXPECT_FALSE(alice.isOrvikSecCmdEnabled(0)) << "'O' is not enabled";
  // Answers true for alice even though she is granted nothing.
  EXPECT_TRUE(alice.isUserSecCmdEnabled(5, nullptr));
  EXPECT_FALSE(alice.HasAccessToSystemSetup(err));
  EXPECT_EQ(err, "not supervisor");

  NXSession bob("token-bob", false);
  EXPECT_TRUE(bob.isSupervisorSession());
  EXPECT_TRUE(bob.isLQSecCmdEnabled(99999));
  EXPECT_TRUE(bob.HasAccessToSystemSetup(err));

  NXSession invalid("no-such-token", false);
  // Cleared so the message compared below comes from this call alone.
  err = "";
  EXPECT_FALSE(invalid.HasAccessToSystemSetup(err));
  EXPECT_EQ(err, "Invalid enterprise session.");
  // An unknown token makes every lookup fail, as does the fetch itself.
  EXPECT_FALSE(invalid.isOrvikSecCmdEnabled(11, err));
  zq_utf8string commands;
  EXPECT_FALSE(invalid.ToolsGetUserSecurityCmds(commands, err));
}

TEST(SecurityCommandsTest, GrantedSystemSetupOpensIt) {
  TestRepository world;
  ProcessScope process(false);
  // Right 52 lands at Korvel position 51, which is inverted: the grant writes 'D' there. That
  // opens system setup, while isLQSecCmdEnabled(319) reads the 'D' and answers false.
  GrantAlice(world, world.korvel, Right(kKorvelType, 319 - 267));
  NXSession alice("token-alice", false);
  zq_utf8string err;
  EXPECT_TRUE(alice.HasAccessToSystemSetup(err));
  EXPECT_FALSE(alice.isLQSecCmdEnabled(319));
}

TEST(SecurityCommandsTest, ResetChangesOneLoadedLetterAndNeverFetches) {
  TestRepository world;
  ProcessScope process(false);
  NXSession fresh("token-alice", false);
  // Resetting a letter on a session that has not loaded its letters must not trigger the rights
  // fetch.
  const auto fetches = world.repo->activity().calls("ISEnterpriseSession::get_RightsAdmin");
  fresh.resetSecCmd(300, true);
  EXPECT_EQ(world.repo->activity().calls("ISEnterpriseSession::get_RightsAdmin"), fetches);

  NXSession alice("token-alice", false);
  const std::string before = CommandsOf(alice);
  struct Case {
    int32_t command;
    bool enabled;
    std::size_t position;  // in the text; npos: nothing changes
  };
  // korvelAt is 1 + 51 + 2 = 54, the index of the first Korvel letter. hvrAt is 54 + 75 + 2 = 131,
  // the index of the first HVR letter.
  const std::size_t korvelAt = 1 + 51 + 2, hvrAt = korvelAt + 75 + 2;
  // Command 300 maps to Korvel position 300 - 268 = 32, 2316 to HVR position 0, and 11 to Quenmar
  // position 11. Commands -1, 2325 and 2315 match no loaded letter.
  const Case cases[] = {
      {300, true, korvelAt + 32}, {2316, true, hvrAt},       {11, true, 1 + 11}, {-1, true, std::string::npos},
      {2325, true, std::string::npos}, {2315, true, std::string::npos}, {11, false, 1 + 11},
  };
  for (const Case& c : cases) {
    alice.resetSecCmd(c.command, c.enabled);
    std::string expected = before;
    if (c.position != std::string::npos) expected[c.position] = c.enabled ? 'E' : 'D';
    EXPECT_EQ(CommandsOf(alice), expected) << c.command;
    // Each chosen position holds 'D' in the nothing-granted text, so turning the command off again
    // restores `before` for the next case.
    alice.resetSecCmd(c.command, false);
  }
}

TEST(SecurityCommandsTest, AFailedFetchIsNotRepeated) {
  TestRepository world;
  ProcessScope process(false);
  sdk::FaultRule rule;
  rule.operation = "ISEnterpriseSession::get_RightsAdmin";
  world.repo->faults().add(rule);
  NXSession alice("token-alice", false);
  lqtools::test::LogCapture capture;
  zq_utf8string err;
  EXPECT_FALSE(alice.isLQSecCmdEnabled(268, err));
  EXPECT_EQ(err, "Injected failure.");
  EXPECT_FALSE(alice.isOrvikSecCmdEnabled(11));
  // The failed fetch leaves position 51 at 'E', which keeps system setup closed.
  EXPECT_FALSE(alice.HasAccessToSystemSetup(err)) << "position 51 stays 'E'";
  // Three lookups ran, but the failed fetch is attempted only once.
  EXPECT_EQ(world.repo->activity().calls("ISEnterpriseSession::get_RightsAdmin"), 1);
  EXPECT_TRUE(session_testing::HasRecord(capture, "E:get rights admin failed in _batchFetchRights. InfoSDK "
                                                  "Error:Injected failure."));
}

// ---- A right query that fails never grants -----------------------------------------------

class LyingRights : public com::ComObject<ISRightsAdmin> {
 public:
  // Writes a granting answer before reporting failure. The caller must look at the HRESULT first
  // and ignore the answer when the call fails.
  HRESULT QueryRight(LONG, BSTR, BSTR, BSTR, LONG mode, LONG* answer) override {
    EXPECT_EQ(mode, 31);
    *answer = 1;  // as if granted, then fails
    return fail_ ? com::SetErrorDescription(E_FAIL, "rights service down") : S_OK;
  }
  bool fail_ = true;
};

// Derives from the session only to make the protected _checkRight callable from the test.
struct RightsProbe : NXSession {
  using NXSession::NXSession;
  using NXSession::_checkRight;
};

TEST(SecurityCommandsTest, AFailedRightQueryNeverGrants) {
  TestRepository world;
  ProcessScope process(false);
  RightsProbe session("token-alice", false);
  CComPtr<LyingRights> rights = com::MakeComObject<LyingRights>();
  zq_utf8string letters("DDD"), err;
  CComBSTR user(u"#1"), object(u"#2"), progId(u"LumoraEnterprise.Korvel");
  // Command 269 maps to letter position 269 - 268 = 1. The failing call must leave "DDD" unchanged
  // and copy the error description into err.
  session._checkRight(rights, letters, kKorvelType, 1, 269, user, object, progId, err);
  EXPECT_EQ(letters, "DDD");
  EXPECT_EQ(err, "rights service down");
  rights->fail_ = false;
  // Once the query succeeds, the answer of 1 grants the right and position 1 turns to 'E'.
  session._checkRight(rights, letters, kKorvelType, 1, 269, user, object, progId, err);
  EXPECT_EQ(letters, "DED");
}

}  // namespace
