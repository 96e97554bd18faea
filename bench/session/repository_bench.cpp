// The document listing and the CUID-to-id translation at 1k, 2k, 5k, 10k and
// 100k documents, each beside the same repository work done straight through
// the SDK's COM interfaces, so that the library's own share shows. Rounds
// interleave each pair (paired_rounds.h) and each line prints the median ratio:
//
//   listing / SDK reads       NXSession::GetDocuments on a folder of N
//                             documents, against the listing's two queries
//                             plus every SDK call it makes of each object,
//                             with no conversion and no record
//   SDK reads / SDK queries   the reads' share, against the two queries alone
//   translation / SDK         N NXSession::GetDocumentIDFromCUID calls, against
//                             the same N queries and id reads through COM
//
// Run with --rounds=N (15 by default), --quick (one round at 1k) or --size=N
// (that folder size alone, to profile it). A full run takes a few minutes,
// most of them at 100k.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/session/paired_rounds.h"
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

// Each of these runs the work once and fails the program when it goes wrong:
// a figure from a failing run would mean nothing.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
  }
}

void ListFolder(const Folder& folder) {
  const zq_utf8string folderText = std::to_string(folder.id);
  std::vector<Document> docs;
  zq_utf8string err;
  Check(g_session->GetDocuments(RepoTypeCorporate, folderText, docs, err) &&
            docs.size() == folder.documentCuids.size(),
        "the listing");
  benchmark::DoNotOptimize(docs.data());
}

void ListFolderSdkQueries(const Folder& folder) {
  CComPtr<ISInfoObjects> found = Query(DocumentsQuery(folder));
  CComPtr<ISInfoObjects> parent = Query(ParentsQuery(folder));
  LONG count = 0;
  Check(found != nullptr && parent != nullptr && SUCCEEDED(found->get_Count(&count)) &&
            count == static_cast<LONG>(folder.documentCuids.size()),
        "the queries");
}

// Every SDK call the listing makes, in its order: the parent CUIDs, the
// parents query and its one object, then each object's reads.
void ListFolderSdkReads(const Folder& folder) {
  static const CComBSTR updateTs(WP_SI_UPDATE_TS_W), format(WP_SI_FORMAT_W), owner(WP_SI_OWNER_W),
      keyword(WP_SI_KEYWORD_W), analytic("LumoraEnterprise.Analytic"), report("LumoraEnterprise.Report");
  CComPtr<ISInfoObjects> found = Query(DocumentsQuery(folder));
  LONG count = 0;
  Check(found != nullptr && SUCCEEDED(found->get_Count(&count)), "the query");
  CComBSTR text;
  for (LONG i = 1; i <= count; ++i) Item(found, i)->get_ParentCUID(&text);
  CComPtr<ISInfoObjects> parent = Query(ParentsQuery(folder));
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

void CuidsToIds(const std::vector<zq_utf8string>& cuids) {
  for (const zq_utf8string& cuid : cuids) {
    int32_t id = 0;
    zq_utf8string err;
    zq_utf8string text = cuid;
    Check(g_session->GetDocumentIDFromCUID(text, id, err), "a translation");
    benchmark::DoNotOptimize(id);
  }
}

void CuidsToIdsSdk(const std::vector<std::string>& queries) {
  for (const std::string& query : queries) {
    CComPtr<ISInfoObjects> found = Query(query);
    LONG count = 0;
    LONG id = 0;
    Check(found != nullptr && SUCCEEDED(found->get_Count(&count)) && count == 1 &&
              SUCCEEDED(Item(found, 1)->get_ID(&id)),
          "a query");
    benchmark::DoNotOptimize(id);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const paired_rounds::Options options = paired_rounds::ParseOptions(argc, argv, 15);
  std::vector<int> sizes = options.quick ? std::vector<int>{1000} : std::vector<int>{1000, 2000, 5000, 10000, 100000};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--size=", 7) == 0) sizes = {std::max(1, std::atoi(argv[i] + 7))};
  }
  sdk::testing::RepositoryBuilder builder;
  const auto user = builder.user("bench", "bench-pw");
  builder.registerToken(kToken, user.user);
  for (const int n : sizes) AddFolder(builder, n);
  sdk::testing::ScopedRepository installed(builder.repository());

  NXSession session(kToken, false);
  if (!session.IsValid() || session.GetInfoStore() == nullptr) return 1;
  g_session = &session;

  using paired_rounds::Print;
  using paired_rounds::Run;
  for (const int n : sizes) {
    const auto& folder = g_folders.at(n);
    const std::string size = std::to_string(n) + " documents";
    Print("listing, " + size, "listing", "SDK reads",
          Run(options.rounds, [&] { ListFolder(folder); }, [&] { ListFolderSdkReads(folder); }), n, "us");
    Print("SDK reads, " + size, "SDK reads", "SDK queries",
          Run(options.rounds, [&] { ListFolderSdkReads(folder); }, [&] { ListFolderSdkQueries(folder); }), n, "us");
    std::vector<zq_utf8string> cuids(folder.documentCuids.begin(), folder.documentCuids.end());
    std::vector<std::string> queries;
    for (const std::string& cuid : folder.documentCuids) {
      queries.push_back("select SI_ID, SI_CUID from ci_infoObjects where SI_CUID = '" + cuid + "'");
    }
    Print("CUID translation, " + size, "translation", "SDK",
          Run(options.rounds, [&] { CuidsToIds(cuids); }, [&] { CuidsToIdsSdk(queries); }), n, "us");
  }
  g_session = nullptr;
  return 0;
}
