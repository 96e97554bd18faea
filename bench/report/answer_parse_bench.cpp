// Reading a data answer of 100,000 rows x 8 columns (about 48.6 MB as data
// provider results) into a cube with each answer parser, against expat alone
// reading the same bytes with empty handlers.
//
// Goals: the cube parse takes at most 1.25 times expat alone ("vs_expat":
// the two timed back to back on the same bytes in every iteration, in CPU
// time, median of the per-iteration ratios), and the cube's heap stays within
// 1.1 times the least its published cell layout allows ("cube_vs_least"; the
// least is computed from the answer, "least_per_cell", and also measured on a
// cube built in the least way, "least_build_per_cell"). The heap is counted
// by replacing operator new and delete: usable size of each block plus the
// allocator's 8-byte header. The answers are made before any timing.
//
// Each parse runs twice: first with the allocator's defaults ("cold", /0: the
// previous cube's memory went back to the system, so the new cube's pages are
// touched for the first time), then ("warm", /1) with the allocator told to
// keep freed memory, which leaves the parsing work itself. The cold cost that
// belongs to the layout is shown by an anchor timed in the same iteration:
// expat alone plus building the same cube in the least way, without parsing
// ("vs_expat+least_build" is the parse against that anchor;
// "least_build+expat_vs_expat" the anchor against expat alone).
#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "bench/report/cube_answers.h"
#include "tessaran/report_parsers.h"

namespace {

// Counted only while a cube's size is measured (outside the timed passes, so
// that no timing pays for the counting).
std::atomic<bool> gCounting{false};
std::atomic<long long> gHeapBytes{0};

long long blockBytes(void* block) { return static_cast<long long>(malloc_usable_size(block)) + 8; }

}  // namespace

// The replacement operators below pair malloc with free by design; GCC sees
// only the operator names and warns about a mismatch that is not there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (gCounting.load(std::memory_order_relaxed))
    gHeapBytes.fetch_add(blockBytes(block), std::memory_order_relaxed);
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  if (gCounting.load(std::memory_order_relaxed))
    gHeapBytes.fetch_sub(blockBytes(block), std::memory_order_relaxed);
  std::free(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
#pragma GCC diagnostic pop

namespace {

using cube_answers::CellSource;
using cube_answers::DataAnswer;
using cube_answers::kCaptions;
using cube_answers::kColumns;
using cube_answers::kDimensions;
using cube_answers::kRows;
using cube_answers::makeProviderResults;
using cube_answers::makeReportRows;

const DataAnswer& providerResults() {
  static const DataAnswer answer = makeProviderResults();
  return answer;
}
const DataAnswer& documentRows() {
  static const DataAnswer answer = makeReportRows(false);
  return answer;
}
const DataAnswer& viewRows() {
  static const DataAnswer answer = makeReportRows(true);
  return answer;
}

// What the allocator takes for a block of `size` bytes from its heap: the
// size with its 8-byte header, rounded up to 16, at least 32 (the same count
// the replaced operator new keeps).
long long heapBlockBytes(std::size_t size) {
  const long long bytes = static_cast<long long>((size + 8 + 15) & ~std::size_t{15});
  return bytes < 32 ? 32 : bytes;
}

// The least heap the published layout allows for the answer's cube: per row
// one vector entry and one block of exactly its cells, per text longer than
// a string keeps inside itself one block of exactly its bytes, the header's
// entries, and the two vectors' own blocks.
long long leastCubeBytes(const DataAnswer& answer) {
  constexpr std::size_t kInlineText = 15;  // zq_utf8string keeps up to 15 bytes inside
  long long bytes = 2 * heapBlockBytes(sizeof(std::vector<int>));
  bytes += heapBlockBytes(kColumns * sizeof(sCubeColumn));
  bytes += heapBlockBytes(static_cast<std::size_t>(kRows) * sizeof(sCubeRow));
  bytes += static_cast<long long>(kRows) * heapBlockBytes(kColumns * sizeof(sCubeCell));
  for (std::size_t i = 0; i < answer.cells.size(); ++i) {
    const bool text = static_cast<int>(i % kColumns) < kDimensions;
    if (text && answer.cells[i].length > kInlineText) bytes += heapBlockBytes(answer.cells[i].length + 1);
  }
  return bytes;
}

// The anchor of the layout's own cost: the same cube built in the least way
// (exact reservations, texts copied once, numbers already converted), with no
// parsing. Cold, it pays the same first touch of fresh memory as the parse.
void buildLeastCube(const DataAnswer& answer, sCube& cube) {
  cube.reset();
  cube.header->reserve(kColumns);
  for (int column = 0; column < kColumns; ++column) {
    const bool measure = column >= kDimensions;
    cube.header->emplace_back(kCaptions[column], measure,
                              measure ? sCubeColumn::kMeasureType : sCubeColumn::kDimensionType);
  }
  cube.rows->reserve(kRows);
  const CellSource* cell = answer.cells.data();
  for (int row = 0; row < kRows; ++row) {
    sCubeRow& cells = cube.rows->emplace_back();
    cells.reserve(kColumns);
    for (int column = 0; column < kDimensions; ++column, ++cell)
      cells.emplace_back(zq_utf8string(answer.data.data() + cell->offset, cell->length));
    for (int column = kDimensions; column < kColumns; ++column, ++cell) cells.emplace_back(cell->number);
  }
}

extern "C" void XMLCALL ignoreStart(void*, const XML_Char*, const XML_Char**) {}
extern "C" void XMLCALL ignoreEnd(void*, const XML_Char*) {}
extern "C" void XMLCALL ignoreText(void*, const XML_Char*, int) {}

void expatAlone(const std::string& text) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetElementHandler(parser, ignoreStart, ignoreEnd);
  XML_SetCharacterDataHandler(parser, ignoreText);
  // In the pieces the library feeds too, so neither side pays for expat
  // copying the whole text first.
  constexpr std::size_t kPiece = XMLBasis::kPieceBytes;
  XML_Status status = XML_STATUS_OK;
  std::size_t done = 0;
  while (status == XML_STATUS_OK && text.size() - done > kPiece) {
    status = XML_Parse(parser, text.data() + done, static_cast<int>(kPiece), XML_FALSE);
    done += kPiece;
  }
  if (status == XML_STATUS_OK) {
    status = XML_Parse(parser, text.data() + done, static_cast<int>(text.size() - done), XML_TRUE);
  }
  if (status != XML_STATUS_OK) {
    std::fprintf(stderr, "expat: %s at line %lu\n", XML_ErrorString(XML_GetErrorCode(parser)),
                 static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)));
    std::abort();
  }
  XML_ParserFree(parser);
}

// The passes of each parser before its data pass.
void prepare(DPparser& parser, const DataAnswer& answer) { parser.parseString(answer.dictionary); }
void prepare(DocDataparser& parser, const DataAnswer& answer) { parser.parseString(answer.dictionary); }
void prepare(DocViewparser& parser, const DataAnswer& answer) {
  parser.parseString(answer.dictionary);
  parser.structureMode = true;
  parser.parseString(answer.report);
  parser.structureMode = false;
  int32_t index = 0;
  for (sDictObject* object : parser.tableColumns) object->index = index++;
}

// The machine may be shared: time is this thread's CPU time (user and system,
// page faults included), which other processes' load leaves alone.
long long threadPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The blocks of a cube just freed are merged by the allocator on its next
// large request: made here, outside the timings, so that no timing pays for
// freeing what an earlier one built. (Cold, this also gives the merged memory
// back to the system.)
void settleHeap() {
  void* block = std::malloc(1 << 20);
  benchmark::DoNotOptimize(block);
  std::free(block);
}

// Argument 1: keep freed memory in the process from now on (warm heap).
void setHeap(const benchmark::State& state) {
  if (state.range(0) == 0) return;
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest the allocator takes
}

// The bytes a cube holds once `fill(cube)` has returned.
template <typename Fill>
long long heapOfCube(Fill&& fill) {
  gCounting = true;
  long long bytes = 0;
  {
    const long long before = gHeapBytes.load();
    sCube cube;
    fill(cube);
    bytes = gHeapBytes.load() - before;
  }
  gCounting = false;
  settleHeap();
  return bytes;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Each iteration times, back to back on the same bytes: expat alone, the
// anchor (the same cube built in the least way, no parsing) and the parse
// (after its dictionary passes, which are not timed). The counters are
// medians of the per-iteration ratios.
template <typename Parser>
void parseIntoCube(benchmark::State& state, const DataAnswer& answer) {
  setHeap(state);
  if (state.range(0) != 0) {
    // Warm up: one cube made and freed, so the heap holds the pages.
    sCube cube;
    Parser parser(cube);
    prepare(parser, answer);
    parser.parseString(answer.data.data(), answer.data.size());
    expatAlone(answer.data);
  }
  std::vector<double> vsExpat;
  std::vector<double> vsAnchor;
  std::vector<double> anchorVsExpat;
  long long cubeFaults = 0;
  long long anchorFaults = 0;
  long long expatFaults = 0;
  for (auto _ : state) {
    const long long expatFaultsBefore = threadPageFaults();
    const double expatStart = threadSeconds();
    expatAlone(answer.data);
    const double expatSeconds = threadSeconds() - expatStart;
    expatFaults = threadPageFaults() - expatFaultsBefore;
    settleHeap();

    double anchorSeconds = 0;
    {
      sCube cube;
      const long long faultsBefore = threadPageFaults();
      const double start = threadSeconds();
      buildLeastCube(answer, cube);
      anchorSeconds = threadSeconds() - start;
      anchorFaults = threadPageFaults() - faultsBefore;
    }
    settleHeap();

    {
      sCube cube;
      Parser parser(cube);
      prepare(parser, answer);
      const long long faultsBefore = threadPageFaults();
      const double start = threadSeconds();
      if (!parser.parseString(answer.data.data(), answer.data.size())) std::abort();
      const double parseSeconds = threadSeconds() - start;
      cubeFaults = threadPageFaults() - faultsBefore;
      state.SetIterationTime(parseSeconds);
      vsExpat.push_back(parseSeconds / expatSeconds);
      vsAnchor.push_back(parseSeconds / (expatSeconds + anchorSeconds));
      anchorVsExpat.push_back((expatSeconds + anchorSeconds) / expatSeconds);
      if (cube.rows->size() != static_cast<std::size_t>(kRows) || cube.rows->front().size() != kColumns)
        std::abort();
    }
    settleHeap();
  }
  // The heap of each cube, measured once more outside the timings.
  std::size_t rows = 0;
  const long long cubeBytes = heapOfCube([&](sCube& cube) {
    Parser parser(cube);
    prepare(parser, answer);
    parser.parseString(answer.data.data(), answer.data.size());
    rows = cube.rows->size();
  });  // the parser is gone: what is left is the cube
  const long long anchorBytes = heapOfCube([&](sCube& cube) { buildLeastCube(answer, cube); });
  const double cells = static_cast<double>(answer.cells.size());
  const long long least = leastCubeBytes(answer);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(answer.data.size()));
  state.counters["answer_MB"] = static_cast<double>(answer.data.size()) / 1e6;
  state.counters["rows"] = static_cast<double>(rows);
  // Speed: the parse against expat alone, and against expat plus the least
  // build of the same cube (the layout's own cost, first touch included).
  state.counters["vs_expat"] = median(vsExpat);
  state.counters["vs_expat+least_build"] = median(vsAnchor);
  state.counters["least_build+expat_vs_expat"] = median(anchorVsExpat);
  state.counters["page_faults"] = static_cast<double>(cubeFaults);
  state.counters["least_build_faults"] = static_cast<double>(anchorFaults);
  state.counters["expat_page_faults"] = static_cast<double>(expatFaults);
  // Memory: the cube's heap against the least the layout allows, computed
  // from the answer ("least_per_cell") and as the least build measured.
  state.counters["cube_MB"] = static_cast<double>(cubeBytes) / (1 << 20);
  state.counters["cube_per_cell"] = static_cast<double>(cubeBytes) / cells;
  state.counters["least_per_cell"] = static_cast<double>(least) / cells;
  state.counters["least_build_per_cell"] = static_cast<double>(anchorBytes) / cells;
  state.counters["cube_vs_least"] = static_cast<double>(cubeBytes) / static_cast<double>(least);
  state.counters["cell_text_MB"] = static_cast<double>(answer.cellTextBytes) / (1 << 20);
}

void BM_ExpatAlone_ProviderResults(benchmark::State& state) {
  setHeap(state);
  expatAlone(providerResults().data);
  for (auto _ : state) expatAlone(providerResults().data);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(providerResults().data.size()));
}
void BM_ExpatAlone_ReportRows(benchmark::State& state) {
  setHeap(state);
  expatAlone(viewRows().data);
  for (auto _ : state) expatAlone(viewRows().data);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(viewRows().data.size()));
}
void BM_DPparser_ProviderResults(benchmark::State& state) {
  parseIntoCube<DPparser>(state, providerResults());
}
void BM_DocDataparser_ReportRows(benchmark::State& state) {
  parseIntoCube<DocDataparser>(state, documentRows());
}
void BM_DocViewparser_ReportRows(benchmark::State& state) { parseIntoCube<DocViewparser>(state, viewRows()); }

// All cold runs first: the warm setting cannot be undone.
#define REPORT_BENCHMARKS(heap)                                                                      \
  BENCHMARK(BM_ExpatAlone_ProviderResults)->Arg(heap)->Unit(benchmark::kMillisecond);                \
  BENCHMARK(BM_DPparser_ProviderResults)->Arg(heap)->Unit(benchmark::kMillisecond)->UseManualTime(); \
  BENCHMARK(BM_ExpatAlone_ReportRows)->Arg(heap)->Unit(benchmark::kMillisecond);                     \
  BENCHMARK(BM_DocDataparser_ReportRows)->Arg(heap)->Unit(benchmark::kMillisecond)->UseManualTime(); \
  BENCHMARK(BM_DocViewparser_ReportRows)->Arg(heap)->Unit(benchmark::kMillisecond)->UseManualTime()
REPORT_BENCHMARKS(0);
REPORT_BENCHMARKS(1);
#undef REPORT_BENCHMARKS

}  // namespace

BENCHMARK_MAIN();
