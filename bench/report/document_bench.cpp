// Report-server documents: the prompt-dictionary rebuild and the property
// filter over answers of 1,000 to 100,000 prompts or properties (goal: linear
// growth; the fitted complexity and the time per item are reported), and the
// whole road of building a document in process (create, query, prompts,
// layout, save) against the simulated report server, split into the time the
// server spent answering and the rest, which is the library's (request texts,
// calling convention, token readings). Goal: the library's share is small
// beside the server's.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "lqtools/log.h"
#include "report/ovvelisca.h"
#include "report/vsk_document_texts.h"
#include "report_sim/document_store.h"
#include "report_sim/local_server.h"
#include "tessaran/universe.h"

namespace {

// A runquery answer of `count` prompts: every other one answered by the host,
// the rest falling back to their previous choice.
struct PromptAnswer {
  // The whole runquery answer as the rebuild receives it, wrapped in a DPCOMMANDSRESULT with
  // document token T-1.
  std::string text;
  // Host answers keyed by prompt PID. Only even-numbered prompts appear here, so 1,000 prompts
  // give 500 entries.
  std::map<zq_utf8string, zq_utf8string> answers;
};

// Every prompt gets the same question shape, a default of North and a previous choice of South, so
// the work grows only with the count.
PromptAnswer MakePrompts(std::size_t count) {
  PromptAnswer made;
  made.text = R"(<DPCOMMANDSRESULT><DOCTOKEN VALUE="T-1"/><PROMPTDICT>)";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string pid = "Prompt " + std::to_string(i);
    made.text += R"(<PROMPT PID=")" + pid +
                 R"(" RESPONSE="list" PERSISTENT="false" CONSTRAINED="true" TYPE="string"><QUESTION>Which )" +
                 std::to_string(i) + R"(?</QUESTION><DEFAULT><VALUE>North</VALUE></DEFAULT>)"
                 R"(<PREVIOUSCHOICE><VALUE>South</VALUE></PREVIOUSCHOICE></PROMPT>)";
    // Answered prompts get a value holding ';' and '&'. For a count of 3, prompts 0 and 2 get this
    // value, and prompt 1 is left to its previous choice.
    if (i % 2 == 0) made.answers[pid] = "East;West & more";
  }
  made.text += "</PROMPTDICT></DPCOMMANDSRESULT>";
  return made;
}

// Property names cycle through five entries by index. Property 7 is therefore named "namespace" (7
// % 5 = 2), and each name repeats count/5 times.
std::string MakeProperties(std::size_t count) {
  std::string text = "<OPENDOCUMENT><DOCUMENTPROPERTIES>";
  static const char* const kNames[] = {"title", "author", "namespace", "locale", "description"};
  for (std::size_t i = 0; i < count; ++i) {
    text += R"(<DOCUMENTPROPERTY NAME=")" + std::string(kNames[i % 5]) + R"(">value )" + std::to_string(i) +
            "</DOCUMENTPROPERTY>";
  }
  // A single DOCUMENTOPTION follows all the properties, inside the same DOCUMENTPROPERTIES
  // element.
  return text + R"(<DOCUMENTOPTION NAME="refreshonopen" ACTIVE="TRUE"/></DOCUMENTPROPERTIES></OPENDOCUMENT>)";
}

void BM_PromptRebuild(benchmark::State& state) {
  const PromptAnswer answer = MakePrompts(static_cast<std::size_t>(state.range(0)));
  const zq_utf8string text(answer.text);
  // The same input text is reused each pass. The dictionary is declared inside the loop, so every
  // rebuild starts from an empty output.
  for (auto _ : state) {
    zq_utf8string dictionary;
    const bool filled = vsk_document_texts::RebuildPromptDictionary(text, answer.answers, dictionary);
    // Both the result flag and the output buffer are kept observable, so the rebuild cannot be
    // dropped as unused work.
    benchmark::DoNotOptimize(filled);
    benchmark::DoNotOptimize(dictionary.data());
  }
  // The item count feeds the oN complexity fit requested at registration.
  state.SetComplexityN(state.range(0));
  // The rate counter divides count × iterations by the elapsed time. For example, 10,000 prompts ×
  // 50 iterations in 2 s gives 250,000 prompts per second.
  state.counters["prompts_per_s"] = benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PromptRebuild)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_PropertyFilter(benchmark::State& state) {
  const zq_utf8string text(MakeProperties(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    zq_utf8string kept = vsk_document_texts::FilterProperties(text);
    benchmark::DoNotOptimize(kept.data());
  }
  state.SetComplexityN(state.range(0));
  state.counters["properties_per_s"] = benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(),
                                                          benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PropertyFilter)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The simulated server, timing what it spends answering the building calls.
class TimedServer : public report_sim::LocalServer {
 public:
  using LocalServer::LocalServer;
  // Accumulates the server's answering time over every timed call and every iteration. The road
  // benchmark resets it before its loop.
  std::atomic<long long> serverNanos{0};

  CORBA_ULong createDocument(const ASFTypes_UTF8String& a, OVVSKServer_TokenMode b, const ASFTypes_UTF8String& c,
                             const ASFTypes_UTF8String& d, ASFTypes_UTF8String*& answer) override {
    // Each override forwards its arguments unchanged to LocalServer through timed, so only the
    // base server's work is counted.
    return timed([&] { return LocalServer::createDocument(a, b, c, d, answer); });
  }
  CORBA_ULong processDPCommands(const ASFTypes_UTF8String& a, const ASFTypes_UTF8String& b, OVVSKServer_TokenMode c,
                                const ASFTypes_UTF8String& d, CORBA_Boolean e, ASFTypes_UTF8String*& answer) override {
    return timed([&] { return LocalServer::processDPCommands(a, b, c, d, e, answer); });
  }
  CORBA_ULong answerPrompts(const ASFTypes_UTF8String& a, const ASFTypes_UTF8String& b, OVVSKServer_TokenMode c,
                            const ASFTypes_UTF8String& d, CORBA_Boolean e, ASFTypes_UTF8String*& answer) override {
    return timed([&] { return LocalServer::answerPrompts(a, b, c, d, e, answer); });
  }
  CORBA_ULong submitReport(const ASFTypes_UTF8String& a, const ASFTypes_UTF8String& b, OVVSKServer_TokenMode c,
                           const ASFTypes_UTF8String& d, const ASFTypes_UTF8String& e, const ASFTypes_UTF8String& f,
                           CORBA_Boolean g, CORBA_Boolean h, OVVSKServer_GetPagesMode i,
                           ASFTypes_UTF8String*& answer) override {
    return timed([&] { return LocalServer::submitReport(a, b, c, d, e, f, g, h, i, answer); });
  }
  CORBA_ULong saveDocumentToPersonalMDP(const ASFTypes_UTF8String& a, const ASFTypes_UTF8String& b,
                                        OVVSKServer_TokenMode c, OVVSKServer_SaveDocType d,
                                        const ASFTypes_UTF8String& e, const ASFTypes_UTF8String& f, CORBA_Boolean g,
                                        ASFTypes_UTF8String*& answer) override {
    return timed([&] { return LocalServer::saveDocumentToPersonalMDP(a, b, c, d, e, f, g, answer); });
  }

 private:
  // Runs the call between two steady-clock readings, adds the elapsed nanoseconds to serverNanos,
  // and returns the call's status untouched.
  template <class Call>
  CORBA_ULong timed(Call&& call) {
    const auto start = std::chrono::steady_clock::now();
    const CORBA_ULong status = call();
    serverNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                       .count();
    return status;
  }
};

void BM_CreateToSaveRoad(benchmark::State& state) {
  auto store = std::make_shared<const report_sim::DocumentStore>(
      report_sim::DocumentStore::load_directory(report_sim::sample_documents_directory()));
  report_sim::ServerOptions options;
  options.max_open_documents = 64;
  // The road's trace records would time the terminal, not the road.
  struct Quiet {
    // Keeps what SetEnabledLevels returns when the levels are turned off. The destructor sets it
    // back when the benchmark function returns.
    int levels = lqtools::test::SetEnabledLevels(0);
    ~Quiet() { lqtools::test::SetEnabledLevels(levels); }
  } quiet;
  // The server lives in OBObjVar, and the installation routes the client's calls to it for the
  // rest of this function.
  OBObjVar<TimedServer> server(new TimedServer(std::make_shared<report_sim::Server>(store, options)));
  report_sim::LocalServerInstallation installed(server.in());
  OVVelisca client("bench@logon-token");
  zq_utf8string err;
  if (client.InitInstance(err) != 0) {
    state.SkipWithError("no server instance");
    return;
  }
  const Universe universe("AfEFashionUniverse01", "eFashion", "eFashion retail", 7, "", 0);
  const zq_utf8string prompts(
      R"(<PROMPTDICT><PROMPT PID="Which state?"><CURRENTCHOICE><VALUE>Texas</VALUE></CURRENTCHOICE></PROMPT></PROMPTDICT>)");
  long long totalNanos = 0;
  // Start from zero so the counter covers only this loop's calls.
  server->serverNanos = 0;
  for (auto _ : state) {
    // The road's clock spans the client's own work as well as the server calls, which is what lets
    // the two be subtracted.
    const auto start = std::chrono::steady_clock::now();
    sVSKDocInfo doc;
    zq_utf8string out;
    // The && chain stops at the first non-zero status, so later steps never run on a failed
    // document.
    bool ok = client.CreateEmptyDoc(universe, doc) == 0 && client.UpdateQuery({1, 2, 6}, {}, 0, "", "0", doc, out) == 0;
    // The document token produced by create and update is what the prompt, submit and save steps
    // use.
    zq_utf8string token = doc.docToken;
    ok = ok && client.AnswerPrompts(prompts, token) == 0 && client.SubmitDocument({1, 2, 6}, 1, token) == 0 &&
         client.SaveDocumentToPersonal("bench", "Road", "d", "2026-12-14", "Road", false, false, token) == 0;
    // The elapsed time is added before the failure check, so an interrupted road is still counted.
    totalNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                      .count();
    if (!ok) {
      state.SkipWithError("the road failed");
      break;
    }
  }
  // Treats zero iterations as one so the per-road averages below never divide by zero.
  const double iterations = static_cast<double>(state.iterations() == 0 ? 1 : state.iterations());
  // Per-road microseconds. For example, 3,000,000 server nanoseconds over 10 iterations gives 300
  // µs.
  const double serverUs = static_cast<double>(server->serverNanos.load()) / 1000.0 / iterations;
  const double totalUs = static_cast<double>(totalNanos) / 1000.0 / iterations;
  state.counters["road_us"] = totalUs;
  state.counters["server_us"] = serverUs;
  // The library's time is whatever the road took beyond the server. With road_us 400 and server_us
  // 300, library_us is 100 and library_share is 0.25.
  state.counters["library_us"] = totalUs - serverUs;
  // Guards the share against a zero road time.
  state.counters["library_share"] = totalUs > 0 ? (totalUs - serverUs) / totalUs : 0;
}
BENCHMARK(BM_CreateToSaveRoad)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which runs every benchmark registered in this file.
BENCHMARK_MAIN();
