// Sixteen threads over one repository: logons, queries, commits that merge
// into one shared object, creations and cascading deletions, and one working
// object shared by all threads. Bounded in work, not in time; meant to run
// clean under ThreadSanitizer (-DTESSARAN_TSAN=ON).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sdk_test_support.h"

namespace {

// Sixteen threads each run 40 rounds, so every T property should end at 39 and each thread creates
// and deletes 40 folders.
constexpr int kThreads = 16;
constexpr int kRounds = 40;

TEST(SdkStressTest, SixteenThreadsQueryCommitAndLogOnAtOnce) {
  sdk_test::Fixture f;
  sdk::testing::ScopedRepository use(f.repo);
  sdk::testing::RepositoryBuilder b(f.repo);
  b.registerToken("stress-token", f.alice.user);
  const std::int32_t shared = f.id.at("Other");
  const std::string sharedQuery = "select static from ci_infoobjects where SI_ID = " + std::to_string(shared);
  // The fixture puts five objects below Reports (Sub, Deep and three documents), so a listing
  // under 5 counts as a failure; the threads' new folders go under Other and leave this count
  // alone.
  const std::string listing = "select TOP 1000000 SI_ID, SI_NAME from ci_infoobjects where SI_ANCESTOR = " +
                              std::to_string(f.id.at("Reports")) + " ORDER BY SI_NAME ASC";

  // One working object that every thread reads and changes (as the library
  // shares its cached configuration object).
  auto sharedStore = sdk_test::InfoStoreOf(sdk_test::LogOn(u"Administrator", u"admin-pw"));
  auto sharedObjects = sdk_test::Query(sharedStore, sharedQuery);
  // Fetched once before the threads start, then read and changed by all of them without a lock.
  CComPtr<ISInfoObject> sharedItem = sdk_test::Item(sharedObjects, 1);

  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value so each thread keeps its own number; failures, the queries and
    // sharedItem are shared by reference.
    threads.emplace_back([&, t] {
      CComPtr<ISessionMgr> manager;
      manager.CoCreateInstance(CLSID_PlatformSessionManager);
      CComPtr<ISEnterpriseSession> session;
      // Four threads (t = 0, 4, 8, 12) log on as bob with his password; the other twelve use the
      // token registered for alice.
      if (t % 4 == 0) {
        manager->Logon(CComBSTR(u"bob"), CComBSTR(u"bob-pw"), CComBSTR(u""), CComBSTR(u"secEnterprise"),
                       &session);
      } else {
        manager->LogonWithToken(CComBSTR(u"stress-tokenONEOFF"), &session);
      }
      auto store = sdk_test::InfoStoreOf(session);
      if (!store) {
        ++failures;
        return;
      }
      CComPtr<ISPluginMgr> plugins;
      store->get_PluginMgr(&plugins);
      CComPtr<ISPluginInfo> folderKind;
      plugins->get_PluginInfo(CComVariant(u"LumoraEnterprise.Folder"), &folderKind);
      const std::string mine = "T" + std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        LONG n = 0;
        auto list = sdk_test::Query(store, listing);
        if (!list || FAILED(list->get_Count(&n)) || n < 5) ++failures;

        auto objects = sdk_test::Query(store, sharedQuery);
        auto item = objects ? sdk_test::Item(objects, 1) : nullptr;
        // Each thread writes only its own property T<t> on the same stored object, so concurrent
        // commits must merge rather than overwrite each other.
        if (!item ||
            FAILED(item->SetPropertyValue(CComBSTR(mine.c_str()), CComVariant(std::int32_t{round}))) ||
            FAILED(store->Commit(objects))) {
          ++failures;
        }

        CComPtr<ISInfoObjects> fresh;
        store->NewInfoObjectCollection(&fresh);
        CComPtr<ISInfoObject> folder;
        fresh->Add(folderKind, &folder);
        folder->put_ParentID(shared);
        folder->put_Title(CComBSTR(mine.c_str()));
        if (FAILED(store->Commit(fresh))) ++failures;
        // Removing the folder from the collection and committing again deletes it; the query at
        // the end checks that no T folder is left under Other.
        fresh->Remove(CComVariant(std::int32_t{1}));
        if (FAILED(store->Commit(fresh))) ++failures;

        CComPtr<ISProperties> bag;
        sharedItem->get_Properties(&bag);
        // Adds the thread's key to the shared object's bag while other threads do the same and
        // read its title.
        bag->Add(CComBSTR(mine.c_str()), CComVariant(std::int32_t{round}), 0, nullptr);
        CComBSTR title;
        sharedItem->get_Title(&title);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  auto stored = f.repo->find(shared);
  for (int t = 0; t < kThreads; ++t) {
    const auto* p = stored->properties.find("T" + std::to_string(t));
    ASSERT_NE(p, nullptr) << t;
    // kRounds - 1 is the last round number each thread wrote, 39.
    EXPECT_EQ(p->value.asInt(), kRounds - 1);
  }
  EXPECT_TRUE(f.repo
                  ->query("select SI_ID from ci_infoobjects where SI_NAME LIKE 'T%' AND SI_PARENTID = " +
                              std::to_string(shared),
                          sdk::Caller{sdk::ids::kAdministratorUser, 1})
                  ->items.empty());
  // The shared working object, changed by every thread, must still commit afterwards.
  EXPECT_EQ(sharedStore->Commit(sharedObjects), S_OK);
}

}  // namespace
