// Reading a 50 MB data answer into a cube, against expat alone reading the
// same bytes with empty handlers.
//
// Goals: the cube parse takes at most 1.5 times expat alone ("vs_expat", the
// two timed back to back on the same bytes in every iteration, in CPU time), and the cube's
// heap stays within 2 times the text of its cells ("cube_per_cell_text"; also
// given per answer byte). The heap is counted by replacing operator new and
// delete: usable size of each block plus the allocator's 8-byte header.
//
// Each parse runs twice: first with the allocator's defaults ("cold": the
// previous cube's memory went back to the system, so the new cube's pages are
// touched for the first time), then ("warm") with the allocator told to keep
// freed memory, which leaves the parsing work itself.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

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

constexpr std::size_t kAnswerBytes = 50u << 20;

// One answer with what it takes to read it: the dictionary (and report) passes
// before the data, and how many bytes of cell text the data holds.
struct DataAnswer {
  std::string dictionary;
  std::string report;  // the structure pass of the view parser
  std::string data;
  long long cellTextBytes = 0;
  long long cells = 0;
};

const char kDictionary[] =
    R"(<WAREHOUSE NAME="dict"><ZQDIMENSION KEY="DO1" CAPTION="City"/><ZQDIMENSION KEY="DO2" CAPTION="Product"/>)"
    R"(<ZQDIMENSION KEY="DO3" CAPTION="Year"/><MEASURE KEY="DO4" CAPTION="Revenue"/>)"
    R"(<MEASURE KEY="DO5" CAPTION="Units"/></WAREHOUSE>)";

// Five values per row: three dimensions, two measures, of sizes seen in
// ordinary reports.
void rowValues(long long row, std::string values[5]) {
  values[0] = "City " + std::to_string(row % 5000);
  values[1] = "Product " + std::to_string(row % 977);
  values[2] = std::to_string(2000 + row % 25);
  values[3] = std::to_string(row % 100000) + "." + std::to_string(row % 100);
  values[4] = std::to_string(row % 1000);
}

DataAnswer makeProviderResults() {
  DataAnswer answer;
  answer.dictionary = kDictionary;
  answer.data =
      R"(<DPRESULTS><COLUMNS><COLUMN NAME="City" FIELDNAME="F1"/><COLUMN NAME="Product" FIELDNAME="F2"/>)"
      R"(<COLUMN NAME="Year" FIELDNAME="F3"/><COLUMN NAME="Revenue" FIELDNAME="F4"/>)"
      R"(<COLUMN NAME="Units" FIELDNAME="F5"/></COLUMNS><ROWS>)";
  answer.data.reserve(kAnswerBytes + 256);
  std::string values[5];
  for (long long row = 0; answer.data.size() < kAnswerBytes; ++row) {
    rowValues(row, values);
    answer.data += "<ROW";
    for (int i = 0; i < 5; ++i) {
      answer.data.append(" F")
          .append(1, static_cast<char>('1' + i))
          .append("=\"")
          .append(values[i])
          .append("\"");
      answer.cellTextBytes += static_cast<long long>(values[i].size());
    }
    answer.data += "/>\n";
    answer.cells += 5;
  }
  answer.data += "</ROWS></DPRESULTS>";
  return answer;
}

DataAnswer makeReportRows(bool withHeaderRow) {
  DataAnswer answer;
  answer.dictionary = kDictionary;
  answer.report =
      R"(<REPORT NAME="R" RID="2"><VTABLE><DATA_BLOCK><ALIAS AID="1">oDO1</ALIAS><ALIAS AID="2">oDO2</ALIAS>)"
      R"(<ALIAS AID="3">oDO3</ALIAS><ALIAS AID="4">oDO4</ALIAS><ALIAS AID="5">oDO5</ALIAS></DATA_BLOCK><ZONE>)"
      R"(<CONTENT TYPE="formula">f301$a1</CONTENT><CONTENT TYPE="formula">f301$a2</CONTENT>)"
      R"(<CONTENT TYPE="formula">f301$a3</CONTENT><CONTENT TYPE="formula">f301$a4</CONTENT>)"
      R"(<CONTENT TYPE="formula">f301$a5</CONTENT></ZONE></VTABLE></REPORT>)";
  answer.data = R"(<REPORTPAGE><DOCTOKEN VALUE="T-1"/>)";
  if (withHeaderRow) {
    answer.data +=
        "<TABLEROW><CONTENT>City</CONTENT><CONTENT>Product</CONTENT><CONTENT>Year</CONTENT>"
        "<CONTENT>Revenue</CONTENT><CONTENT>Units</CONTENT></TABLEROW>\n";
  }
  answer.data.reserve(kAnswerBytes + 256);
  std::string values[5];
  for (long long row = 0; answer.data.size() < kAnswerBytes; ++row) {
    rowValues(row, values);
    answer.data += "<TABLEROW>";
    for (const std::string& value : values) {
      answer.data.append("<CONTENT>").append(value).append("</CONTENT>");
      answer.cellTextBytes += static_cast<long long>(value.size());
    }
    answer.data += "</TABLEROW>\n";
    answer.cells += 5;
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
  XML_ParserFree(parser);
  if (status != XML_STATUS_OK) std::abort();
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
  double cubeSeconds = 0;
  double expatSeconds = 0;
  long long cubeBytes = 0;
  long long cubeFaults = 0;
  long long expatFaults = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    const long long expatFaultsBefore = threadPageFaults();
    const double expatStart = threadSeconds();
    expatAlone(answer.data);
    const double expatEnd = threadSeconds();
    expatFaults = threadPageFaults() - expatFaultsBefore;

    const long long heapBefore = gHeapBytes.load();
    sCube cube;
    {
      Parser parser(cube);
      prepare(parser, answer);
      const long long faultsBefore = threadPageFaults();
      const double start = threadSeconds();
      if (!parser.parseString(answer.data.data(), answer.data.size())) std::abort();
      const double end = threadSeconds();
      cubeFaults = threadPageFaults() - faultsBefore;
      state.SetIterationTime(end - start);
      cubeSeconds += end - start;
      expatSeconds += expatEnd - expatStart;
    }
    cubeBytes = gHeapBytes.load() - heapBefore;  // the parser is gone: what is left is the cube
    rows = cube.rows->size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(answer.data.size()));
  state.counters["vs_expat"] = cubeSeconds / expatSeconds;
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["page_faults"] = static_cast<double>(cubeFaults);
  state.counters["expat_page_faults"] = static_cast<double>(expatFaults);
  state.counters["cube_MB"] = static_cast<double>(cubeBytes) / (1 << 20);
  state.counters["cell_text_MB"] = static_cast<double>(answer.cellTextBytes) / (1 << 20);
  state.counters["cube_per_cell_text"] =
      static_cast<double>(cubeBytes) / static_cast<double>(answer.cellTextBytes);
  state.counters["cube_per_answer_byte"] =
      static_cast<double>(cubeBytes) / static_cast<double>(answer.data.size());
  state.counters["cube_bytes_per_cell"] = static_cast<double>(cubeBytes) / static_cast<double>(answer.cells);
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
