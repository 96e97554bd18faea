// How the cost of reading an answer grows with the answer: every parser, the
// cube and every answer-cutting helper, each at n and 4n elements of a kind an
// answer repeats or nests.
//
// Goal: linear in the answer's size. The "per_element" time at 4n stays
// within noise of the one at n, and the fitted complexity ("BigO") is oN.
// An answer that makes a reader grow with the square shows here as a
// per-element time four times larger at 4n.
//
// A single token that grows with the answer (an attribute value, a comment)
// is timed at n and 4n in every iteration, by a parser and by expat alone
// handed the whole answer at once: "4n_vs_n" (the median of the iterations'
// ratios) stays close to 4 for both.
//
// Every answer is built once, outside the timed region.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "report/answer_blocks.h"
#include "report/number_format_rewrite.h"
#include "tessaran/report_parsers.h"

namespace {

constexpr int64_t kSmall = 50000;
constexpr int64_t kLarge = 4 * kSmall;

std::string Repeated(const std::string& piece, int64_t times) {
  std::string text;
  text.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int64_t i = 0; i < times; ++i) text += piece;
  return text;
}

// One answer per size, built on first use.
template <class Build>
const std::vector<zq_utf8string>& Answers(int64_t n, Build build) {
  static std::map<int64_t, std::vector<zq_utf8string>> made;
  auto found = made.find(n);
  if (found == made.end()) found = made.emplace(n, build(n)).first;
  return found->second;
}

void SetPerElement(benchmark::State& state, int64_t n) {
  state.SetComplexityN(n);
  state.counters["per_element"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A read in two passes (the dictionary, then the results) by one parser.
template <typename Parser>
void TimeTwoPasses(benchmark::State& state, const std::vector<zq_utf8string>& answers, int64_t n) {
  for (auto _ : state) {
    sCube cube;
    Parser parser(cube);
    parser.parseString(answers[0]);
    benchmark::DoNotOptimize(parser.parseString(answers[1]));
  }
  SetPerElement(state, n);
}

// A data provider's results that repeat the COLUMNS element n times.
void BM_DPparser_RepeatedColumns(benchmark::State& state) {
  const int64_t n = state.range(0);
  const auto& answers = Answers(n, [](int64_t count) {
    return std::vector<zq_utf8string>{
        zq_utf8string(R"(<D><ZQDIMENSION KEY="k" CAPTION="a"/></D>)"),
        zq_utf8string(R"(<R><COLUMNS><COLUMN NAME="a" FIELDNAME="A"/></COLUMNS>)" +
                      Repeated("<COLUMNS/>", count - 1) + "</R>")};
  });
  TimeTwoPasses<DPparser>(state, answers, n);
}

// Rows as wide as n columns (four of them): cells grow with the answer.
void BM_DPparser_WideRows(benchmark::State& state) {
  const int64_t n = state.range(0);
  const auto& answers = Answers(n, [](int64_t count) {
    std::string dictionary = "<D>";
    std::string results = "<R><COLUMNS>";
    std::string row = "<ROW";
    for (int64_t c = 0; c < count; ++c) {
      const std::string i = std::to_string(c);
      dictionary += "<ZQDIMENSION KEY=\"k" + i + "\" CAPTION=\"c" + i + "\"/>";
      results += "<COLUMN NAME=\"c" + i + "\" FIELDNAME=\"F" + i + "\"/>";
      row += " F" + i + "=\"" + i + "\"";
    }
    results += "</COLUMNS>" + Repeated(row + "/>", 4) + "</R>";
    return std::vector<zq_utf8string>{zq_utf8string(dictionary + "</D>"), zq_utf8string(results)};
  });
  TimeTwoPasses<DPparser>(state, answers, n);
}

// ALIAS elements nested n deep.
void BM_DocViewparser_NestedAliases(benchmark::State& state) {
  const int64_t n = state.range(0);
  const auto& answers = Answers(n, [](int64_t count) {
    std::string text = "<R>";
    for (int64_t i = 0; i < count; ++i) text += "<ALIAS AID=\"" + std::to_string(i) + "\">";
    return std::vector<zq_utf8string>{zq_utf8string(text + "oKEY" + Repeated("</ALIAS>", count) + "</R>")};
  });
  for (auto _ : state) {
    sCube cube;
    DocViewparser parser(cube);
    benchmark::DoNotOptimize(parser.parseString(answers[0]));
  }
  SetPerElement(state, n);
}

// A dictionary of one dimension, then n TABLEROW elements of one CONTENT.
void BM_DocDataparser_RepeatedRows(benchmark::State& state) {
  const int64_t n = state.range(0);
  const auto& answers = Answers(n, [](int64_t count) {
    return std::vector<zq_utf8string>{
        zq_utf8string(R"(<W><ZQDIMENSION KEY="k" CAPTION="a"/></W>)"),
        zq_utf8string("<T>" + Repeated("<TABLEROW><CONTENT>x</CONTENT></TABLEROW>", count) + "</T>")};
  });
  TimeTwoPasses<DocDataparser>(state, answers, n);
}

// A document block of n report definitions, cut one by one.
void BM_ReportBlocks(benchmark::State& state) {
  const int64_t n = state.range(0);
  const auto& answers = Answers(n, [](int64_t count) {
    return std::vector<zq_utf8string>{
        zq_utf8string("<DOCUMENT >" + Repeated(R"(<REPORT NAME="r"><VTABLE/></REPORT>)", count) + "</DOCUMENT>")};
  });
  for (auto _ : state) benchmark::DoNotOptimize(report_answer::ReportBlocks(answers[0]));
  SetPerElement(state, n);
}

// A document block of n CONTENT cells, each given the view's number format.
void BM_RewriteNumberFormats(benchmark::State& state) {
  const int64_t n = state.range(0);
  const auto& answers = Answers(n, [](int64_t count) {
    return std::vector<zq_utf8string>{
        zq_utf8string(R"(<W><MEASURE KEY="m" CAPTION="M"/><ALIAS AID="1">om</ALIAS></W>)"),
        zq_utf8string("<DOCUMENT >" + Repeated(R"(<CONTENT TYPE="formula">f301$a1</CONTENT>)", count) +
                      "</DOCUMENT>")};
  });
  sCube cube;
  DocViewparser dictionary(cube);
  dictionary.parseString(answers[0]);
  for (auto _ : state) benchmark::DoNotOptimize(report_request::RewriteNumberFormats(answers[1], dictionary));
  SetPerElement(state, n);
}

// Answers that nest one element n deep, with character data between the
// tags: well formed, but a reader that collects text across the nesting, or
// does per element work over all it has seen, grows with the square.

// ROW elements nested n deep, with text between all tags.
std::vector<zq_utf8string> NestedRowsAnswer(int64_t count) {
  return {zq_utf8string(R"(<D><ZQDIMENSION KEY="k" CAPTION="a"/></D>)"),
          zq_utf8string(R"(<R><COLUMNS><COLUMN NAME="a" FIELDNAME="a"/></COLUMNS>)" +
                        Repeated(R"(<ROW a="x">t)", count) + Repeated("</ROW>t", count) + "</R>")};
}

// CONTENT elements nested n deep in one TABLEROW, digits between all tags.
std::vector<zq_utf8string> NestedContentsAnswer(int64_t count) {
  return {zq_utf8string(R"(<W><ZQDIMENSION KEY="k" CAPTION="a"/></W>)"),
          zq_utf8string("<T><TABLEROW>" + Repeated("<CONTENT>1", count) + Repeated("</CONTENT>2", count) +
                        "</TABLEROW></T>")};
}

// ALIAS elements of one id nested n deep in the one VTABLE of a report, text
// between all tags (the dictionary, then the report read in structure mode).
std::vector<zq_utf8string> NestedAliasesInTableAnswer(int64_t count) {
  return {zq_utf8string(R"(<W><ZQDIMENSION KEY="k" CAPTION="a"/></W>)"),
          zq_utf8string("<REPORT><VTABLE>" + Repeated(R"(<ALIAS AID="a">o)", count) + "k" +
                        Repeated("</ALIAS>k", count) + "</VTABLE></REPORT>")};
}

void BM_DPparser_NestedRows(benchmark::State& state) {
  const int64_t n = state.range(0);
  TimeTwoPasses<DPparser>(state, Answers(n, [](int64_t count) { return NestedRowsAnswer(count); }), n);
}

void BM_DocDataparser_NestedContents(benchmark::State& state) {
  const int64_t n = state.range(0);
  const auto& answers = Answers(n, [](int64_t count) { return NestedContentsAnswer(count); });
  TimeTwoPasses<DocDataparser>(state, answers, n);
}

void BM_DocViewparser_NestedAliasesInTable(benchmark::State& state) {
  const int64_t n = state.range(0);
  const auto& answers = Answers(n, [](int64_t count) { return NestedAliasesInTableAnswer(count); });
  for (auto _ : state) {
    sCube cube;
    DocViewparser parser(cube);
    parser.parseString(answers[0]);
    parser.structureMode = true;
    benchmark::DoNotOptimize(parser.parseString(answers[1]));
  }
  SetPerElement(state, n);
}

// expat alone on the same answers, given to it in the pieces XMLBasis gives
// it, with handlers that do nothing: the part of a parser's growth that is
// the XML reader's own.
void XMLCALL IgnoreStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL IgnoreEnd(void*, const XML_Char*) {}
void XMLCALL IgnoreText(void*, const XML_Char*, int) {}

template <std::vector<zq_utf8string> (*Build)(int64_t)>
void BM_ExpatAlone(benchmark::State& state) {
  constexpr std::size_t kPiece = XMLBasis::kPieceBytes;
  const int64_t n = state.range(0);
  const zq_utf8string& answer = Answers(n, [](int64_t count) { return Build(count); })[1];
  for (auto _ : state) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, IgnoreStart, IgnoreEnd);
    XML_SetCharacterDataHandler(parser, IgnoreText);
    const char* text = answer.data();
    std::size_t length = answer.length();
    for (; length > kPiece; text += kPiece, length -= kPiece) {
      XML_Parse(parser, text, static_cast<int>(kPiece), XML_FALSE);
    }
    benchmark::DoNotOptimize(XML_Parse(parser, text, static_cast<int>(length), XML_TRUE));
    XML_ParserFree(parser);
  }
  SetPerElement(state, n);
}

// Answers of one token of 200n bytes.
constexpr std::size_t kTokenBytesPerN = 200;

std::string LongAttributeAnswer(int64_t count) {
  return R"(<R><ROW a=")" + std::string(kTokenBytesPerN * static_cast<std::size_t>(count), 'v') +
         R"("/></R>)";
}

std::string LongCommentAnswer(int64_t count) {
  return "<R><!--" + std::string(kTokenBytesPerN * static_cast<std::size_t>(count), 'c') + "--></R>";
}

// The machine may be shared: time is this thread's CPU time.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Writes over more memory than the processor caches hold. Each read starts
// with the answer out of the caches: an answer of n that the caches still
// held from the read before would be read faster than one of 4n, which they
// cannot hold, and the ratio would show the caches rather than the reader.
void EvictCaches() {
  static std::vector<char> sweep(128u << 20);
  for (std::size_t i = 0; i < sweep.size(); i += 64) ++sweep[i];
  benchmark::DoNotOptimize(sweep.data());
  benchmark::ClobberMemory();
}

// The seconds a read of `answer` takes, from cold caches and with the free
// memory of the heap given back to the system, so that the reads of n and
// of 4n alike touch fresh pages (what the benchmarks before left free would
// otherwise serve the smaller read); a read that fails stops the run.
template <typename Read>
double TimedRead(const std::string& answer, Read read) {
  EvictCaches();
  malloc_trim(0);
  const double start = ThreadSeconds();
  if (!read(answer)) std::abort();
  return ThreadSeconds() - start;
}

bool ParserRead(const std::string& answer) {
  sCube cube;
  DPparser parser(cube);
  return parser.parseString(answer.data(), answer.size());
}

// expat with handlers that do nothing, handed the whole answer in one call:
// it reads every token once.
bool ExpatWholeRead(const std::string& answer) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetElementHandler(parser, IgnoreStart, IgnoreEnd);
  XML_SetCharacterDataHandler(parser, IgnoreText);
  const bool parsed =
      XML_Parse(parser, answer.data(), static_cast<int>(answer.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return parsed;
}

// Each iteration reads the answer of n and of 4n with the parser, then with
// expat alone. The iteration's time is the parser's at 4n.
template <std::string (*Build)(int64_t)>
void BM_LongToken(benchmark::State& state) {
  // Every block of a megabyte or more comes fresh from the system and goes
  // back when freed, at both sizes. (By default the allocator keeps freed
  // blocks up to 32 MB: the reads of n would reuse pages already touched
  // while those of 4n, with larger blocks, touch every page afresh.) These
  // rows run last: the setting stays for the rest of the program.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  static const std::string small = Build(kSmall);
  static const std::string large = Build(kLarge);
  std::vector<double> parserGrowth;
  std::vector<double> expatGrowth;
  std::vector<double> parserVsExpat;
  for (auto _ : state) {
    const double parserSmall = TimedRead(small, ParserRead);
    const double parserLarge = TimedRead(large, ParserRead);
    const double expatSmall = TimedRead(small, ExpatWholeRead);
    const double expatLarge = TimedRead(large, ExpatWholeRead);
    state.SetIterationTime(parserLarge);
    parserGrowth.push_back(parserLarge / parserSmall);
    expatGrowth.push_back(expatLarge / expatSmall);
    parserVsExpat.push_back(parserLarge / expatLarge);
  }
  state.counters["token_MB_4n"] = static_cast<double>(large.size()) / 1e6;
  state.counters["4n_vs_n"] = Median(parserGrowth);
  state.counters["expat_whole_4n_vs_n"] = Median(expatGrowth);
  state.counters["vs_expat_whole_4n"] = Median(parserVsExpat);
}

}  // namespace

#define GROWTH_BENCHMARK(name) \
  BENCHMARK(name)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)
GROWTH_BENCHMARK(BM_DPparser_RepeatedColumns);
GROWTH_BENCHMARK(BM_DPparser_WideRows);
GROWTH_BENCHMARK(BM_DocViewparser_NestedAliases);
GROWTH_BENCHMARK(BM_DocDataparser_RepeatedRows);
GROWTH_BENCHMARK(BM_ReportBlocks);
GROWTH_BENCHMARK(BM_RewriteNumberFormats);
GROWTH_BENCHMARK(BM_DPparser_NestedRows);
GROWTH_BENCHMARK(BM_ExpatAlone<NestedRowsAnswer>);
GROWTH_BENCHMARK(BM_DocDataparser_NestedContents);
GROWTH_BENCHMARK(BM_ExpatAlone<NestedContentsAnswer>);
GROWTH_BENCHMARK(BM_DocViewparser_NestedAliasesInTable);
GROWTH_BENCHMARK(BM_ExpatAlone<NestedAliasesInTableAnswer>);
#undef GROWTH_BENCHMARK
BENCHMARK(BM_LongToken<LongAttributeAnswer>)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LongToken<LongCommentAnswer>)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
