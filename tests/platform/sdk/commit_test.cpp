// Working copies and commits through the COM layer: visibility, merging,
// nested bags, new objects, copies, removals with their descendants,
// repository locks and atomic failure.
#include <gtest/gtest.h>

#include "quastelw/scrambler.h"
#include "sdk_test_support.h"

namespace {

using sdk_test::Fixture;
using sdk_test::Item;
using sdk_test::Query;
using sdk_test::Text;

class CommitTest : public ::testing::Test {
 protected:
  // f is declared before use_, and members are built in declaration order, so f.repo already
  // exists when use_ is built from it. Each test can read back through one session what the other
  // committed.
  CommitTest() : use_(f.repo) {
    alice = sdk_test::LogOn(u"alice", u"alice-pw");
    bob = sdk_test::LogOn(u"bob", u"bob-pw");
    aliceStore = sdk_test::InfoStoreOf(alice);
    bobStore = sdk_test::InfoStoreOf(bob);
  }
  // columns defaults to static. For example, byId("Sub", "SI_ID") gives "select SI_ID from
  // ci_infoobjects where SI_ID = " followed by the id stored for Sub.
  std::string byId(const char* name, const char* columns = "static") {
    return std::string("select ") + columns +
           " from ci_infoobjects where SI_ID = " + std::to_string(f.id.at(name));
  }
  // Each call runs a fresh query, so the result shows the stored description, not any collection's
  // pending edit.
  std::string description(ISInfoStore* store, const char* name) {
    auto item = Item(Query(store, byId(name)), 1);
    CComBSTR text;
    item->get_Description(&text);
    return Text(text);
  }
  LONG count(ISInfoStore* store, const std::string& query) {
    // n starts at -1 so a get_Count that writes nothing stays distinct from an empty result.
    LONG n = -1;
    Query(store, query)->get_Count(&n);
    return n;
  }

  Fixture f;
  sdk::testing::ScopedRepository use_;
  CComPtr<ISEnterpriseSession> alice, bob;
  CComPtr<ISInfoStore> aliceStore, bobStore;
};

TEST_F(CommitTest, ChangesStayInvisibleUntilTheCollectionIsCommitted) {
  auto objects = Query(aliceStore, byId("Q3 Report"));
  auto item = Item(objects, 1);
  ASSERT_EQ(item->put_Description(CComBSTR(u"draft")), S_OK);
  // Even alice's own fresh query sees the old empty description; an edit lives only in its
  // collection until that collection is committed.
  EXPECT_EQ(description(bobStore, "Q3 Report"), "");
  EXPECT_EQ(description(aliceStore, "Q3 Report"), "");
  ASSERT_EQ(aliceStore->Commit(objects), S_OK);
  EXPECT_EQ(description(bobStore, "Q3 Report"), "draft");
}

TEST_F(CommitTest, ACommitMergesOnlyWhatTheCallerChanged) {
  // mine asks for SI_ID and SI_DESCRIPTION only. bob commits a keyword change first, and alice's
  // later commit must keep it while storing her description.
  auto mine = Query(aliceStore, byId("Q3 Report", "SI_ID, SI_DESCRIPTION"));
  auto theirs = Query(bobStore, byId("Q3 Report"));
  Item(theirs, 1)->put_Keywords(CComBSTR(u"bob's words"));
  ASSERT_EQ(bobStore->Commit(theirs), S_OK);
  Item(mine, 1)->put_Description(CComBSTR(u"alice's text"));
  ASSERT_EQ(aliceStore->Commit(mine), S_OK);
  auto stored = f.repo->find(f.id.at("Q3 Report"));
  EXPECT_EQ(stored->text("SI_DESCRIPTION"), "alice's text");
  EXPECT_EQ(stored->text("SI_KEYWORD"), "bob's words");
  EXPECT_EQ(stored->title, "Q3 Report");
  // After the commit the copy shows the stored object, bob's change included.
  CComBSTR keywords;
  Item(mine, 1)->get_Keywords(&keywords);
  EXPECT_EQ(Text(keywords), "bob's words");
}

TEST_F(CommitTest, NestedBagsAreMadeReadAndStoredAtAnyDepth) {
  auto objects = Query(aliceStore, byId("Other"));
  auto item = Item(objects, 1);
  CComPtr<ISProperties> bag;
  ASSERT_EQ(item->get_Properties(&bag), S_OK);
  CComPtr<ISProperty> outer;
  // This builds a bag inside a bag: lq_auth_obj_ids holds record 1, which holds sourceId and
  // bSourceAuth, and beside record 1 sits SI_TOTAL. bob's session then reads all of it back.
  ASSERT_EQ(bag->Add(CComBSTR(u"lq_auth_obj_ids"), CComVariant(u""), SI_PROPERTY_FLAG_BAG, &outer), S_OK);
  CComPtr<ISProperties> state;
  ASSERT_EQ(outer->get_Properties(&state), S_OK);
  CComPtr<ISProperty> record;
  state->Add(CComBSTR(u"1"), CComVariant(u""), 0x8000000, &record);
  CComPtr<ISProperties> fields;
  record->get_Properties(&fields);
  fields->Add(CComBSTR(u"sourceId"), CComVariant(std::int32_t{42}), 0, nullptr);
  fields->Add(CComBSTR(u"bSourceAuth"), CComVariant(true), 0, nullptr);
  state->Add(CComBSTR(u"SI_TOTAL"), CComVariant(std::int32_t{1}), 0, nullptr);
  ASSERT_EQ(aliceStore->Commit(objects), S_OK);

  auto again = Item(Query(bobStore, "Select lq_auth_obj_ids from ci_infoobjects where si_id = " +
                                        std::to_string(f.id.at("Other"))),
                    1);
  CComVariant value;
  ASSERT_EQ(again->GetPropertyValue(CComBSTR(u"lq_auth_obj_ids"), &value), S_OK);
  ASSERT_EQ(value.vt, VT_DISPATCH);
  CComQIPtr<ISProperties> read(value.pdispVal);
  ASSERT_TRUE(read);
  LONG n = 0;
  read->get_Count(&n);
  // The two entries are record 1 and SI_TOTAL.
  EXPECT_EQ(n, 2);
  CComPtr<ISProperty> first;
  ASSERT_EQ(read->get_Item(CComVariant(std::int32_t{1}), &first), S_OK);
  CComVariant nested;
  first->get_Value(&nested);
  ASSERT_EQ(nested.vt, VT_DISPATCH);
  CComVariant source;
  ASSERT_EQ(again->GetPropertyValue(CComBSTR(u"lq_auth_obj_ids.1.sourceId"), &source), S_OK);
  EXPECT_EQ(source.vt, VT_I4);
  EXPECT_EQ(source.lVal, 42);
  CComVariant flag;
  // The top name is given in upper case here, yet the dotted path still resolves, so names are
  // matched regardless of letter case.
  again->GetPropertyValue(CComBSTR(u"LQ_AUTH_OBJ_IDS.1.bSourceAuth"), &flag);
  EXPECT_EQ(flag.vt, VT_BOOL);
  EXPECT_EQ(flag.boolVal, VARIANT_TRUE);
  // Add on an existing name sets the value; Remove answers S_FALSE for a missing name.
  CComPtr<ISProperties> top;
  again->get_Properties(&top);
  top->Add(CComBSTR(u"SI_DESCRIPTION"), CComVariant(u"one"), 0, nullptr);
  // The lower-case name sets the same property as the one before, so the description ends as two.
  top->Add(CComBSTR(u"si_description"), CComVariant(u"two"), 0, nullptr);
  CComBSTR text;
  again->get_Description(&text);
  EXPECT_EQ(Text(text), "two");
  EXPECT_EQ(top->Remove(CComVariant(u"no such property")), S_FALSE);
}

TEST_F(CommitTest, EncryptedPropertiesAreStoredAsCipherText) {
  sdk_test::UseTestKey();
  auto objects = Query(aliceStore, byId("Other"));
  CComPtr<ISProperties> bag;
  Item(objects, 1)->get_Properties(&bag);
  ASSERT_EQ(bag->Add(CComBSTR(u"SI_SCHEDULE_USER_PASSWORD"), CComVariant(u"pa55"), SI_PROPERTY_FLAG_ENCRYPTED,
                     nullptr),
            S_OK);
  ASSERT_EQ(aliceStore->Commit(objects), S_OK);
  const std::string stored = f.repo->find(f.id.at("Other"))->text("SI_SCHEDULE_USER_PASSWORD");
  // rfind from position 0 only tests the start: the stored text must begin with enc1:. Decrypting
  // with the test key must give back pa55.
  EXPECT_EQ(stored.rfind("enc1:", 0), 0u);
  QUASTEL_NS::SWCharString plain;
  ASSERT_TRUE(
      QUASTEL_NS::SScrambler::DecryptPasswordDB(QUASTEL_NS::SWCharString::fromUTF8String(stored), plain));
  EXPECT_EQ(plain.toUTF8String().str(), "pa55");
}

TEST_F(CommitTest, NewObjectsHaveTheirIdAtOnceAndAppearOnlyAfterTheCommit) {
  CComPtr<ISPluginMgr> plugins;
  ASSERT_EQ(aliceStore->get_PluginMgr(&plugins), S_OK);
  CComPtr<ISPluginInfo> folderKind;
  ASSERT_EQ(plugins->get_PluginInfo(CComVariant(u"LumoraEnterprise.Folder"), &folderKind), S_OK);
  CComPtr<ISPluginInfo> unknown;
  EXPECT_EQ(plugins->get_PluginInfo(CComVariant(u"LumoraEnterprise.Nothing"), &unknown), SDK_E_NOT_FOUND);
  CComPtr<ISInfoObjects> fresh;
  ASSERT_EQ(aliceStore->NewInfoObjectCollection(&fresh), S_OK);
  CComPtr<ISInfoObject> made;
  ASSERT_EQ(fresh->Add(folderKind, &made), S_OK);
  LONG id = 0;
  made->get_ID(&id);
  // The id is handed out at Add, before any commit.
  EXPECT_GT(id, 0);
  made->put_Title(CComBSTR(u"New folder"));
  made->put_ParentID(f.id.at("Reports"));
  made->SetPropertyValue(CComBSTR(u"SI_CUID"), CComVariant(u"AZLZ7jajGphFnR5mM7wP5mk"));
  const std::string find = "select SI_ID from ci_infoobjects where SI_ID = " + std::to_string(id);
  // Until the commit, even the creating session's own query finds nothing for that id.
  EXPECT_EQ(count(aliceStore, find), 0);
  ASSERT_EQ(aliceStore->Commit(fresh), S_OK);
  EXPECT_EQ(count(bobStore, find), 1);
  EXPECT_EQ(count(bobStore, "select SI_ID from ci_infoobjects where si_cuid = 'AZLZ7jajGphFnR5mM7wP5mk'"), 1);
  // The stored owner is alice's user, the session that committed.
  EXPECT_EQ(f.repo->find(id)->ownerId, f.alice.user);
  // Once stored, the CUID is fixed.
  EXPECT_EQ(made->SetPropertyValue(CComBSTR(u"SI_CUID"), CComVariant(u"other")), SDK_E_READ_ONLY);
  EXPECT_EQ(made->SetPropertyValue(CComBSTR(u"SI_ID"), CComVariant(std::int32_t{5})), SDK_E_READ_ONLY);
}

// The collection holds a valid rename and a new folder whose CUID repeats Sub's. The commit is
// refused as a conflict, neither the rename nor the new object is stored, and the error text names
// the CUID.
TEST_F(CommitTest, AFailedCommitStoresNothing) {
  CComPtr<ISPluginMgr> plugins;
  aliceStore->get_PluginMgr(&plugins);
  CComPtr<ISPluginInfo> folderKind;
  plugins->get_PluginInfo(CComVariant(u"LumoraEnterprise.Folder"), &folderKind);
  auto objects = Query(aliceStore, byId("Q3 Report"));
  Item(objects, 1)->put_Title(CComBSTR(u"renamed"));
  CComPtr<ISInfoObject> clash;
  objects->Add(folderKind, &clash);
  clash->SetPropertyValue(CComBSTR(u"SI_CUID"), CComVariant(f.repo->cuidOf(f.id.at("Sub")).c_str()));
  LONG clashId = 0;
  clash->get_ID(&clashId);
  EXPECT_EQ(aliceStore->Commit(objects), SDK_E_CONFLICT);
  EXPECT_NE(sdk_test::TakeErrorText().find("CUID"), std::string::npos);
  EXPECT_EQ(f.repo->find(f.id.at("Q3 Report"))->title, "Q3 Report");
  EXPECT_EQ(f.repo->find(clashId), nullptr);
}

// Removing from the collection shortens it at once, but the repository keeps everything,
// Budget_2024 included, until the commit. The commit then deletes Reports with every object listed
// below it, and Other, outside that tree, stays.
TEST_F(CommitTest, RemovingAnObjectDeletesItsDescendantsAtTheCommit) {
  auto objects = Query(aliceStore, byId("Reports"));
  LONG before = 0;
  objects->get_Count(&before);
  ASSERT_EQ(objects->Remove(CComVariant(std::int32_t{1})), S_OK);
  LONG after = -1;
  objects->get_Count(&after);
  EXPECT_EQ(after, before - 1);
  EXPECT_NE(f.repo->find(f.id.at("Budget_2024")), nullptr);
  ASSERT_EQ(aliceStore->Commit(objects), S_OK);
  for (const char* name : {"Reports", "Sub", "Deep", "Q3 Report", "O'Brien Notes", "Budget_2024"}) {
    EXPECT_EQ(f.repo->find(f.id.at(name)), nullptr) << name;
  }
  EXPECT_NE(f.repo->find(f.id.at("Other")), nullptr);
}

// Remove accepts the object itself, wrapped as IDispatch, and the item that was second moves to
// position 1. Position 5 holds no item, so removing it gives DISP_E_BADINDEX.
TEST_F(CommitTest, RemoveTakesAnObjectVariantAndTheNextItemMovesUp) {
  auto objects = Query(
      aliceStore, "select SI_ID from ci_infoobjects where SI_PARENTID = " + std::to_string(f.id.at("Sub")));
  auto second = Item(objects, 2);
  ASSERT_EQ(
      objects->Remove(CComVariant(static_cast<IDispatch*>(static_cast<ISInfoObject*>(Item(objects, 1))))),
      S_OK);
  LONG id = 0, expected = 0;
  Item(objects, 1)->get_ID(&id);
  second->get_ID(&expected);
  EXPECT_EQ(id, expected);
  EXPECT_EQ(objects->Remove(CComVariant(std::int32_t{5})), DISP_E_BADINDEX);
}

TEST_F(CommitTest, ACopyCarriesKindTitlePropertiesAndFilesAndMovesWithItsParentProperty) {
  auto source = Item(Query(aliceStore, byId("O'Brien Notes")), 1);
  CComPtr<ISInfoObjects> target;
  aliceStore->NewInfoObjectCollection(&target);
  CComPtr<ISInfoObject> copy;
  // The copy keeps the source's title, progId and file bytes but gets its own CUID. Setting
  // SI_PARENTID before the commit puts it in bob's inbox.
  ASSERT_EQ(target->Copy(source, 2, &copy), S_OK);
  ASSERT_EQ(copy->SetPropertyValue(CComBSTR(u"SI_PARENTID"), CComVariant(f.bob.inbox)), S_OK);
  ASSERT_EQ(aliceStore->Commit(target), S_OK);
  LONG id = 0;
  copy->get_ID(&id);
  auto stored = f.repo->find(id);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->title, "O'Brien Notes");
  EXPECT_EQ(stored->progId, "LumoraEnterprise.Excel");
  EXPECT_EQ(stored->parentId, f.bob.inbox);
  ASSERT_EQ(stored->files.size(), 1u);
  EXPECT_EQ(std::string(stored->files[0].bytes.begin(), stored->files[0].bytes.end()), "xls");
  EXPECT_NE(stored->cuid, f.repo->cuidOf(f.id.at("O'Brien Notes")));
}

TEST_F(CommitTest, AMissingPropertyFailsWithADescription) {
  auto item = Item(Query(aliceStore, byId("Sub")), 1);
  CComVariant value;
  // A missing property returns SDK_E_NOT_FOUND, leaves the variant VT_EMPTY, and records an error
  // text naming the property.
  EXPECT_EQ(item->GetPropertyValue(CComBSTR(u"SI_FORMAT"), &value), SDK_E_NOT_FOUND);
  EXPECT_EQ(value.vt, VT_EMPTY);
  EXPECT_NE(sdk_test::TakeErrorText().find("SI_FORMAT"), std::string::npos);
  CComVariant parentCuid;
  // SI_PARENT_CUID is answered with the parent's CUID, here that of Reports.
  EXPECT_EQ(item->GetPropertyValue(CComBSTR(u"SI_PARENT_CUID"), &parentCuid), S_OK);
  EXPECT_EQ(Text(parentCuid.bstrVal), f.repo->cuidOf(f.id.at("Reports")));
}

// alice's WITH LOCK query makes bob's locking query and bob's commit fail with SDK_E_LOCKED. After
// alice unlocks and commits, bob's pending change commits and his locking query succeeds.
TEST_F(CommitTest, ALockedObjectIsClosedToOtherSessionsUntilUnlockedAndCommitted) {
  const std::string lockQuery =
      "select dynamic from CI_INFOOBJECTS where SI_CUID = '" + f.repo->cuidOf(f.id.at("Sub")) + "' WITH LOCK";
  auto locked = Query(aliceStore, lockQuery);
  ASSERT_TRUE(locked);
  CComPtr<ISInfoObjects> refused;
  EXPECT_EQ(bobStore->Query(CComBSTR(lockQuery.c_str()), &refused), SDK_E_LOCKED);
  auto plain = Query(bobStore, byId("Sub"));
  Item(plain, 1)->put_Description(CComBSTR(u"bob"));
  EXPECT_EQ(bobStore->Commit(plain), SDK_E_LOCKED);
  ASSERT_EQ(Item(locked, 1)->Unlock(), S_OK);
  ASSERT_EQ(aliceStore->Commit(locked), S_OK);
  EXPECT_EQ(bobStore->Commit(plain), S_OK);
  EXPECT_TRUE(Query(bobStore, lockQuery));
}

TEST_F(CommitTest, AHoldingCollectionCanBeCommittedThroughAnotherSessionsStore) {
  auto item = Item(Query(aliceStore, byId("Deep")), 1);
  item->put_Title(CComBSTR(u"Deeper"));
  CComPtr<ISInfoObjects> holder;
  // The collection holding alice's item is committed through bob's store, and the rename is
  // stored.
  ASSERT_EQ(item->get_ParentInfoObjects(&holder), S_OK);
  ASSERT_EQ(bobStore->Commit(holder), S_OK);
  EXPECT_EQ(f.repo->find(f.id.at("Deep"))->title, "Deeper");
}

TEST_F(CommitTest, AnObjectCannotBeMovedBelowItselfOrUnderAMissingParent) {
  auto objects = Query(aliceStore, byId("Reports"));
  // Deep lies below Reports, so making Deep the parent of Reports would put Reports below itself;
  // the commit gives E_INVALIDARG. A parent id with no object gives SDK_E_NOT_FOUND, and after
  // both failures Reports keeps its stored parent.
  Item(objects, 1)->put_ParentID(f.id.at("Deep"));
  EXPECT_EQ(aliceStore->Commit(objects), E_INVALIDARG);
  Item(objects, 1)->put_ParentID(987654);
  EXPECT_EQ(aliceStore->Commit(objects), SDK_E_NOT_FOUND);
  EXPECT_EQ(f.repo->find(f.id.at("Reports"))->parentId, sdk::ids::kCorporateRoot);
}

TEST_F(CommitTest, ChangesToAnObjectDeletedMeanwhileFailTheCommit) {
  auto objects = Query(aliceStore, byId("Deep"));
  Item(objects, 1)->put_Title(CComBSTR(u"late"));
  // The object is erased after the edit but before the commit, so the commit fails with
  // SDK_E_NOT_FOUND rather than storing the title.
  f.repo->erase(f.id.at("Deep"));
  EXPECT_EQ(aliceStore->Commit(objects), SDK_E_NOT_FOUND);
}

}  // namespace
