// Storage: the document stream adapter serving a 100 MB document line by line
// next to std::getline over the same bytes in the same run (goal: within 2
// times; the counter "vs_getline" is the ratio), and a personal file of 1, 10
// and 100 MB written and read back (goal: time grows linearly with the size).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "lqtools/log.h"
#include "quastelw/swcharstring.h"
#include "sdk/sdk.h"
#include "tessaran/doc_stream_adapter.h"
#include "tessaran/nxsession.h"
#include "tessaran/storage_manager.h"

namespace {

struct QuietLog {
  // Set before main runs, turning off every log level for all the benchmarks.
  QuietLog() { lqtools::test::SetEnabledLevels(0); }
} quiet;

// The program id that personal files are written under; it is also registered as a plugin in the
// repository.
constexpr char kFileKind[] = "LumoraEnterprise.LQPersonalFile";

// Lines of 40 to 119 bytes ending in CR LF, `bytes` long in all.
std::string Document(std::size_t bytes) {
  std::string text;
  text.reserve(bytes);
  for (std::size_t line = 0; text.size() < bytes; ++line) {
    text.append(40 + line % 80, static_cast<char>('a' + line % 26));
    text.append("\r\n");
  }
  // The loop stops only after reaching `bytes`, so the last line is cut short and may lack its CR
  // LF.
  text.resize(bytes);
  return text;
}

struct StorageWorld {
  StorageWorld() {
    sdk::RepositorySettings settings;
    settings.cmsName = "BENCHCMS";
    sdk::testing::RepositoryBuilder b(settings);
    alice = b.user("alice", "pw");
    b.registerToken("token-alice", alice.user);
    // Registered under the CMS name and key that SetCMSName and CreateSupervisorSession use below.
    b.registerToken("BENCHCMS@bench-key", sdk::ids::kAdministratorUser);
    const int32_t folder = b.folder("Texts");
    // Everyone may view the folder, so alice can read the document.
    b.grant(sdk::ids::kEveryoneGroup, folder, sdk::rights::kView, 1);
    // 100 << 20 bytes (100 MiB), stored as the document's only content.
    text = Document(100u << 20);
    const int32_t doc = b.document("LumoraEnterprise.Txt", "big", folder, {text});
    repo = b.repository();
    cuid = repo->cuidOf(doc);
    sdk::PluginInfo plugin;
    plugin.progId = kFileKind;
    plugin.kind = sdk::KindOfProgId(kFileKind);
    repo->plugins().add(plugin);
    // Installed after the plugin is added; the CMS name is then set before the supervisor session
    // and alice's session open.
    sdk::InstallRepository(repo);
    NXSession::SetCMSName(QUASTEL_NS::SWCharString(u"BENCHCMS"));
    NXSession::CreateSupervisorSession(QUASTEL_NS::SWCharString(u"bench-key"));
    session = std::make_unique<NXSession>("token-alice", false);
    // Init comes before setFileProgID; from then on, personal files are written under kFileKind.
    storage.Init();
    storage.setFileProgID(reinterpret_cast<const unsigned char*>(kFileKind));
  }
  sdk::RepositoryPtr repo;
  sdk::testing::UserIds alice;
  std::string text;
  std::string cuid;
  std::unique_ptr<NXSession> session;
  OVStorageMgr storage;
};

StorageWorld& World() {
  static StorageWorld* world = new StorageWorld();  // lives to the end of the process
  return *world;
}

void AdapterLinesAgainstGetline(benchmark::State& state) {
  StorageWorld& w = World();
  double adapterSeconds = 0, getlineSeconds = 0;
  std::size_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new adapter on each pass, built while the timer is paused, so each pass reads the document
    // from its start.
    OVZQDocStreamAdapter adapter("token-alice", "F", "Texts", 1, w.cuid, "big", "txt");
    std::string same = w.text;  // the bytes the adapter serves, CRs removed
    same.erase(std::remove(same.begin(), same.end(), '\r'), same.end());
    std::istringstream stream(std::move(same));
    state.ResumeTiming();

    // Both loops are timed by hand, so each side's seconds add up separately; the benchmark's own
    // time covers both loops together.
    auto start = std::chrono::steady_clock::now();
    lines = 0;
    while (!adapter.eof()) {
      benchmark::DoNotOptimize(adapter.getLine().data());
      ++lines;
    }
    auto middle = std::chrono::steady_clock::now();
    std::string line;
    while (std::getline(stream, line)) benchmark::DoNotOptimize(line.data());
    auto end = std::chrono::steady_clock::now();
    adapterSeconds += std::chrono::duration<double>(middle - start).count();
    getlineSeconds += std::chrono::duration<double>(end - middle).count();
  }
  // The line count of the last pass. vs_getline is adapter seconds over getline seconds: 3.0 s
  // against 1.5 s gives 2.0, the goal's limit. It is 0 when getline's time is not above zero.
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["adapter_s"] = adapterSeconds / static_cast<double>(state.iterations());
  state.counters["getline_s"] = getlineSeconds / static_cast<double>(state.iterations());
  state.counters["vs_getline"] = getlineSeconds > 0 ? adapterSeconds / getlineSeconds : 0;
}
BENCHMARK(AdapterLinesAgainstGetline)->Unit(benchmark::kMillisecond)->Iterations(3);

// Copies the text into a buffer that the sequence takes over (release true), so the sequence frees
// it.
OBFixSeq<unsigned char> Bytes(const std::string& text) {
  const CORBA_ULong length = static_cast<CORBA_ULong>(text.size());
  unsigned char* buffer = OBFixSeq<unsigned char>::allocbuf(length);
  std::memcpy(buffer, text.data(), length);
  return OBFixSeq<unsigned char>(length, length, buffer, true);
}

void PersonalFileWriteAndRead(benchmark::State& state) {
  StorageWorld& w = World();
  // state.range(0) is in MiB: 10 << 20 is 10,485,760 bytes, taken from the front of the 100 MiB
  // text.
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const OBFixSeq<unsigned char> data = Bytes(std::string(w.text, 0, bytes));
  const unsigned char* user = reinterpret_cast<const unsigned char*>("alice");
  const unsigned char* name = reinterpret_cast<const unsigned char*>("big.xml");
  for (auto _ : state) {
    zq_file out;
    w.storage.OpenWrite(out, name, reinterpret_cast<const unsigned char*>(""), user, name, 0, 0, w.session.get());
    // A short write, or a Close result other than 1, marks the run as failed.
    if (w.storage.Write(out, data) != data.length() || w.storage.Close(out) != 1) state.SkipWithError("write failed");
    zq_file in;
    w.storage.OpenRead(in, user, nullptr, name, w.session.get());
    // Reads the whole file back under the same name; the unique_ptr owns and frees the result.
    std::unique_ptr<OBFixSeq<unsigned char>> back(w.storage.Read(in, 0));
    w.storage.Close(in);
    if (!back || back->length() != data.length()) state.SkipWithError("read failed");
  }
  // Doubled because each pass both writes and reads the bytes: 2 passes of 10 MiB count as 40 MiB.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes) * 2);
}
BENCHMARK(PersonalFileWriteAndRead)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
