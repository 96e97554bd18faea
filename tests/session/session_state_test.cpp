// Session state: round trips through the property bag, merges, the shared
// holder, the stored layout, and the failures (no holder, corrupt counts,
// writes that fail half-way, a lock that is refused).
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <system_error>

#include "quastelw/sassert.h"
#include "session_test_support.h"

namespace {

using session_testing::ProcessScope;
using session_testing::Records;
using session_testing::TestRepository;

// Mirrors one ci_AuthObjIds record as plain values so whole states compare with ==. Ids compare in
// order, so the same ids in another order count as a different record.
struct Record {
  int32_t sourceId;
  bool auth;
  std::vector<int32_t> ids;
  bool operator==(const Record& o) const { return sourceId == o.sourceId && auth == o.auth && ids == o.ids; }
};
using Records_ = std::vector<Record>;

// Sets the outer length before filling by index, and does the same for each record's id list. An
// empty vector gives a sequence of length zero.
OBVarSeq<ci_AuthObjIds> ToSeq(const Records_& records) {
  OBVarSeq<ci_AuthObjIds> seq;
  seq.length(static_cast<CORBA_ULong>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) {
    seq[i].sourceId = records[i].sourceId;
    seq[i].bSourceAuth = records[i].auth;
    seq[i].objectIds.length(static_cast<CORBA_ULong>(records[i].ids.size()));
    for (std::size_t j = 0; j < records[i].ids.size(); ++j) seq[i].objectIds[j] = records[i].ids[j];
  }
  return seq;
}

// Turns bSourceAuth into a bool with != 0, so any nonzero stored flag reads as true. The VT_BOOL
// value -1 used in the stored layout is one such case.
Records_ FromSeq(const OBVarSeq<ci_AuthObjIds>& seq) {
  Records_ out;
  for (CORBA_ULong i = 0; i < seq.length(); ++i) {
    Record r{seq[i].sourceId, seq[i].bSourceAuth != 0, {}};
    for (CORBA_ULong j = 0; j < seq[i].objectIds.length(); ++j) r.ids.push_back(seq[i].objectIds[j]);
    out.push_back(r);
  }
  return out;
}

// A refused read fails the running test without stopping it and prints err. The records are still
// returned from whatever the sequence holds.
Records_ Read(NXSession& session) {
  OBVarSeq<ci_AuthObjIds> state;
  zq_utf8string err;
  EXPECT_TRUE(session.GetSessionState(state, err)) << err;
  return FromSeq(state);
}

// Exposes the bag reader to run it over hand-made bags.
struct StateProbe : NXSession {
  using NXSession::_getAuthObjIds;
};

// Members are built in declaration order, so the repository exists before ProcessScope(true)
// starts the process. They are destroyed in reverse, so the scope ends first.
class SessionStateTest : public ::testing::Test {
 protected:
  TestRepository world;
  ProcessScope process{true};
};

TEST_F(SessionStateTest, RoundTrips) {
  // The cases are an empty state, a record with no ids, and records with negative source ids and
  // the int32 extremes. Each case uses its own token, because a write only appends source ids not
  // yet stored and would otherwise merge into an earlier case's state.
  const Records_ cases[] = {
      {},
      {{7, false, {}}},
      {{1, true, {10, 20, 30}}, {2, false, {-4}}, {0, true, {}}, {-9, false, {2147483647, -2147483647 - 1}}},
  };
  const char* tokens[] = {"token-alice", "token-bob", "token-carol"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    NXSession session(tokens[i], true);
    zq_utf8string err;
    EXPECT_TRUE(session.SetSessionState(ToSeq(cases[i]), err)) << err;
    EXPECT_EQ(Read(session), cases[i]) << "case " << i;
    // Another session of the same logon, and the repository itself, agree.
    NXSession adopter(tokens[i], true);
    EXPECT_EQ(Read(adopter), cases[i]) << "case " << i;
  }
}

// The state is kept as a property bag on the session's temporary folder. Counts are stored as
// SI_TOTAL and items are named from 1, so record 1's objectIds.2 holds 12, its second id. Flags
// are stored as VT_BOOL, -1 for true and 0 for false.
TEST_F(SessionStateTest, TheStoredLayout) {
  NXSession session("token-alice", true);
  zq_utf8string err;
  ASSERT_TRUE(session.SetSessionState(ToSeq({{5, true, {11, 12}}, {6, false, {}}}), err)) << err;
  LONG folderId = 0;
  ASSERT_EQ(session.GetInfoStore()->get_TemporaryFolderID(&folderId), S_OK);
  CComPtr<ISInfoObjects> found;
  const std::string query = "Select lq_auth_obj_ids from ci_infoobjects where si_id = " + std::to_string(folderId);
  ASSERT_EQ(session.GetInfoStore()->Query(CComBSTR(query.c_str()), &found), S_OK);
  CComPtr<ISInfoObject> folder;
  ASSERT_EQ(found->get_Item(CComVariant(int32_t{1}), &folder), S_OK);
  struct Expect {
    const char16_t* path;
    VARTYPE type;
    int32_t value;
  };
  const Expect expected[] = {
      {u"lq_auth_obj_ids.SI_TOTAL", VT_I4, 2},     {u"lq_auth_obj_ids.1.sourceId", VT_I4, 5},
      {u"lq_auth_obj_ids.1.bSourceAuth", VT_BOOL, -1}, {u"lq_auth_obj_ids.1.objectIds.SI_TOTAL", VT_I4, 2},
      {u"lq_auth_obj_ids.1.objectIds.2", VT_I4, 12}, {u"lq_auth_obj_ids.2.bSourceAuth", VT_BOOL, 0},
  };
  for (const Expect& e : expected) {
    CComVariant value;
    ASSERT_EQ(folder->GetPropertyValue(CComBSTR(e.path), &value), S_OK);
    EXPECT_EQ(value.vt, e.type);
    EXPECT_EQ(e.type == VT_BOOL ? value.boolVal : value.lVal, e.value);
  }
  // Record 2 has no ids, so the folder has no objectIds bag under it and reading that path fails.
  CComVariant none;
  EXPECT_TRUE(FAILED(folder->GetPropertyValue(CComBSTR(u"lq_auth_obj_ids.2.objectIds"), &none)));
}

// Before anything is written, a read leaves the given sequence as it was, here {3, true, {1}}.
// After an empty state is written, reading into an empty sequence also gives an empty state.
TEST_F(SessionStateTest, NoStoredStateReadsAsTheStateGiven) {
  NXSession session("token-alice", true);
  OBVarSeq<ci_AuthObjIds> state = ToSeq({{3, true, {1}}});
  zq_utf8string err;
  EXPECT_TRUE(session.GetSessionState(state, err));
  EXPECT_EQ(FromSeq(state), (Records_{{3, true, {1}}}));
  EXPECT_TRUE(session.SetSessionState(ToSeq({}), err));
  state = ToSeq({});
  EXPECT_TRUE(session.GetSessionStateWithoutLock(state, err));
  EXPECT_TRUE(FromSeq(state).empty());
}

TEST_F(SessionStateTest, AMergeOnlyAppendsNewSourceIds) {
  NXSession session("token-alice", true);
  zq_utf8string err;
  ASSERT_TRUE(session.SetSessionState(ToSeq({{1, true, {10}}}), err));
  // Source 1 is already stored, so {1, false, {99}} is dropped and the stored {1, true, {10}}
  // stays. Both records for source 2 are appended because source 2 was not stored before this
  // write.
  ASSERT_TRUE(session.SetSessionState(ToSeq({{1, false, {99}}, {2, false, {}}, {2, true, {5}}}), err));
  EXPECT_EQ(Read(session), (Records_{{1, true, {10}}, {2, false, {}}, {2, true, {5}}}));
  // A host that reads and writes as one step holds the write view itself.
  ITSyncObject* lock = session.getSessionStateLock();
  ASSERT_NE(lock, nullptr);
  // Holding the write view, the test uses only the WithoutLock members. Appending source 3 to the
  // three stored records makes four.
  ScopedSyncLock hold(lock);
  ASSERT_TRUE(session.SetSessionStateWithoutLock(ToSeq({{3, true, {}}}), err));
  OBVarSeq<ci_AuthObjIds> state;
  ASSERT_TRUE(session.GetSessionStateWithoutLock(state, err));
  EXPECT_EQ(FromSeq(state).size(), 4u);
}

// A host that holds the write view itself and then calls a member that takes
// the lock on the same thread: the lock refuses, and the member answers false
// with a text that says so, as its other failures do, instead of throwing.
TEST_F(SessionStateTest, AMemberWhoseLockIsRefusedAnswersFalseAndSaysWhy) {
  NXSession session("token-alice", true);
  zq_utf8string err;
  ASSERT_TRUE(session.SetSessionState(ToSeq({{1, true, {10}}}), err)) << err;
  // This is the text expected for a lock refused to the thread that already holds it.
  const std::string reason = std::generic_category().message(EDEADLK);
  struct Member {
    const char* name;
    std::function<bool(zq_utf8string&)> call;
  };
  OBVarSeq<ci_AuthObjIds> read;
  const Member members[] = {
      {"GetSessionState", [&](zq_utf8string& e) { return session.GetSessionState(read, e); }},
      {"SetSessionState", [&](zq_utf8string& e) { return session.SetSessionState(ToSeq({{2, false, {}}}), e); }},
  };
  {
    // The test thread holds the write view for the whole loop, so each member asks for the lock on
    // the thread that has it.
    ScopedSyncLock hold(session.getSessionStateLock());
    for (const Member& m : members) {
      SCOPED_TRACE(m.name);
      lqtools::test::LogCapture capture;
      zq_utf8string memberErr;
      bool answered = true;
      // answered starts as true, so a member that throws still fails the EXPECT_FALSE below as
      // well as this check.
      EXPECT_NO_THROW(answered = m.call(memberErr));
      EXPECT_FALSE(answered);
      EXPECT_EQ(memberErr, "The session state lock was refused: " + reason);
      EXPECT_EQ(Records(capture), (std::vector<std::string>{std::string("E:the session state lock was refused in ") +
                                                            m.name + ": " + reason}));
    }
  }
  // Given back, the lock serves the members again; the refused write wrote nothing.
  EXPECT_EQ(Read(session), (Records_{{1, true, {10}}}));
}

TEST_F(SessionStateTest, AFailedWriteLeavesNothingHalfWritten) {
  NXSession session("token-alice", true);
  // The adopter shares the logon's entry and is read after each failure to check that the stored
  // state kept its last committed value.
  NXSession adopter("token-alice", true);
  zq_utf8string err;
  ASSERT_TRUE(session.SetSessionState(ToSeq({{1, true, {10, 11}}, {2, false, {}}}), err));
  struct Failure {
    const char* operation;
    int skip;
  };
  // A failed commit, and a write that fails in the middle of the bag.
  for (const Failure& f : {Failure{"ISInfoStore::Commit", 0}, Failure{"ISProperties::Add", 3}}) {
    sdk::FaultRule rule;
    rule.operation = f.operation;
    rule.skip = f.skip;
    rule.times = 1;
    world.repo->faults().add(rule);
    // Each rule fires only once (times is 1), so the next loop round and the write after the loop
    // meet no leftover fault from this round.
    EXPECT_FALSE(session.SetSessionState(ToSeq({{3, true, {30}}}), err)) << f.operation;
    EXPECT_EQ(Read(adopter), (Records_{{1, true, {10, 11}}, {2, false, {}}})) << f.operation;
  }
  // The next write starts from what is stored, not from the failed edits.
  ASSERT_TRUE(session.SetSessionState(ToSeq({{4, false, {}}}), err)) << err;
  EXPECT_EQ(Read(adopter), (Records_{{1, true, {10, 11}}, {2, false, {}}, {4, false, {}}}));
}

// A password logon and an uncached token logon have no state holder. Each of the five members logs
// an error that names it, raises the assert count by one and leaves err untouched. An invalid
// token fails earlier with its own message.
TEST_F(SessionStateTest, SessionsWithoutAHolderFailWithTheirMembersName) {
  zq_utf8string user("alice"), password("alice-pw"), cms("TESTCMS"), auth("secEnterprise");
  NXSession passwordSession(user, password, cms, auth);
  NXSession uncached("token-alice", false);
  for (NXSession* session : {&passwordSession, &uncached}) {
    lqtools::test::LogCapture capture;
    const std::size_t asserts = QUASTEL_NS::GetAssertCount();
    zq_utf8string err("untouched");
    OBVarSeq<ci_AuthObjIds> state;
    EXPECT_EQ(session->getSessionStateLock(), nullptr);
    EXPECT_FALSE(session->GetSessionState(state, err));
    EXPECT_FALSE(session->GetSessionStateWithoutLock(state, err));
    EXPECT_FALSE(session->SetSessionState(state, err));
    EXPECT_FALSE(session->SetSessionStateWithoutLock(state, err));
    EXPECT_EQ(err, "untouched");
    EXPECT_EQ(Records(capture), (std::vector<std::string>{
                                    "E:SessionStateInfo is null in getSessionStateLock",
                                    "E:SessionStateInfo is null in GetSessionState",
                                    "E:SessionStateInfo is null in GetSessionStateWithoutLock",
                                    "E:SessionStateInfo is null in SetSessionState",
                                    "E:SessionStateInfo is null in SetSessionStateWithoutLock",
                                }));
    EXPECT_EQ(QUASTEL_NS::GetAssertCount(), asserts + 5);
  }
  NXSession invalid("no-such-token", true);
  zq_utf8string err;
  OBVarSeq<ci_AuthObjIds> state;
  EXPECT_FALSE(invalid.GetSessionState(state, err));
  EXPECT_EQ(err, "Invalid enterprise session.");
}

TEST_F(SessionStateTest, WithoutRequiredStateTheMembersFailWithoutAskingTheRepository) {
  // The requirement is switched off only while this session is built and is back on before its
  // members are called. The members then fail, and the unchanged query count shows that none of
  // them queried the repository.
  NXSession::RequireSessionStateInfo(false);
  NXSession session("token-alice", true);
  NXSession::RequireSessionStateInfo(true);
  ASSERT_NE(session.getSessionStateLock(), nullptr);
  const auto queries = world.repo->activity().queryTexts().size();
  zq_utf8string err;
  OBVarSeq<ci_AuthObjIds> state;
  EXPECT_FALSE(session.GetSessionState(state, err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(session.SetSessionState(ToSeq({{1, true, {}}}), err));
  EXPECT_EQ(world.repo->activity().queryTexts().size(), queries);
}

// ---- Reading hand-made bags -------------------------------------------------------------

CComPtr<ISProperties> AddBag(ISProperties* parent, const char16_t* name) {
  CComPtr<ISProperty> property;
  EXPECT_EQ(parent->Add(CComBSTR(name), CComVariant(u""), SI_PROPERTY_FLAG_BAG, &property), S_OK);
  CComPtr<ISProperties> bag;
  EXPECT_EQ(property->get_Properties(&bag), S_OK);
  return bag;
}

void AddLong(ISProperties* bag, const char16_t* name, int32_t value) {
  CComPtr<ISProperty> property;
  EXPECT_EQ(bag->Add(CComBSTR(name), CComVariant(value), 0, &property), S_OK);
}

TEST_F(SessionStateTest, StoredCountsAreCheckedBeforeTheyAreTrusted) {
  NXSession admin("token-bob", false);
  struct Case {
    const char* name;
    std::function<void(ISProperties* root)> build;
    bool result;
    Records_ state;
  };
  // Adds an item bag with a sourceId and bSourceAuth true. The result of the bSourceAuth Add is
  // not checked.
  auto record = [](ISProperties* records, const char16_t* item, int32_t sourceId) {
    CComPtr<ISProperties> r = AddBag(records, item);
    AddLong(r, u"sourceId", sourceId);
    CComPtr<ISProperty> p;
    r->Add(CComBSTR(u"bSourceAuth"), CComVariant(true), 0, &p);
    return r;
  };
  const Case cases[] = {
      {"no count: nothing stored", [](ISProperties* root) { AddBag(root, u"lq_auth_obj_ids"); }, true, {{9, true, {}}}},
      {"ids bag without a count: no ids",
       [&](ISProperties* root) {
         CComPtr<ISProperties> records = AddBag(root, u"lq_auth_obj_ids");
         AddBag(record(records, u"1", 4), u"objectIds");
         AddLong(records, u"SI_TOTAL", 1);
       },
       true, {{4, true, {}}}},
      {"negative count",
       [](ISProperties* root) { AddLong(AddBag(root, u"lq_auth_obj_ids"), u"SI_TOTAL", -1); }, false, {}},
      {"a count beyond the bag",
       [](ISProperties* root) { AddLong(AddBag(root, u"lq_auth_obj_ids"), u"SI_TOTAL", 1000000000); }, false, {}},
      {"an id count beyond its bag",
       [&](ISProperties* root) {
         CComPtr<ISProperties> records = AddBag(root, u"lq_auth_obj_ids");
         // An id count of 2000000000 for an objectIds bag that holds no ids at all.
         AddLong(AddBag(record(records, u"1", 4), u"objectIds"), u"SI_TOTAL", 2000000000);
         AddLong(records, u"SI_TOTAL", 1);
       },
       false, {}},
      {"a zero count: empty", [](ISProperties* root) { AddLong(AddBag(root, u"lq_auth_obj_ids"), u"SI_TOTAL", 0); }, true,
       {}},
  };
  for (const Case& c : cases) {
    CComPtr<ISInfoObjects> found;
    ASSERT_EQ(admin.GetInfoStore()->Query(CComBSTR(u"select SI_ID from ci_infoobjects where SI_ID = 23"), &found),
              S_OK);
    CComPtr<ISInfoObject> object;
    ASSERT_EQ(found->get_Item(CComVariant(int32_t{1}), &object), S_OK);
    CComPtr<ISProperties> root;
    ASSERT_EQ(object->get_Properties(&root), S_OK);
    c.build(root);
    // Each case starts from {9, true, {}}, so a bag with no count shows the given state coming
    // back unchanged.
    OBVarSeq<ci_AuthObjIds> state = ToSeq({{9, true, {}}});
    zq_utf8string err;
    // Calls the protected bag reader through StateProbe. On false the test only checks that err
    // holds some text.
    EXPECT_EQ(StateProbe::_getAuthObjIds(root, state, err), c.result) << c.name;
    if (c.result) {
      EXPECT_EQ(FromSeq(state), c.state) << c.name;
    } else {
      EXPECT_FALSE(err.empty()) << c.name;
    }
  }
}

}  // namespace
