// Dashboard menus: writing, reading and merging a MENUBAR of 10,000 entries,
// each next to expat alone parsing the same text in the same run (goal: within
// 3 times); a cached page-content read on 1 to 8 threads (goal: well under a
// microsecond, scaling); a full cache reload (goal: linear in the pages).
#include <benchmark/benchmark.h>
#include <expat.h>

#include <memory>
#include <mutex>
#include <string>

#include "lqtools/log.h"
#include "lqtools/named_lock.h"
#include "sdk/sdk.h"
#include "dashboards/dashboard_manager.h"
#include "tessaran/nxsession.h"

namespace {

// Records at level 16 would dominate the figures; the benchmark writes none.
struct QuietLog {
  // Runs during static initialisation, before the main that BENCHMARK_MAIN defines, so every
  // benchmark here already runs with all log levels off.
  QuietLog() { lqtools::test::SetEnabledLevels(0); }
} quiet;

constexpr int kMenus = 100;
constexpr int kSubMenus = 99;  // 1 + 100 + 100 * 99 = 10,001 entries

// Exposes the helper's own menu tree as root(), so FillTree and MergeTree work on the very tree
// the helper writes out.
class Worker : public CCorporateDashboardHelper {
 public:
  CDashboardMenuNode& root() { return tree(); }
};

// Adds one app node "Sales" under `root`, with 100 menus of 99 pages each. Menu m, page s gets
// object id 100000 + m * 1000 + s: menu 3, page 7 is 103007. Ids stay distinct because s stays
// below 1000.
void FillTree(CDashboardMenuNode& root) {
  auto app = std::make_unique<CDashboardMenuNode>();
  app->name = "Sales";
  app->url = "APP";
  app->linkType = "page";
  for (int m = 0; m < kMenus; ++m) {
    auto menu = std::make_unique<CDashboardMenuNode>();
    menu->name = "Menu " + std::to_string(m);
    menu->url = "M" + std::to_string(m);
    menu->linkType = "page";
    menu->objectId = 1000 + m;
    for (int s = 0; s < kSubMenus; ++s) {
      auto sub = std::make_unique<CDashboardMenuNode>();
      sub->name = "Page " + std::to_string(m) + "." + std::to_string(s);
      sub->url = "P" + std::to_string(m) + "_" + std::to_string(s);
      sub->linkType = "page";
      sub->objectId = 100000 + m * 1000 + s;
      menu->addChild(std::move(sub));
    }
    app->addChild(std::move(menu));
  }
  root.addChild(std::move(app));
}

// Built once, on the first call, and shared read-only by the expat, read and merge benchmarks, so
// all of them parse exactly the same text.
const zq_utf8string& MenuText() {
  static const zq_utf8string text = [] {
    Worker w;
    FillTree(w.root());
    zq_utf8string xml;
    w.constructXMLMenu(xml);
    return xml;
  }();
  return text;
}

// Empty handlers: expat still calls them for each element, so the baseline includes the callback
// cost but builds no tree.
void StartElement(void*, const XML_Char*, const XML_Char**) {}
void EndElement(void*, const XML_Char*) {}

void ExpatAlone(benchmark::State& state) {
  const zq_utf8string& xml = MenuText();
  for (auto _ : state) {
    // A fresh parser on each pass, so creating and freeing it count in the figure; the final 1
    // passed to XML_Parse marks the text as complete.
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, StartElement, EndElement);
    benchmark::DoNotOptimize(XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1));
    XML_ParserFree(parser);
  }
  // Bytes per pass times the number of passes, so the report shows expat's throughput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(ExpatAlone)->Unit(benchmark::kMillisecond);

// Times both filling the 10,001-node tree and writing it; WriteMenuBar below times the writing
// alone, over one tree built outside the loop.
void BuildAndWriteMenuBar(benchmark::State& state) {
  for (auto _ : state) {
    Worker w;
    FillTree(w.root());
    zq_utf8string xml;
    w.constructXMLMenu(xml);
    benchmark::DoNotOptimize(xml.data());
  }
}
BENCHMARK(BuildAndWriteMenuBar)->Unit(benchmark::kMillisecond);

void WriteMenuBar(benchmark::State& state) {
  Worker w;
  FillTree(w.root());
  for (auto _ : state) {
    zq_utf8string xml;
    w.constructXMLMenu(xml);
    benchmark::DoNotOptimize(xml.data());
  }
}
BENCHMARK(WriteMenuBar)->Unit(benchmark::kMillisecond);

void ReadMenuBar(benchmark::State& state) {
  const zq_utf8string& xml = MenuText();
  CCorporateDashboardHelper worker;
  for (auto _ : state) {
    // A new empty tree on each pass, so every parse starts from nothing rather than adding to the
    // previous result.
    CDashboardMenuNode tree;
    benchmark::DoNotOptimize(worker.parser().GetMenuTree(xml, tree));
  }
}
BENCHMARK(ReadMenuBar)->Unit(benchmark::kMillisecond);

void MergeTwoTrees(benchmark::State& state) {
  const zq_utf8string& xml = MenuText();
  for (auto _ : state) {
    // Parsing both trees and marking the menus is setup; only the MergeTree call runs with the
    // timer on.
    state.PauseTiming();
    Worker w;
    w.parser().GetMenuTree(xml, w.root());
    // children[0] is the app node parsed from the text; each of its menus gets mergeMark -1 before
    // the merge.
    for (auto& menu : w.root().children[0]->children) menu->mergeMark = -1;
    auto edited = std::make_unique<CDashboardMenuNode>();
    w.parser().GetMenuTree(xml, *edited);
    state.ResumeTiming();
    w.MergeTree(&w.root(), edited.get());
    benchmark::DoNotOptimize(edited.get());
  }
}
BENCHMARK(MergeTwoTrees)->Unit(benchmark::kMillisecond);

// ---- The page cache over the simulated repository ----------------------------------

sdk::RepositoryPtr PagesRepository(int pages) {
  // A simulated repository holding `pages` dashboard pages with the same minimal layout in one
  // folder, plus the administrator token that the sessions below log in with.
  sdk::RepositorySettings settings;
  settings.cmsName = "BENCHCMS";
  sdk::testing::RepositoryBuilder b(settings);
  const int32_t folder = b.folder("Dashboards");
  for (int i = 0; i < pages; ++i) b.dashboardPage("Page " + std::to_string(i), folder, "<LAYOUT/>");
  b.registerToken("bench-admin", sdk::ids::kAdministratorUser);
  return b.repository();
}

struct CacheWorld {
  // The repository is installed before the session opens, and the session's info store is set on
  // the manager before reloadCache reads through it.
  CacheWorld() : repo(PagesRepository(1000)) {
    sdk::InstallRepository(repo);
    session = std::make_unique<NXSession>("bench-admin", false);
    manager.setInfoStore(session->GetInfoStore());
    CISemaphore lock(CCorporateDashboardHelperMgr::kCacheLockId);
    // reloadCache runs with the cache lock taken for writing.
    lock.write_lock();
    manager.reloadCache();
    DashboardPageMap pages;
    CCorporateDashboardHelperMgr::loadAllPages(session->GetInfoStore(), pages);
    // The cache name of one existing page: its map key plus ".xml". With 1000 pages the map is not
    // empty here.
    pageName = pages.begin()->first + ".xml";
  }
  sdk::RepositoryPtr repo;
  std::unique_ptr<NXSession> session;
  CCorporateDashboardHelperMgr manager;
  zq_utf8string pageName;
};

CacheWorld& Cache() {
  // Shared by all the threaded benchmarks; a local static is initialised only once, even when
  // several threads reach it together.
  static CacheWorld* world = new CacheWorld();  // lives to the end of the process
  return *world;
}

void CachedPageContent(benchmark::State& state) {
  CacheWorld& world = Cache();
  zq_utf8string content;
  for (auto _ : state) {
    // Each thread reads into its own `content`, so only the manager is shared between threads.
    world.manager.getDashboardPageContent(nullptr, world.pageName, content);
    benchmark::DoNotOptimize(content.data());
  }
}
// With 1 to 8 threads, wall-clock time shows whether reads scale; CPU time would add up across the
// threads.
BENCHMARK(CachedPageContent)->ThreadRange(1, 8)->UseRealTime();

void IsPageCached(benchmark::State& state) {
  CacheWorld& world = Cache();
  for (auto _ : state) benchmark::DoNotOptimize(world.manager.isPageCached(world.pageName));
}
BENCHMARK(IsPageCached)->ThreadRange(1, 8)->UseRealTime();

void FullReload(benchmark::State& state) {
  // Its own repository of 10,000 or 100,000 pages replaces the cache's for this run; the last line
  // installs the cache's repository back for the benchmarks that follow.
  sdk::RepositoryPtr repo = PagesRepository(static_cast<int>(state.range(0)));
  sdk::InstallRepository(repo);
  NXSession session("bench-admin", false);
  for (auto _ : state) {
    DashboardPageMap pages;
    benchmark::DoNotOptimize(CCorporateDashboardHelperMgr::loadAllPages(session.GetInfoStore(), pages));
    // Clearing the map is paused, so only the loading is timed.
    state.PauseTiming();
    pages.clear();
    state.ResumeTiming();
  }
  // Items are pages: passes times the page count.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  sdk::InstallRepository(Cache().repo);
}
// Only two passes at each size, because a single load of 100,000 pages is long.
BENCHMARK(FullReload)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
