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

#include "tessaran/report_parsers.h"

namespace {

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
  gHeapBytes.fetch_add(blockBytes(block), std::memory_order_relaxed);
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  gHeapBytes.fetch_sub(blockBytes(block), std::memory_order_relaxed);
  std::free(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
#pragma GCC diagnostic pop

namespace {

// The answer's shape: 100,000 rows of 8 columns, five dimensions (four long
// descriptive texts and a short year) and three measures, about 48.6 MB as
// data provider results.
constexpr int kRows = 100000;
constexpr int kColumns = 8;
constexpr int kDimensions = 5;

// Where one cell's value stands in an answer's text (values are written
// there verbatim), and the number a measure holds: what building the cube
// takes without parsing.
struct CellSource {
  uint32_t offset = 0;
  uint32_t length = 0;
  double number = 0;
};

// One answer with what it takes to read it: the dictionary (and report) passes
// before the data, and where each cell's value stands in the data.
struct DataAnswer {
  std::string dictionary;
  std::string report;  // the structure pass of the view parser
  std::string data;
  std::vector<CellSource> cells;  // row by row, in the cube's column order
  long long cellTextBytes = 0;
};

const char kDictionary[] =
    R"(<WAREHOUSE NAME="dict"><ZQDIMENSION KEY="DO1" CAPTION="Customer"/><ZQDIMENSION KEY="DO2" CAPTION="Product"/>)"
    R"(<ZQDIMENSION KEY="DO3" CAPTION="Region"/><ZQDIMENSION KEY="DO4" CAPTION="Supplier"/>)"
    R"(<ZQDIMENSION KEY="DO5" CAPTION="Year"/><MEASURE KEY="DO6" CAPTION="Margin"/>)"
    R"(<MEASURE KEY="DO7" CAPTION="Revenue"/><MEASURE KEY="DO8" CAPTION="Units"/></WAREHOUSE>)";

// The captions in the cube's column order (dimensions, then measures, each
// group as the data provider parser sorts it) and the attribute each
// column's value has in the results.
const char* const kCaptions[kColumns] = {"Customer", "Product", "Region", "Supplier",
                                         "Year",     "Margin",  "Revenue", "Units"};

const char kFiller[] =
    "key accounts of the north western distribution region, partner channel and wholesale sales group, "
    "second tier accounts, eastern and southern branches";

// The values of one row, in the cube's column order: long descriptive
// dimension texts of 80 to 125 bytes, a year, and three numbers.
void rowValues(long long row, std::string values[kColumns]) {
  static const char* const kPrefixes[4] = {"Customer ", "Product ", "Region ", "Supplier "};
  static const long long kDistinct[4] = {20011, 977, 61, 401};
  for (int d = 0; d < 4; ++d) {
    std::string& text = values[d];
    text = kPrefixes[d];
    text += std::to_string(row % kDistinct[d]);
    text += " - ";
    const std::size_t length = 80 + static_cast<std::size_t>((row * 7 + d * 13) % 46);
    static_assert(sizeof(kFiller) > 125, "the filler completes every text");
    text.append(kFiller, length - text.size());
  }
  values[4] = std::to_string(2000 + row % 25);
  values[5] = std::to_string(row % 9973) + "." + std::to_string(row % 100);
  values[6] = std::to_string(row % 100000) + "." + std::to_string(row % 10);
  values[7] = std::to_string(row % 1000);
}

void addValue(DataAnswer& answer, int column, const std::string& value) {
  CellSource cell;
  cell.offset = static_cast<uint32_t>(answer.data.size());
  cell.length = static_cast<uint32_t>(value.size());
  if (column >= kDimensions) cell.number = std::strtod(value.c_str(), nullptr);
  answer.cells.push_back(cell);
  answer.data += value;
  answer.cellTextBytes += static_cast<long long>(value.size());
}

DataAnswer makeProviderResults() {
  DataAnswer answer;
  answer.dictionary = kDictionary;
  answer.data = "<DPRESULTS><COLUMNS>";
  for (int column = 0; column < kColumns; ++column) {
    answer.data.append("<COLUMN NAME=\"").append(kCaptions[column]).append("\" FIELDNAME=\"F");
    answer.data.append(std::to_string(column + 1)).append("\"/>");
  }
  answer.data += "</COLUMNS><ROWS>";
  answer.data.reserve(49u << 20);
  answer.cells.reserve(static_cast<std::size_t>(kRows) * kColumns);
  std::string values[kColumns];
  for (long long row = 0; row < kRows; ++row) {
    rowValues(row, values);
    answer.data += "<ROW";
    for (int column = 0; column < kColumns; ++column) {
      answer.data.append(" F").append(1, static_cast<char>('1' + column)).append("=\"");
      addValue(answer, column, values[column]);
      answer.data += '"';
    }
    answer.data += "/>\n";
  }
  answer.data += "</ROWS></DPRESULTS>";
  return answer;
}

DataAnswer makeReportRows(bool withHeaderRow) {
  DataAnswer answer;
  answer.dictionary = kDictionary;
  answer.report = R"(<REPORT NAME="R" RID="2"><VTABLE><DATA_BLOCK>)";
  for (int column = 1; column <= kColumns; ++column) {
    answer.report += "<ALIAS AID=\"" + std::to_string(column) + "\">oDO" + std::to_string(column) + "</ALIAS>";
  }
  answer.report += "</DATA_BLOCK><ZONE>";
  for (int column = 1; column <= kColumns; ++column) {
    answer.report += "<CONTENT TYPE=\"formula\">f301$a" + std::to_string(column) + "</CONTENT>";
  }
  answer.report += "</ZONE></VTABLE></REPORT>";
  answer.data = R"(<REPORTPAGE><DOCTOKEN VALUE="T-1"/>)";
  if (withHeaderRow) {
    answer.data += "<TABLEROW>";
    for (const char* caption : kCaptions) answer.data.append("<CONTENT>").append(caption).append("</CONTENT>");
    answer.data += "</TABLEROW>\n";
  }
  answer.data.reserve(61u << 20);
  answer.cells.reserve(static_cast<std::size_t>(kRows) * kColumns);
  std::string values[kColumns];
  for (long long row = 0; row < kRows; ++row) {
    rowValues(row, values);
    answer.data += "<TABLEROW>";
    for (int column = 0; column < kColumns; ++column) {
      answer.data += "<CONTENT>";
      addValue(answer, column, values[column]);
      answer.data += "</CONTENT>";
    }
    answer.data += "</TABLEROW>\n";
  }
  answer.data += "</REPORTPAGE>";
  return answer;
}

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
  constexpr std::size_t kPiece = 1024 * 1024;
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

// Argument 1: keep freed memory in the process from now on (warm heap).
void setHeap(const benchmark::State& state) {
  if (state.range(0) == 0) return;
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest the allocator takes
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
  long long cubeBytes = 0;
  long long anchorBytes = 0;
  long long cubeFaults = 0;
  long long anchorFaults = 0;
  long long expatFaults = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    const long long expatFaultsBefore = threadPageFaults();
    const double expatStart = threadSeconds();
    expatAlone(answer.data);
    const double expatSeconds = threadSeconds() - expatStart;
    expatFaults = threadPageFaults() - expatFaultsBefore;

    double anchorSeconds = 0;
    {
      const long long heapBefore = gHeapBytes.load();
      sCube cube;
      const long long faultsBefore = threadPageFaults();
      const double start = threadSeconds();
      buildLeastCube(answer, cube);
      anchorSeconds = threadSeconds() - start;
      anchorFaults = threadPageFaults() - faultsBefore;
      anchorBytes = gHeapBytes.load() - heapBefore;
    }

    const long long heapBefore = gHeapBytes.load();
    sCube cube;
    {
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
    }
    cubeBytes = gHeapBytes.load() - heapBefore;  // the parser is gone: what is left is the cube
    rows = cube.rows->size();
    if (rows != static_cast<std::size_t>(kRows) || cube.rows->front().size() != kColumns) std::abort();
  }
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
