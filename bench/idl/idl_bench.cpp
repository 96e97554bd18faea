// bench_idl: report-server calls over IIOP, the project's client against
// omniORB's, against the same omniORB report peer in one run.
//
// How the figures are taken: the run starts one report peer (its script
// answers "ping" with a 4-byte text, "getPages" with 1 MiB and
// "getPromptList" with 16 MiB), then takes rounds (--rounds=N, default 5): in
// each round the project's client is timed here with Google Benchmark
// (wall-clock time per call, one pooled connection, GIOP 1.2), then
// tools/peers/bench_client times the same calls made through omniORB the same
// way against the same peer, with the same --benchmark_ flags. Interleaving
// the rounds spreads any change in the machine's load over both sides. Each
// round gives a ratio ours/omniORB per call; the median of those is printed.
// The small call also has a floor in each round: plainTCP/SmallCallRoundTrip
// sends the same request bytes over a plain TCP connection to the same peer
// and reads the reply (see plain_tcp_call.h); the median of the per-round
// ratios ours/plain TCP is printed beside the one against omniORB (and
// omniORB's own against plain TCP, for reference).
//
//   tessaran/SmallCallRoundTrip  ping with three short texts, a short answer
//   tessaran/1MiBAnswer          getPages answering 1 MiB
//   tessaran/16MiBAnswer         getPromptList answering 16 MiB
//   plainTCP/SmallCallRoundTrip  the small call's bytes, plain TCP
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "OVVSKServer/OVVSKServer.h"
#include "plain_tcp_call.h"
#include "support/report_peer_fixture.h"

extern char** environ;

namespace {

using Times = std::map<std::string, std::vector<double>>;  // name: ns per call, per repetition

constexpr CORBA_ULong kLargeAnswer = 1024 * 1024;
constexpr CORBA_ULong kHugeAnswer = 16 * 1024 * 1024;

OVVSKServer_OVVSK* g_server = nullptr;
PlainTcpCall* g_plain = nullptr;

ASFTypes_UTF8String Text(const char* text) {
  ASFTypes_UTF8String seq;
  seq.length(static_cast<CORBA_ULong>(std::strlen(text)));
  if (seq.length() != 0) std::memcpy(&seq[0], text, seq.length());
  return seq;
}

void SmallCallRoundTrip(benchmark::State& state) {
  const ASFTypes_UTF8String in1 = Text("a"), in2 = Text(""), in3 = Text("b");
  for (auto _ : state) {
    ASFTypes_UTF8String* answer = nullptr;
    benchmark::DoNotOptimize(g_server->ping(in1, in2, in3, answer));
    delete answer;
  }
}

void PlainTcpRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    if (!g_plain->roundTrip()) {
      state.SkipWithError("the plain TCP round trip failed");
      break;
    }
  }
}

void OneMiBAnswer(benchmark::State& state) {
  const ASFTypes_UTF8String text = Text("x");
  for (auto _ : state) {
    ASFTypes_UTF8String* answer = nullptr;
    g_server->getPages(text, text, text, text, true, false, OVVSKServer_GPM_NORMAL, answer);
    std::unique_ptr<ASFTypes_UTF8String> owned(answer);
    if (owned->length() != kLargeAnswer) state.SkipWithError("the answer is not 1 MiB");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLargeAnswer);
}

void SixteenMiBAnswer(benchmark::State& state) {
  const ASFTypes_UTF8String text = Text("x");
  for (auto _ : state) {
    ASFTypes_UTF8String* answer = nullptr;
    g_server->getPromptList(text, text, text, answer);
    std::unique_ptr<ASFTypes_UTF8String> owned(answer);
    if (owned->length() != kHugeAnswer) state.SkipWithError("the answer is not 16 MiB");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kHugeAnswer);
}

double Nanoseconds(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond:
      return value;
    case benchmark::kMicrosecond:
      return value * 1e3;
    case benchmark::kMillisecond:
      return value * 1e6;
    default:
      return value * 1e9;
  }
}

// Shows the runs as usual and keeps each plain run's time per call.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  explicit KeepingReporter(Times& times) : times_(times) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration) {
        times_[run.benchmark_name()].push_back(Nanoseconds(run.GetAdjustedRealTime(), run.time_unit));
      } else if (run.aggregate_name == "median") {  // only aggregates are reported
        times_[run.run_name.str()].push_back(Nanoseconds(run.GetAdjustedRealTime(), run.time_unit));
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  Times& times_;
};

// Runs bench_client against `ior` with the same benchmark flags; its runs as
// it writes them in CSV: "name",iterations,real_time,cpu_time,time_unit,...
bool RunOmniOrbClient(const std::string& ior, const std::vector<std::string>& flags, Times& times) {
  const std::string client = TESSARAN_BENCH_CLIENT_PATH;
  if (client.empty()) return false;
  char csv[] = "/tmp/bench_idl_XXXXXX";
  const int fd = ::mkstemp(csv);
  if (fd < 0) return false;
  ::close(fd);
  std::vector<std::string> arguments = {client, "--ior=" + ior, std::string("--benchmark_out=") + csv,
                                        "--benchmark_out_format=csv"};
  arguments.insert(arguments.end(), flags.begin(), flags.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  argv.push_back(nullptr);
  std::cout.flush();
  pid_t pid = 0;
  int status = 0;
  const bool ran = ::posix_spawn(&pid, client.c_str(), nullptr, nullptr, argv.data(), environ) == 0 &&
                   ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::ifstream in(csv);
  std::string line;
  while (ran && std::getline(in, line)) {
    if (line.empty() || line[0] != '"') continue;  // the heading
    const size_t end = line.find('"', 1);
    const std::string name = line.substr(1, end - 1);
    std::stringstream fields(line.substr(end + 2));
    std::string iterations, real, cpu, unit;
    std::getline(fields, iterations, ',');
    std::getline(fields, real, ',');
    std::getline(fields, cpu, ',');
    std::getline(fields, unit, ',');
    if (real.empty()) continue;  // an error row
    const std::string median = "_median";
    const bool isMedian =
        name.size() > median.size() && name.compare(name.size() - median.size(), median.size(), median) == 0;
    const bool isAggregate = isMedian || name.find("_mean") != std::string::npos ||
                             name.find("_stddev") != std::string::npos ||
                             name.find("_cv") != std::string::npos;
    if (isAggregate && !isMedian) continue;
    const double factor = unit == "ns" ? 1 : unit == "us" ? 1e3 : unit == "ms" ? 1e6 : 1e9;
    // A median stands for its runs when only aggregates are reported.
    times[isMedian ? name.substr(0, name.size() - median.size()) : name].push_back(std::stod(real) * factor);
  }
  std::remove(csv);
  return ran;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The two sides' times of one benchmark, round by round; prints the medians
// of the times and of the per-round ratios.
void Compare(const Times& times, const char* what, const std::string& ours, const std::string& theirs,
             const char* goal) {
  const auto a = times.find(ours);
  const auto b = times.find(theirs);
  if (a == times.end() || b == times.end() || a->second.empty() || b->second.empty()) {
    std::printf("%-24s no figures\n", what);
    return;
  }
  std::vector<double> ratios;
  for (size_t i = 0; i < a->second.size() && i < b->second.size(); ++i) {
    ratios.push_back(a->second[i] / b->second[i]);
  }
  std::printf("%-24s tessaran %10.1f us   omniORB %10.1f us   ratio %.2f (%zu rounds)%s\n", what,
              Median(a->second) / 1e3, Median(b->second) / 1e3, Median(ratios), ratios.size(), goal);
}

// The small call against its plain-TCP floor, round by round: the medians of
// the per-round ratios ours/plain TCP and omniORB/plain TCP.
void CompareWithFloor(const Times& times, const char* what, const std::string& ours,
                      const std::string& theirs, const std::string& floor, const char* goal) {
  const auto a = times.find(ours);
  const auto b = times.find(theirs);
  const auto f = times.find(floor);
  if (a == times.end() || b == times.end() || f == times.end() || f->second.empty()) {
    std::printf("%-24s no figures\n", what);
    return;
  }
  std::vector<double> oursOverFloor, theirsOverFloor;
  for (size_t i = 0; i < f->second.size(); ++i) {
    if (i < a->second.size()) oursOverFloor.push_back(a->second[i] / f->second[i]);
    if (i < b->second.size()) theirsOverFloor.push_back(b->second[i] / f->second[i]);
  }
  if (oursOverFloor.empty() || theirsOverFloor.empty()) {
    std::printf("%-24s no figures\n", what);
    return;
  }
  std::printf("%-24s plain TCP %9.1f us   tessaran/TCP %.2f   omniORB/TCP %.2f (%zu rounds)%s\n", what,
              Median(f->second) / 1e3, Median(oursOverFloor), Median(theirsOverFloor), oursOverFloor.size(),
              goal);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> flags;
  int rounds = 5;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + 9));
      continue;
    }
    if (std::strncmp(argv[i], "--benchmark_", 12) == 0 && std::strncmp(argv[i], "--benchmark_out", 15) != 0) {
      flags.push_back(argv[i]);
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (!tessaran_test::ReportPeer::available()) {
    std::cerr << "bench_idl: the report peer was not built (omniORB not found)\n";
    return 0;
  }
  tessaran_test::ReportPeerOptions options;
  options.script = "ping reply 0 text:pong\ngetPages reply 0 gen:1M\ngetPromptList reply 0 gen:16M\n";
  tessaran_test::ReportPeer peer(options);

  CORBA_Object_var obj(CORBA_ORB::string_to_object(peer.ior().c_str()));
  OVVSKServer_OVVSK_var server(OVVSKServer_OVVSK::_narrow(obj.in()));
  if (server.is_nil()) {
    std::cerr << "bench_idl: the peer's object is no report server\n";
    return 1;
  }
  g_server = server.in();
  PlainTcpCall plain(peer.ior());
  g_plain = &plain;
  benchmark::RegisterBenchmark("tessaran/SmallCallRoundTrip", SmallCallRoundTrip)->UseRealTime();
  benchmark::RegisterBenchmark("plainTCP/SmallCallRoundTrip", PlainTcpRoundTrip)->UseRealTime();
  benchmark::RegisterBenchmark("tessaran/1MiBAnswer", OneMiBAnswer)->UseRealTime();
  benchmark::RegisterBenchmark("tessaran/16MiBAnswer", SixteenMiBAnswer)->UseRealTime();

  Times times;
  KeepingReporter reporter(times);
  for (int round = 0; round < rounds; ++round) {
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!RunOmniOrbClient(peer.ior(), flags, times)) {
      std::cerr << "bench_idl: the omniORB client (tools/peers/bench_client) did not run\n";
      return 1;
    }
  }
  g_server = nullptr;
  g_plain = nullptr;
  CORBA_ORB::closeIdleConnections();

  std::printf("\nmedian wall-clock time per call, against the same omniORB report peer:\n");
  // Google Benchmark names a wall-clock benchmark "<name>/real_time".
  Compare(times, "small call round trip", "tessaran/SmallCallRoundTrip/real_time",
          "omniORB/SmallCallRoundTrip/real_time", "   (goal: at most 1.00)");
  CompareWithFloor(times, "small call, plain TCP", "tessaran/SmallCallRoundTrip/real_time",
                   "omniORB/SmallCallRoundTrip/real_time", "plainTCP/SmallCallRoundTrip/real_time",
                   "   (goal: at most 1.15)");
  Compare(times, "1 MiB answer", "tessaran/1MiBAnswer/real_time", "omniORB/1MiBAnswer/real_time",
          "   (goal: at most 1.05)");
  Compare(times, "16 MiB answer", "tessaran/16MiBAnswer/real_time", "omniORB/16MiBAnswer/real_time",
          "   (goal: at most 1.05)");
  return 0;
}
