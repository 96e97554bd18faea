// The SDK stand-in over a repository of 100,000 objects: listing one folder
// (1,000 documents) and fetching single objects by SI_ID and by SI_CUID, in
// the repository and through the COM layer the library calls.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "com/com.h"
#include "sdk/sdk.h"

namespace {

constexpr int kFolders = 100;
constexpr int kDocumentsPerFolder = 999;  // 100 folders + 99,900 documents + the fixed objects

struct BigRepository {
  BigRepository() {
    sdk::testing::RepositoryBuilder b;
    repo = b.repository();
    b.setPassword(sdk::ids::kAdministratorUser, "admin-pw");
    for (int f = 0; f < kFolders; ++f) {
      const std::int32_t folder = b.folder("Folder " + std::to_string(f));
      folders.push_back(folder);
      for (int d = 0; d < kDocumentsPerFolder; ++d) {
        const std::int32_t id =
            b.document("LumoraEnterprise.Pdf", "Doc " + std::to_string(f) + "-" + std::to_string(d), folder);
        documents.push_back(id);
      }
    }
    for (std::size_t i = 0; i < documents.size(); i += 97) cuids.push_back(repo->cuidOf(documents[i]));
  }
  sdk::RepositoryPtr repo;
  std::vector<std::int32_t> folders;
  std::vector<std::int32_t> documents;
  std::vector<std::string> cuids;
};

BigRepository& Big() {
  static BigRepository big;
  return big;
}

const sdk::Caller kAdmin{sdk::ids::kAdministratorUser, 1};

void BM_ListOneFolder(benchmark::State& state) {
  auto& big = Big();
  const std::string text =
      "select TOP 1000000 SI_ID, SI_NAME, SI_PROGID from ci_infoobjects where SI_PARENTID = " +
      std::to_string(big.folders[kFolders / 2]);
  for (auto _ : state) {
    auto result = big.repo->query(text, kAdmin);
    benchmark::DoNotOptimize(result->items.size());
  }
  state.counters["objects"] = static_cast<double>(big.repo->objectCount());
}
BENCHMARK(BM_ListOneFolder)->Unit(benchmark::kMillisecond);

void BM_FetchById(benchmark::State& state) {
  auto& big = Big();
  std::mt19937 random(7);
  for (auto _ : state) {
    const std::int32_t id = big.documents[random() % big.documents.size()];
    auto result =
        big.repo->query("select static from ci_infoobjects where SI_ID = " + std::to_string(id), kAdmin);
    benchmark::DoNotOptimize(result->items.size());
  }
}
BENCHMARK(BM_FetchById)->Unit(benchmark::kMicrosecond);

void BM_FetchByCuid(benchmark::State& state) {
  auto& big = Big();
  std::mt19937 random(11);
  for (auto _ : state) {
    const std::string& cuid = big.cuids[random() % big.cuids.size()];
    auto result = big.repo->query("select static from ci_infoobjects where SI_CUID = '" + cuid + "'", kAdmin);
    benchmark::DoNotOptimize(result->items.size());
  }
}
BENCHMARK(BM_FetchByCuid)->Unit(benchmark::kMicrosecond);

// The same listing through CoCreateInstance, Logon, GetService and Query,
// reading every item's id as the library would.
void BM_ListOneFolderThroughCom(benchmark::State& state) {
  auto& big = Big();
  sdk::testing::ScopedRepository use(big.repo);
  CComPtr<ISessionMgr> manager;
  manager.CoCreateInstance(CLSID_PlatformSessionManager);
  CComPtr<ISEnterpriseSession> session;
  manager->Logon(CComBSTR(u"Administrator"), CComBSTR(u"admin-pw"), CComBSTR(u""), CComBSTR(u"secEnterprise"),
                 &session);
  CComPtr<IUnknown> service;
  session->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service);
  CComPtr<ISInfoStore> store;
  service.QueryInterface(&store);
  const std::string text =
      "select TOP 1000000 SI_ID, SI_NAME, SI_PROGID from ci_infoobjects where SI_PARENTID = " +
      std::to_string(big.folders[kFolders / 3]);
  CComBSTR query(text.c_str());
  for (auto _ : state) {
    CComPtr<ISInfoObjects> result;
    store->Query(query, &result);
    LONG count = 0;
    result->get_Count(&count);
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<ISInfoObject> item;
      result->get_Item(CComVariant(static_cast<std::int32_t>(i)), &item);
      LONG id = 0;
      item->get_ID(&id);
      benchmark::DoNotOptimize(id);
    }
  }
}
BENCHMARK(BM_ListOneFolderThroughCom)->Unit(benchmark::kMillisecond);

void SetPerId(benchmark::State& state, int n) {
  state.SetComplexityN(n);
  state.counters["per_id"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// Long IN lists and OR chains over the documents: the time per query grows
// with the list (n and 4n), not with its square. "per_id" is the time per
// listed id: linear growth keeps it the same at 4n, growth with the square
// makes it four times larger.
std::string IdList(int n, const char* separator, const char* prefix) {
  auto& big = Big();
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i != 0) text += separator;
    text += prefix + std::to_string(big.documents[static_cast<std::size_t>(i) * 2]);
  }
  return text;
}

void BM_InListOfIds(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text =
      "select TOP 1000000 SI_ID from ci_infoobjects where SI_ID IN (" + IdList(n, ",", "") + ")";
  for (auto _ : state) {
    auto result = Big().repo->query(text, kAdmin);
    benchmark::DoNotOptimize(result->items.size());
  }
  SetPerId(state, n);
}
BENCHMARK(BM_InListOfIds)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_OrChainOfIds(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text =
      "select TOP 1000000 SI_ID from ci_infoobjects where " + IdList(n, " OR ", "SI_ID = ");
  for (auto _ : state) {
    auto result = Big().repo->query(text, kAdmin);
    benchmark::DoNotOptimize(result->items.size());
  }
  SetPerId(state, n);
}
BENCHMARK(BM_OrChainOfIds)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

// A list on a property without an index: every object is tested against it.
void BM_InListOfNames(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string names;
  for (int i = 0; i < n; ++i)
    names +=
        (i ? ",'Doc " : "'Doc ") + std::to_string(i % kFolders) + "-" + std::to_string(i / kFolders) + "'";
  const std::string text = "select TOP 1000000 SI_ID from ci_infoobjects where SI_NAME IN (" + names + ")";
  for (auto _ : state) {
    auto result = Big().repo->query(text, kAdmin);
    benchmark::DoNotOptimize(result->items.size());
  }
  SetPerId(state, n);
}
BENCHMARK(BM_InListOfNames)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
