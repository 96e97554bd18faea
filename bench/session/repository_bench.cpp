// The document listing and the CUID-to-id translation at 1k, 2k, 5k and 10k
// documents, each beside the same repository work done straight through the
// SDK's COM interfaces, so that the library's own share shows:
//
//   BM_ListFolder           NXSession::GetDocuments on a folder of N documents
//   BM_ListFolderSdkQueries the listing's two queries (documents, parents) alone
//   BM_ListFolderSdkReads   those queries plus every SDK call the listing makes
//                           of each object, with no conversion and no record
//   BM_CuidsToIds           N NXSession::GetDocumentIDFromCUID calls
//   BM_CuidsToIdsSdk        the same N queries and id reads through COM
//
// The library's own time is a member's time minus its SDK counterpart's
// (BM_ListFolder - BM_ListFolderSdkReads; BM_CuidsToIds - BM_CuidsToIdsSdk).
// Every one of them should grow linearly with N: the complexity fit is
// printed as BigO, and items/s should stay flat across N.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "rendohelper/property_names.h"
#include "sdk/sdk.h"
#include "session/document_kinds.h"
#include "tessaran/nxsession.h"

namespace {

constexpr char kToken[] = "bench-documents";

struct Folder {
  int32_t id = 0;
  std::string cuid;
  std::vector<std::string> documentCuids;
};

std::map<int, Folder> g_folders;  // by number of documents
NXSession* g_session = nullptr;

// A folder of n documents of four kinds: a plug-in kind, a fixed extension,
// an Analytic with its format, and a second plug-in kind.
void AddFolder(sdk::testing::RepositoryBuilder& builder, int n) {
  static const char* const kKinds[] = {"LumoraEnterprise.Pdf", "LumoraEnterprise.Report",
                                       "LumoraEnterprise.Analytic", "LumoraEnterprise.Word"};
  Folder& folder = g_folders[n];
  folder.id = builder.folder("Folder of " + std::to_string(n));
  folder.cuid = builder.repository()->cuidOf(folder.id);
  for (int i = 0; i < n; ++i) {
    sdk::testing::ObjectSpec object;
    object.progId = kKinds[i % 4];
    object.title = "Document " + std::to_string(i);
    object.parentId = folder.id;
    object.description = "Benchmark document";
    if (i % 4 == 2) object.properties.set("SI_FORMAT", sdk::Value("lqd"));
    if (i % 2 == 0) object.properties.set("SI_KEYWORD", sdk::Value("bench"));
    folder.documentCuids.push_back(builder.repository()->cuidOf(builder.add(std::move(object))));
  }
}

std::string DocumentsQuery(const Folder& folder) {
  return "select TOP 1000000 SI_ID, SI_PARENT_CUID, SI_NAME, SI_CUID, SI_PROGID, SI_DESCRIPTION, SI_OWNER, "
         "SI_UPDATE_TS, SI_PERSONAL_CATEGORIES, SI_CORPORATE_CATEGORIES from ci_infoobjects where  SI_INSTANCE != 1 "
         "AND SI_PARENTID =" +
         std::to_string(folder.id) + " AND " + document_kinds::KindFilter();
}

std::string ParentsQuery(const Folder& folder) {
  return "select SI_NAME, SI_CUID from ci_infoobjects where SI_CUID in ('" + folder.cuid + "')";
}

CComPtr<ISInfoObjects> Query(const std::string& text) {
  CComPtr<ISInfoObjects> result;
  if (FAILED(g_session->GetInfoStore()->Query(CComBSTR(text.c_str()), &result))) result = nullptr;
  return result;
}

CComPtr<ISInfoObject> Item(ISInfoObjects* objects, LONG index) {
  CComPtr<ISInfoObject> item;
  objects->get_Item(CComVariant(index), &item);
  return item;
}

const Folder& FolderOf(const benchmark::State& state) { return g_folders.at(static_cast<int>(state.range(0))); }

void Finish(benchmark::State& state) {
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ListFolder(benchmark::State& state) {
  const Folder& folder = FolderOf(state);
  const zq_utf8string folderText = std::to_string(folder.id);
  for (auto _ : state) {
    std::vector<Document> docs;
    zq_utf8string err;
    if (!g_session->GetDocuments(RepoTypeCorporate, folderText, docs, err) ||
        docs.size() != folder.documentCuids.size()) {
      state.SkipWithError("the listing failed");
      break;
    }
    benchmark::DoNotOptimize(docs.data());
  }
  Finish(state);
}

void BM_ListFolderSdkQueries(benchmark::State& state) {
  const Folder& folder = FolderOf(state);
  const std::string documents = DocumentsQuery(folder);
  const std::string parents = ParentsQuery(folder);
  for (auto _ : state) {
    CComPtr<ISInfoObjects> found = Query(documents);
    CComPtr<ISInfoObjects> parent = Query(parents);
    LONG count = 0;
    if (found == nullptr || parent == nullptr || FAILED(found->get_Count(&count)) ||
        count != static_cast<LONG>(folder.documentCuids.size())) {
      state.SkipWithError("the queries failed");
      break;
    }
  }
  Finish(state);
}

// Every SDK call the listing makes, in its order: the parent CUIDs, the
// parents query and its one object, then each object's reads.
void BM_ListFolderSdkReads(benchmark::State& state) {
  const Folder& folder = FolderOf(state);
  const std::string documents = DocumentsQuery(folder);
  const std::string parents = ParentsQuery(folder);
  const CComBSTR updateTs(WP_SI_UPDATE_TS_W), format(WP_SI_FORMAT_W), owner(WP_SI_OWNER_W),
      keyword(WP_SI_KEYWORD_W), analytic("LumoraEnterprise.Analytic"), report("LumoraEnterprise.Report");
  for (auto _ : state) {
    CComPtr<ISInfoObjects> found = Query(documents);
    LONG count = 0;
    if (found == nullptr || FAILED(found->get_Count(&count))) {
      state.SkipWithError("the query failed");
      break;
    }
    CComBSTR text;
    for (LONG i = 1; i <= count; ++i) Item(found, i)->get_ParentCUID(&text);
    CComPtr<ISInfoObjects> parent = Query(parents);
    LONG parentCount = 0;
    parent->get_Count(&parentCount);
    CComPtr<ISInfoObject> folderObject = Item(parent, 1);
    folderObject->get_CUID(&text);
    folderObject->get_Title(&text);
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<ISInfoObject> item = Item(found, i);
      LONG id = 0;
      CComBSTR progId;
      item->get_ProgID(&progId);
      item->get_ID(&id);
      item->get_CUID(&text);
      item->get_Title(&text);
      item->get_ParentCUID(&text);
      // Each read into an empty VARIANT, as an out parameter must be.
      const auto read = [&item](const CComBSTR& name) {
        CComVariant value;
        item->GetPropertyValue(name, &value);
      };
      read(updateTs);
      if (progId == analytic) {
        read(format);
      } else if (progId != report) {
        CComQIPtr<ISPluginInterface> plugin(item.p);
        CComPtr<ISObjectRelativeStringIDs> extensions;
        plugin->get_FileExtensions(&extensions);
        LONG extensionCount = 0;
        extensions->get_Count(&extensionCount);
        extensions->get_Item(CComVariant(LONG{1}), &text);
      }
      item->get_Description(&text);
      read(owner);
      read(keyword);
      benchmark::DoNotOptimize(id);
    }
  }
  Finish(state);
}

void BM_CuidsToIds(benchmark::State& state) {
  const Folder& folder = FolderOf(state);
  std::vector<zq_utf8string> cuids(folder.documentCuids.begin(), folder.documentCuids.end());
  for (auto _ : state) {
    for (zq_utf8string& cuid : cuids) {
      int32_t id = 0;
      zq_utf8string err;
      if (!g_session->GetDocumentIDFromCUID(cuid, id, err)) {
        state.SkipWithError("a translation failed");
        break;
      }
      benchmark::DoNotOptimize(id);
    }
  }
  Finish(state);
}

void BM_CuidsToIdsSdk(benchmark::State& state) {
  const Folder& folder = FolderOf(state);
  std::vector<std::string> queries;
  for (const std::string& cuid : folder.documentCuids) {
    queries.push_back("select SI_ID, SI_CUID from ci_infoObjects where SI_CUID = '" + cuid + "'");
  }
  for (auto _ : state) {
    for (const std::string& query : queries) {
      CComPtr<ISInfoObjects> found = Query(query);
      LONG count = 0;
      LONG id = 0;
      if (found == nullptr || FAILED(found->get_Count(&count)) || count != 1 || FAILED(Item(found, 1)->get_ID(&id))) {
        state.SkipWithError("a query failed");
        break;
      }
      benchmark::DoNotOptimize(id);
    }
  }
  Finish(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (const int n : {1000, 2000, 5000, 10000}) b->Arg(n);
  b->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ListFolder)->Apply(Sizes);
BENCHMARK(BM_ListFolderSdkQueries)->Apply(Sizes);
BENCHMARK(BM_ListFolderSdkReads)->Apply(Sizes);
BENCHMARK(BM_CuidsToIds)->Apply(Sizes);
BENCHMARK(BM_CuidsToIdsSdk)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  sdk::testing::RepositoryBuilder builder;
  const auto user = builder.user("bench", "bench-pw");
  builder.registerToken(kToken, user.user);
  for (const int n : {1000, 2000, 5000, 10000}) AddFolder(builder, n);
  sdk::testing::ScopedRepository installed(builder.repository());

  NXSession session(kToken, false);
  if (!session.IsValid() || session.GetInfoStore() == nullptr) return 1;
  g_session = &session;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_session = nullptr;
  return 0;
}
