// The library under a host server's load: 32 threads, each running a bounded
// number of requests in the host's calling order (a password logon or a
// cached token logon, a folder listing, a report read into a cube through the
// retry proxy, the release of the session), first against the simulated
// report server in this process, then over IIOP against two omniORB report
// peers registered under one server name, the first of which is stopped in
// the middle of the run.
//
// What must hold: every call ends with a result or a clear error, none hangs
// (host_rounds.h); no call the server completed is run a second time; every
// cube read is exactly the cube of the document asked for, never a mix of two;
// the session cache ends with one entry per user; and the platform received
// exactly the logons the cache's rules allow: every password logon, and one
// token logon per user (the first; the others adopt the cache entry).
//
// Run it in the plain, AddressSanitizer and ThreadSanitizer builds: the
// sanitizers turn a race or a use after free under this load into a failure.
// The library's other threaded paths run at the same width next to it
// (threaded_paths_test.cpp): the corporate dashboards' menu readers while a
// user saves the dashboard (the save patches the page cache page by page, so
// every read shows each page whole, as before or as after the save, never
// loses a change it has shown, and ends at the saved menu; the save succeeds
// and gives its locks back), and the scheduler's first scheduling of jobs
// from many threads at once on an empty repository (one job program, one job
// folder, every job below it).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "counting_local_server.h"
#include "host_rounds.h"
#include "norvex/norvex.h"
#include "rendohelper/rendohelper.h"
#include "report_sim/document_store.h"
#include "report_sim/server.h"
#include "session/session_test_hooks.h"
#include "session_test_support.h"
#include "support/report_peer_fixture.h"

namespace host_load {
namespace {

using session_testing::ProcessScope;
using session_testing::TestRepository;

constexpr int kUsers = 8;

// The report documents of the simulated server's sample store that the load
// reads: small ones, so that the load is many requests rather than big ones.
const LoadDocument kDocuments[] = {
    {1001, "Tiny", "Samples"},
    {1003, "Orders by country", "Sales"},
    {1004, "Margins", "Finance"},
};

std::shared_ptr<report_sim::Server> SampleSimulator() {
  return std::make_shared<report_sim::Server>(std::make_shared<const report_sim::DocumentStore>(
      report_sim::DocumentStore::load_directory(report_sim::sample_documents_directory())));
}

// The platform of the load: the session tests' repository with eight more
// users, each with a password and a logon token of the CMS, and one corporate
// folder holding the report documents under the ids the report server knows
// them by. The process is started in the host's order (CMS name,
// supervisor, session-cache thread) and shut down at the end.
class HostLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plan_.folderId = world_.builder.folder("Load reports");
    for (const LoadDocument& document : kDocuments) {
      sdk::testing::ObjectSpec spec;
      spec.progId = "LumoraEnterprise.Orvik";
      spec.title = document.name;
      spec.parentId = plan_.folderId;
      spec.id = document.id;
      ASSERT_EQ(document.id, world_.builder.add(spec));
    }
    for (int i = 0; i < kUsers; ++i) {
      LoadUser user;
      user.name = "load-user-" + std::to_string(i);
      user.password = user.name + "-pw";
      user.token = std::string(session_testing::kCmsName) + "@load-token-" + std::to_string(i);
      user.id = world_.builder.user(user.name, user.password).user;
      world_.builder.registerToken(user.token, user.id);
      plan_.users.push_back(user);
    }
    process_ = std::make_unique<ProcessScope>(true);
  }

  void TearDown() override { process_.reset(); }

  // Lists the folder once and reads each document once, alone, as the
  // standard the load's results are held to.
  void ReadExpectedCubes() {
    zq_utf8string name(plan_.users[0].name), password(plan_.users[0].password),
        cms(session_testing::kCmsName), authentication("secEnterprise");
    NXSession session(name, password, cms, authentication);
    ASSERT_TRUE(session.IsValid());
    std::vector<Document> listed;
    zq_utf8string folder(std::to_string(plan_.folderId));
    zq_utf8string err;
    ASSERT_TRUE(session.GetCorporateDocuments(listed, folder, err)) << err.str();
    for (const Document& document : listed) {
      for (const LoadDocument& known : kDocuments) {
        if (known.id == document.id) plan_.documents.push_back(known);
      }
    }
    ASSERT_EQ(std::size(kDocuments), plan_.documents.size());
    for (const LoadDocument& document : plan_.documents) {
      CubeText cube;
      std::string error;
      ASSERT_TRUE(ReadOnce(plan_.users[0], document, cube, error)) << document.name << ": " << error;
      ASSERT_FALSE(cube.rows.empty()) << document.name;
      plan_.expected[document.id] = cube;
    }
  }

  // What the platform counted so far.
  struct Logons {
    std::int64_t password = 0;
    std::int64_t token = 0;
  };
  Logons PlatformLogons() const {
    return {world_.repo->activity().passwordLogons(), world_.repo->activity().tokenLogons()};
  }

  // The cache's end state and the logons sent during the load.
  void CheckCacheAndLogons(const LoadTally& tally, const Logons& before) {
    const std::set<std::string> used = tally.tokensUsed();
    std::set<std::string> every;
    for (const LoadUser& user : plan_.users) every.insert(user.token);
    ASSERT_EQ(every, used) << "every user should have made cached token logons";
    const std::vector<std::string> cached = session_test::CachedLogonTokens();
    EXPECT_EQ(std::vector<std::string>(every.begin(), every.end()), cached);
    for (const std::string& token : cached) EXPECT_TRUE(session_test::CacheEntryInitialized(token)) << token;

    const Logons after = PlatformLogons();
    EXPECT_EQ(tally.passwordLogons.load(), after.password - before.password);
    EXPECT_EQ(static_cast<std::int64_t>(plan_.users.size()), after.token - before.token)
        << "cached token logons: " << tally.tokenLogons.load();
  }

  void ExpectNoProblems(const LoadTally& tally) {
    for (const std::string& problem : tally.problems()) ADD_FAILURE() << problem;
  }

  int Total() const { return plan_.threads * plan_.rounds; }

  TestRepository world_;
  std::unique_ptr<ProcessScope> process_;
  LoadPlan plan_;
};

TEST_F(HostLoadTest, ThirtyTwoThreadsAgainstTheServerInProcess) {
  OBObjVar<CountingLocalServer> server(new CountingLocalServer(SampleSimulator()));
  report_sim::LocalServerInstallation installed(server.in());
  ReadExpectedCubes();
  if (HasFatalFailure()) return;

  // From now on some calls fail before they run (the proxy retries them) and
  // some replies are lost after the server ran the call (the proxy must not).
  server->injectFaults(/*transientEvery=*/7, /*maybeEvery=*/5);
  const CountingLocalServer::Runs before = server->runs();
  const Logons logonsBefore = PlatformLogons();
  LoadTally tally;
  RunRounds(plan_, tally, [](int thread, int round) { CountingLocalServer::SetRequest(thread, round); }, {});

  ExpectNoProblems(tally);
  EXPECT_EQ(Total(), tally.roundsDone.load());
  EXPECT_EQ(Total(), tally.readsStarted.load());
  EXPECT_EQ(0, tally.clientFailures.load());
  // Only the reads whose reply was lost failed, each with an error.
  EXPECT_EQ(server->maybeFailures(), tally.readsFailed.load());
  EXPECT_EQ(Total() - server->maybeFailures(), tally.readsSucceeded.load());
  EXPECT_GT(server->transientFailures(), 0);
  EXPECT_GT(server->maybeFailures(), 0);

  // Every request's calls ran exactly once, the lost replies included.
  std::map<std::string, int> requestsPerOperation;
  for (const auto& [call, count] : server->runs()) {
    if (before.count(call) != 0) continue;
    const auto& [thread, round, operation] = call;
    EXPECT_EQ(1, count) << operation << " of thread " << thread << ", round " << round << " ran " << count
                        << " times";
    ++requestsPerOperation[operation];
  }
  for (const char* operation : {"initInstance", "openDocumentMDP", "getDPResults", "closeInstance"}) {
    EXPECT_EQ(Total(), requestsPerOperation[operation]) << operation;
  }
  EXPECT_EQ(Total() / 2, requestsPerOperation["processDPCommands"]);  // the refreshing rounds

  CheckCacheAndLogons(tally, logonsBefore);
}

// The report peer's call log: the lines of the operations that name an open
// document by its token, which the server issues once per change.
std::vector<std::string> DocumentCalls(const std::vector<std::string>& lines) {
  std::vector<std::string> calls;
  for (const std::string& line : lines) {
    if (line.rfind("processDPCommands ", 0) == 0 || line.rfind("getDPResults ", 0) == 0)
      calls.push_back(line);
  }
  return calls;
}

std::size_t CountOf(const std::vector<std::string>& lines, const std::string& operation) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.rfind(operation + " ", 0) == 0;
  }));
}

TEST_F(HostLoadTest, ThirtyTwoThreadsOverIiopWhileOneOfTwoServersStops) {
  if (!tessaran_test::ReportPeer::available())
    GTEST_SKIP() << "the report peer was not built (omniORB not found)";
  const OBOrbSettings savedOrb = CORBA_ORB::settings();
  OBOrbSettings settings = savedOrb;
  settings.connectTimeoutMs = 10000;
  settings.callTimeoutMs = 60000;  // a call the stopped server never answers ends
  CORBA_ORB::settings(settings);
  tessaran_test::ReportPeerOptions options;
  options.documents = report_sim::sample_documents_directory();
  // The client names no instance when it closes one (its session key is
  // empty), and the simulator then closes the latest one opened: a client
  // that moved to the second server would close another client's instance
  // there. So the peers keep every instance open, and a read after the move
  // fails only for what the move itself broke.
  options.script = "closeInstance reply 0 text:<INSTANCE STATUS=\"closed\"/>\n";
  options.document_token_prefix = "A-";
  auto first = std::make_unique<tessaran_test::ReportPeer>(options);
  options.document_token_prefix = "B-";
  tessaran_test::ReportPeer second(options);
  // Sessions find their report server by the CMS name their token starts with.
  ASSERT_TRUE(RENDO_NS::ServerRegistry::setServer(session_testing::kCmsName, {first->ior(), second.ior()}));
  ReadExpectedCubes();
  const std::size_t firstLinesBefore = first->calls().size();
  const std::size_t secondLinesBefore = second.calls().size();

  const Logons logonsBefore = PlatformLogons();
  LoadTally tally;
  RunRounds(plan_, tally, {}, [&](int roundsDone) {
    if (roundsDone == Total() / 2) {
      first->stop();
      tally.markAfter = true;
    }
  });
  const std::vector<std::string> firstLines = first->calls();
  const std::vector<std::string> secondLines = second.calls();
  RENDO_NS::ServerRegistry::removeServer(session_testing::kCmsName);
  CORBA_ORB::closeIdleConnections();
  CORBA_ORB::settings(savedOrb);

  ExpectNoProblems(tally);
  EXPECT_EQ(Total(), tally.roundsDone.load());
  const int failed = tally.readsFailed.load() + tally.clientFailures.load();
  EXPECT_EQ(Total(), tally.readsSucceeded.load() + failed);
  // Only the requests under way when the server stopped may fail; every
  // request begun after it finds the other server.
  EXPECT_LE(failed, plan_.threads);
  EXPECT_GT(tally.roundsAfterMark.load(), 0);
  EXPECT_EQ(0, tally.failuresAfterMark.load());

  // No call reached a server twice: each document token is the server's
  // answer to one request, and a request opens and asks at most once.
  std::vector<std::string> load(firstLines.begin() + static_cast<std::ptrdiff_t>(firstLinesBefore),
                                firstLines.end());
  load.insert(load.end(), secondLines.begin() + static_cast<std::ptrdiff_t>(secondLinesBefore),
              secondLines.end());
  std::vector<std::string> documentCalls = DocumentCalls(load);
  std::sort(documentCalls.begin(), documentCalls.end());
  const auto twice = std::adjacent_find(documentCalls.begin(), documentCalls.end());
  EXPECT_EQ(twice, documentCalls.end()) << "ran twice: " << *twice;
  EXPECT_LE(CountOf(load, "openDocumentMDP"), static_cast<std::size_t>(tally.readsStarted.load()));
  EXPECT_LE(CountOf(load, "initInstance"),
            static_cast<std::size_t>(tally.clientsMade.load() + tally.clientFailures.load()));
  EXPECT_GT(CountOf(secondLines, "getDPResults"), 0u) << "the second server took over";

  CheckCacheAndLogons(tally, logonsBefore);
}

}  // namespace
}  // namespace host_load
