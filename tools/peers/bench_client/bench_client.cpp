// bench_client --ior=IOR [--benchmark_...]: times report-server calls made
// through omniORB against the report peer whose IOR is given, for bench_idl,
// which times the project's own client against the same peer in the same run
// and compares the two. The peer's script must answer "ping" with a short text,
// "getPages" with 1 MiB and "getPromptList" with 16 MiB (bench_idl starts it so).
//
// Benchmarks (wall-clock time per call):
//   omniORB/SmallCallRoundTrip  ping with three short texts, a short answer
//   omniORB/1MiBAnswer          getPages answering 1 MiB
//   omniORB/16MiBAnswer         getPromptList answering 16 MiB
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "OVVSKServer.hh"

namespace {

ASFTypes::UTF8String octets(const char* text) {
  ASFTypes::UTF8String sequence;
  const CORBA::ULong length = static_cast<CORBA::ULong>(std::strlen(text));
  sequence.length(length);
  for (CORBA::ULong i = 0; i < length; ++i) sequence[i] = static_cast<CORBA::Octet>(text[i]);
  return sequence;
}

OVVSKServer::OVVSK_ptr g_server = OVVSKServer::OVVSK::_nil();

void SmallCallRoundTrip(benchmark::State& state) {
  const ASFTypes::UTF8String in1 = octets("a"), in2 = octets(""), in3 = octets("b");
  for (auto _ : state) {
    ASFTypes::UTF8String_var answer;
    benchmark::DoNotOptimize(g_server->ping(in1, in2, in3, answer.out()));
  }
}

void OneMiBAnswer(benchmark::State& state) {
  const ASFTypes::UTF8String text = octets("x");
  for (auto _ : state) {
    ASFTypes::UTF8String_var answer;
    g_server->getPages(text, text, text, text, true, false, OVVSKServer::GPM_NORMAL, answer.out());
    if (answer->length() != 1024 * 1024) state.SkipWithError("the answer is not 1 MiB");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 1024);
}

void SixteenMiBAnswer(benchmark::State& state) {
  const ASFTypes::UTF8String text = octets("x");
  for (auto _ : state) {
    ASFTypes::UTF8String_var answer;
    g_server->getPromptList(text, text, text, answer.out());
    if (answer->length() != 16 * 1024 * 1024) state.SkipWithError("the answer is not 16 MiB");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16 * 1024 * 1024);
}

}  // namespace

int main(int argc, char** argv) {
  std::string ior;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--ior=", 6) == 0) {
      ior = argv[i] + 6;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (ior.empty()) {
    std::cerr << "usage: bench_client --ior=IOR [--benchmark_...]\n";
    return 2;
  }
  benchmark::Initialize(&argc, argv);

  setenv("OMNIORB_CONFIG", "/dev/null", 1);
  // Large enough for the 16 MiB answer.
  char maxOption[] = "-ORBgiopMaxMsgSize";
  char maxValue[] = "134217728";
  char* orb_argv[] = {argv[0], maxOption, maxValue, nullptr};
  int orb_argc = 3;
  CORBA::ORB_var orb = CORBA::ORB_init(orb_argc, orb_argv);
  try {
    CORBA::Object_var obj = orb->string_to_object(ior.c_str());
    g_server = OVVSKServer::OVVSK::_narrow(obj);
    if (CORBA::is_nil(g_server)) {
      std::cerr << "bench_client: the IOR is no report server\n";
      return 1;
    }
    benchmark::RegisterBenchmark("omniORB/SmallCallRoundTrip", SmallCallRoundTrip)->UseRealTime();
    benchmark::RegisterBenchmark("omniORB/1MiBAnswer", OneMiBAnswer)->UseRealTime();
    benchmark::RegisterBenchmark("omniORB/16MiBAnswer", SixteenMiBAnswer)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    CORBA::release(g_server);
  } catch (const CORBA::Exception& error) {
    std::cerr << "bench_client: " << error._name() << "\n";
    return 1;
  }
  orb->destroy();
  return 0;
}
