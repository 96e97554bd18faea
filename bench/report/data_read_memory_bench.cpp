// The peak heap of a data read: the report client reads an answer of 100,000
// rows x 8 columns (bench/report/cube_answers.h) from the simulated report
// server in this process into a cube, and the heap's highest point during
// the read is set against what the read must hold at once: the answer as the
// octet sequence the call received, and the cube it builds.
//
// Goal: no whole extra copy of the answer at any moment: "answer_copies_at_once"
// counts the blocks of the answer's size alive together during the read (1:
// the sequence; 2 when the answer is also turned into text before it is
// parsed). "peak_MB" is the heap's highest point during the read and
// "extra_answers" what it holds beyond the sequence and the cube, in answers
// (near 0: as this layout's cube outweighs its answer, the peak comes at the
// parse's end, after the call). The heap is
// counted by replacing operator new and delete (usable size of each block
// plus the allocator's 8-byte header); the server's own answer text is made
// before the read and is not counted.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "bench/report/cube_answers.h"
#include "lqtools/log.h"
#include "report/ovvelisca.h"
#include "report_sim/document_store.h"
#include "report_sim/local_server.h"
#include "tessaran/cube.h"

namespace {

std::atomic<long long> gHeapBytes{0};
std::atomic<long long> gPeakBytes{0};
// Blocks of at least half the answer's size: whole copies of the answer (no
// block of the cube comes near that size). How many live at once, at most.
std::atomic<std::size_t> gAnswerSized{~std::size_t{0}};
std::atomic<int> gAnswerCopies{0};
std::atomic<int> gMostAnswerCopies{0};

long long blockBytes(void* block) { return static_cast<long long>(malloc_usable_size(block)) + 8; }

template <typename T>
void raise(std::atomic<T>& most, T now) {
  T seen = most.load(std::memory_order_relaxed);
  while (now > seen && !most.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

}  // namespace

// The replacement operators below pair malloc with free by design; GCC sees
// only the operator names and warns about a mismatch that is not there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  raise(gPeakBytes, gHeapBytes.fetch_add(blockBytes(block), std::memory_order_relaxed) + blockBytes(block));
  if (malloc_usable_size(block) >= gAnswerSized.load(std::memory_order_relaxed))
    raise(gMostAnswerCopies, gAnswerCopies.fetch_add(1, std::memory_order_relaxed) + 1);
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  gHeapBytes.fetch_sub(blockBytes(block), std::memory_order_relaxed);
  if (malloc_usable_size(block) >= gAnswerSized.load(std::memory_order_relaxed))
    gAnswerCopies.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
#pragma GCC diagnostic pop

namespace {

using cube_answers::DataAnswer;

// The opening answer of a read: the document token, the dictionary, and for
// the document read the one report whose rows it asks for.
std::string OpeningAnswer(const DataAnswer& answer) {
  return R"(<OPENDOCUMENT><DOCTOKEN VALUE="T-1"/>)" + answer.dictionary +
         R"(<DOCUMENT NAME="D"><REPORT NAME="R" RID="2"></REPORT></DOCUMENT></OPENDOCUMENT>)";
}

// The simulated server, answering the opening and the data of a read with
// fixed answers made beforehand; each answer goes out as a new sequence, as
// the server's answers do.
class FixedAnswerServer : public report_sim::LocalServer {
 public:
  FixedAnswerServer(std::shared_ptr<report_sim::Server> simulator, std::string opening, std::string data)
      : LocalServer(std::move(simulator)), opening_(std::move(opening)), data_(std::move(data)) {}

  CORBA_ULong openDocumentMDP(const ASFTypes_UTF8String&, OVVSKServer_TokenMode, const ASFTypes_UTF8String&,
                              const ASFTypes_UTF8String&, ASFTypes_UTF8String*& answer) override {
    answer = report_sim::NewAnswer(opening_);
    return 0;
  }
  CORBA_ULong getDPResults(const ASFTypes_UTF8String&, const ASFTypes_UTF8String&, const ASFTypes_UTF8String&,
                           const ASFTypes_UTF8String&, OVVSKServer_DPOutputFormat,
                           ASFTypes_UTF8String*& answer) override {
    answer = report_sim::NewAnswer(data_);
    return 0;
  }
  CORBA_ULong submitReport(const ASFTypes_UTF8String&, const ASFTypes_UTF8String&, OVVSKServer_TokenMode,
                           const ASFTypes_UTF8String&, const ASFTypes_UTF8String&, const ASFTypes_UTF8String&,
                           CORBA_Boolean, CORBA_Boolean, OVVSKServer_GetPagesMode,
                           ASFTypes_UTF8String*& answer) override {
    answer = report_sim::NewAnswer(data_);
    return 0;
  }

 private:
  const std::string opening_;
  const std::string data_;
};

// Argument 0: the data provider read (GetDataFromDP); 1: the document read
// (GetDocData).
void BM_DataReadPeakHeap(benchmark::State& state) {
  const bool documentRead = state.range(0) == 1;
  const DataAnswer answer =
      documentRead ? cube_answers::makeReportRows(false) : cube_answers::makeProviderResults();
  auto store = std::make_shared<const report_sim::DocumentStore>(
      report_sim::DocumentStore::load_directory(report_sim::sample_documents_directory()));
  OBObjVar<FixedAnswerServer> server(
      new FixedAnswerServer(std::make_shared<report_sim::Server>(store, report_sim::ServerOptions()),
                            OpeningAnswer(answer), answer.data));
  report_sim::LocalServerInstallation installed(server.in());
  // The reads' trace records would measure the terminal, not the read.
  struct Quiet {
    int levels = lqtools::test::SetEnabledLevels(0);
    ~Quiet() { lqtools::test::SetEnabledLevels(levels); }
  } quiet;
  OVVelisca client("bench@logon-token");
  zq_utf8string err;
  if (client.InitInstance(err) != 0) {
    state.SkipWithError("no server instance");
    return;
  }
  long long peak = 0;
  long long cubeBytes = 0;
  int answerCopies = 0;
  gAnswerSized = answer.data.size() / 2;
  for (auto _ : state) {
    sCube cube;
    const long long before = gHeapBytes.load();
    gPeakBytes = before;
    gAnswerCopies = 0;
    gMostAnswerCopies = 0;
    const int read = documentRead ? client.GetDocData(1, "D", "R", false, cube)
                                  : client.GetDataFromDP(1, "D", "R", false, cube);
    peak = gPeakBytes.load() - before;
    cubeBytes = gHeapBytes.load() - before;
    answerCopies = gMostAnswerCopies.load();
    if (read != 0 || cube.rows->size() != static_cast<std::size_t>(cube_answers::kRows)) {
      state.SkipWithError("the read failed");
      break;
    }
  }
  gAnswerSized = ~std::size_t{0};
  // The sequence as the allocator holds it: one block of the answer's bytes.
  const double sequence = static_cast<double>(answer.data.size() + 16);
  const double answerBytes = static_cast<double>(answer.data.size());
  state.counters["answer_MB"] = answerBytes / 1e6;
  state.counters["cube_MB"] = static_cast<double>(cubeBytes) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_vs_answer_plus_cube"] =
      static_cast<double>(peak) / (sequence + static_cast<double>(cubeBytes));
  state.counters["answer_copies_at_once"] = answerCopies;
  state.counters["extra_answers"] =
      (static_cast<double>(peak) - sequence - static_cast<double>(cubeBytes)) / answerBytes;
}
BENCHMARK(BM_DataReadPeakHeap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
