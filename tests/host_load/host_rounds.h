// The host's side of the load: many worker threads, each running a bounded
// number of requests in the order a host server makes them, and what each
// request ended with.
//
// One request (a round):
//   1. a password logon or a cached token logon of one of the users;
//   2. the listing of the load folder's documents;
//   3. one of those documents read into a cube through the session's report
//      client (and so through the retry proxy);
//   4. the release of the session, which closes its report-server instance.
// Each step ends with a result or a clear error (a refused logon, a failed
// listing with its error text, a report client the session could not make, a
// framework exception, a read that answered -1). A step still running after
// the deadline is a hang: the run reports every thread's step and aborts, so
// a hang fails the test instead of stalling the suite.
#ifndef TESSARAN_TESTS_HOST_LOAD_HOST_ROUNDS_H
#define TESSARAN_TESTS_HOST_LOAD_HOST_ROUNDS_H

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "report/cube_text.h"

namespace host_load {

struct LoadUser {
  std::string name;
  std::string password;
  std::string token;  // the user's logon token, the key of its cache entry
  int id = 0;
};

struct LoadDocument {
  int id = 0;
  std::string name;
  std::string repository;
};

// A cube as texts, to compare whole cubes.
struct CubeText {
  cube_text::Texts header;
  cube_text::Table rows;
  bool operator==(const CubeText& other) const { return header == other.header && rows == other.rows; }
};

struct LoadPlan {
  std::vector<LoadUser> users;
  int folderId = 0;
  std::vector<LoadDocument> documents;  // what the folder lists, in listing order
  // What each document reads as when nothing else runs, by document id.
  std::map<int, CubeText> expected;
  int threads = 32;
  int rounds = 4;
  // No single step may take longer than this.
  std::chrono::seconds stepDeadline{90};
};

// How the rounds ended, and what went wrong that must not.
struct LoadTally {
  std::atomic<int> passwordLogons{0};
  std::atomic<int> tokenLogons{0};
  std::atomic<int> roundsDone{0};
  std::atomic<int> clientsMade{0};   // rounds whose session handed out a report client
  std::atomic<int> readsStarted{0};  // rounds that asked the client for a read
  std::atomic<int> readsSucceeded{0};
  std::atomic<int> readsFailed{0};     // -1: a clear, logged error
  std::atomic<int> clientFailures{0};  // no client, or the framework threw
  // Rounds that started after `markAfter` was set, and those of them that
  // did not read their cube.
  std::atomic<int> roundsAfterMark{0};
  std::atomic<int> failuresAfterMark{0};
  std::atomic<bool> markAfter{false};

  void problem(const std::string& text);
  std::vector<std::string> problems() const;
  // The logon tokens of the cached token logons made.
  void usedToken(const std::string& token);
  std::set<std::string> tokensUsed() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> problems_;
  std::set<std::string> tokensUsed_;
};

// Called on the worker's thread as each round starts (thread, round), so a
// test can tag what its server sees.
using RoundStart = std::function<void(int thread, int round)>;
// Called as each round ends, on the thread that ran it, with the number of
// rounds done counting that one (each number is given once); lets a test act
// at a set point of the run while the other threads go on.
using Progress = std::function<void(int roundsDone)>;

// Reads `document` once through a new session of `user` (a cached token
// logon); what it read, or a failure.
bool ReadOnce(const LoadUser& user, const LoadDocument& document, CubeText& cube, std::string& error);

// Runs plan.threads threads of plan.rounds rounds each and waits for all of
// them. Returns when every thread has finished; aborts the process on a hang.
void RunRounds(const LoadPlan& plan, LoadTally& tally, const RoundStart& onStart, const Progress& onProgress);

}  // namespace host_load

#endif  // TESSARAN_TESTS_HOST_LOAD_HOST_ROUNDS_H
