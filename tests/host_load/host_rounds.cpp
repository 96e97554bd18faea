/*
 * Runs the load rounds on worker threads and tallies how each ended. Each round picks its user,
 * document, logon kind and refresh from the thread and round numbers. It then logs on, lists the
 * folder, gets the report client, reads a cube and compares it with the plan's expected text.
 * Counters in LoadTally are atomics, while problem texts and tokens sit behind its mutex. Every
 * worker marks its step and start time in its own Watch. The waiting thread polls these about once
 * a second and aborts the process once a working step outlives the deadline.
 */
#include "host_rounds.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "norvex/norvex.h"
#include "rendohelper/rendohelper.h"
#include "session_test_support.h"
#include "tessaran/nxsession.h"
#include "tessaran/ovvelisca.h"

namespace host_load {

// Any worker thread may call this; the mutex keeps appends from racing.
void LoadTally::problem(const std::string& text) {
  std::lock_guard<std::mutex> hold(mutex_);
  problems_.push_back(text);
}

// Returns a copy taken under the lock, so the caller may read it while workers still add.
std::vector<std::string> LoadTally::problems() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return problems_;
}

// A set, so a token used by many rounds is recorded once.
void LoadTally::usedToken(const std::string& token) {
  std::lock_guard<std::mutex> hold(mutex_);
  tokensUsed_.insert(token);
}

std::set<std::string> LoadTally::tokensUsed() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return tokensUsed_;
}

namespace {

// StepName indexes its table by these values, so the order must match it; the hang check skips
// kIdle and kFinished.
enum Step : int { kIdle, kLogon, kListing, kClient, kRead, kRelease, kFinished };

const char* StepName(int step) {
  static const char* const kNames[] = {"idle",        "logon",   "folder listing", "report client",
                                       "report read", "release", "finished"};
  return step >= kIdle && step <= kFinished ? kNames[step] : "?";
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Where one worker is, for the hang check.
struct Watch {
  std::atomic<int> step{kIdle};
  std::atomic<int> round{0};
  std::atomic<std::int64_t> since{0};

  // The time is stored before the step, so a checker that loads the new step also sees at least
  // its start time, never an older one.
  void enter(int next) {
    since.store(NowMs());
    step.store(next);
  }
};

CubeText TextOf(const sCube& cube) { return {cube_text::HeaderOf(cube), cube_text::RowsOf(cube)}; }

std::string Describe(const LoadUser& user, int thread, int round) {
  return user.name + " (thread " + std::to_string(thread) + ", round " + std::to_string(round) + ")";
}

// The session's report client, or null after a clear error of the framework
// or the ORB; anything else thrown is a problem.
OVVelisca* ClientOf(NXSession& session, LoadTally& tally, const std::string& who) {
  try {
    return session.getVSKServer();
  } catch (const RENDO_NS::RendoFrameworkException&) {
  } catch (const CORBA_Exception&) {
  } catch (const char*) {  // "no VSK available"
  } catch (...) {
    // An unknown exception is recorded as a problem but still yields null, so the caller also
    // counts a client failure.
    tally.problem(who + ": the report client threw an exception of no known kind");
  }
  return nullptr;
}

void CheckListing(const std::vector<Document>& listed, const LoadPlan& plan, LoadTally& tally,
                  const std::string& who) {
  // Order counts as well as content: the same documents listed in another order are a problem.
  bool same = listed.size() == plan.documents.size();
  for (std::size_t i = 0; same && i < listed.size(); ++i) {
    same = listed[i].id == plan.documents[i].id && listed[i].name.str() == plan.documents[i].name;
  }
  if (!same)
    tally.problem(who + ": the folder listed " + std::to_string(listed.size()) +
                  " documents, not the load's");
}

void RunRound(const LoadPlan& plan, LoadTally& tally, int thread, int round, Watch& watch) {
  // The user is (thread + round) mod the user count, and the document is (thread * 3 + round) mod
  // the document count. For example, thread 5, round 2 with 4 users and 4 documents gives user 3
  // and document 1.
  const LoadUser& user = plan.users[static_cast<std::size_t>(thread + round) % plan.users.size()];
  const LoadDocument& document =
      plan.documents[static_cast<std::size_t>(thread * 3 + round) % plan.documents.size()];
  // Round pairs share a logon kind: thread 3 logs on by password in rounds 2 and 3, since 3 + 1 =
  // 4.
  const bool passwordLogon = (thread + round / 2) % 4 == 0;
  const bool refresh = round % 2 == 1;
  const std::string who = Describe(user, thread, round);
  // The mark is read once, so a round counts as after the mark, or not, even if the mark is set
  // midway.
  const bool afterMark = tally.markAfter.load();
  if (afterMark) ++tally.roundsAfterMark;
  bool cubeRead = false;
  {
    watch.enter(kLogon);
    std::unique_ptr<NXSession> session;
    if (passwordLogon) {
      zq_utf8string name(user.name), password(user.password), cms(session_testing::kCmsName),
          authentication("secEnterprise");
      session = std::make_unique<NXSession>(name, password, cms, authentication);
      ++tally.passwordLogons;
    } else {
      session = std::make_unique<NXSession>(user.token.c_str(), true);
      ++tally.tokenLogons;
      tally.usedToken(user.token);
    }
    if (!session->IsValid()) {
      tally.problem(who + ": logon refused");
    } else if (session->GetUserId() != user.id) {
      tally.problem(who + ": the session belongs to user " + std::to_string(session->GetUserId()));
    } else {
      watch.enter(kListing);
      std::vector<Document> listed;
      zq_utf8string folder(std::to_string(plan.folderId));
      zq_utf8string err;
      if (!session->GetCorporateDocuments(listed, folder, err)) {
        tally.problem(who + ": the folder listing failed: " + err.str());
      } else {
        CheckListing(listed, plan, tally, who);
        watch.enter(kClient);
        OVVelisca* client = ClientOf(*session, tally, who);
        if (client == nullptr) {
          ++tally.clientFailures;
        } else {
          ++tally.clientsMade;
          watch.enter(kRead);
          ++tally.readsStarted;
          sCube cube;
          // A nonzero return is a counted failure, not a problem.
          if (client->GetDataFromDP(document.id, document.name, document.repository, refresh, cube) != 0) {
            ++tally.readsFailed;
          } else {
            ++tally.readsSucceeded;
            cubeRead = true;
            const auto expected = plan.expected.find(document.id);
            // A document with no expected entry is reported like a wrong cube.
            if (expected == plan.expected.end() || !(expected->second == TextOf(cube))) {
              tally.problem(who + ": the cube of document " + std::to_string(document.id) +
                            " is not that document's");
            }
          }
        }
      }
    }
    watch.enter(kRelease);
  }
  // This counts every way a round after the mark missed its cube, from a refused logon onward.
  if (afterMark && !cubeRead) ++tally.failuresAfterMark;
  watch.enter(kIdle);
}

[[noreturn]] void ReportHang(const std::vector<std::unique_ptr<Watch>>& watches,
                             std::chrono::seconds deadline) {
  std::fprintf(stderr, "host load: a step ran past its deadline of %lld s; where each thread is:\n",
               static_cast<long long>(deadline.count()));
  const std::int64_t now = NowMs();
  for (std::size_t t = 0; t < watches.size(); ++t) {
    const Watch& watch = *watches[t];
    std::fprintf(stderr, "  thread %2zu round %d: %s for %lld ms\n", t, watch.round.load(),
                 StepName(watch.step.load()), static_cast<long long>(now - watch.since.load()));
  }
  std::fflush(stderr);
  // Aborting ends the run without joining the hung threads.
  std::abort();
}

}  // namespace

// Unlike the rounds, this logs on by password, reads without refresh and leaves exceptions from
// getVSKServer uncaught.
bool ReadOnce(const LoadUser& user, const LoadDocument& document, CubeText& cube, std::string& error) {
  zq_utf8string name(user.name), password(user.password), cms(session_testing::kCmsName),
      authentication("secEnterprise");
  NXSession session(name, password, cms, authentication);
  if (!session.IsValid()) {
    error = "logon refused";
    return false;
  }
  OVVelisca* client = session.getVSKServer();
  if (client == nullptr) {
    error = "no report client";
    return false;
  }
  sCube read;
  if (client->GetDataFromDP(document.id, document.name, document.repository, false, read) != 0) {
    error = "the read failed";
    return false;
  }
  cube = TextOf(read);
  return true;
}

void RunRounds(const LoadPlan& plan, LoadTally& tally, const RoundStart& onStart,
               const Progress& onProgress) {
  std::mutex mutex;
  std::condition_variable changed;
  int finished = 0;
  std::vector<std::unique_ptr<Watch>> watches;
  // Each Watch holds atomics and cannot be moved, so each is heap-allocated to keep its address
  // fixed as the vector grows.
  for (int t = 0; t < plan.threads; ++t) watches.push_back(std::make_unique<Watch>());

  std::vector<std::thread> threads;
  for (int t = 0; t < plan.threads; ++t) {
    threads.emplace_back([&, t] {
      Watch& watch = *watches[static_cast<std::size_t>(t)];
      for (int round = 0; round < plan.rounds; ++round) {
        watch.round.store(round);
        if (onStart) onStart(t, round);
        RunRound(plan, tally, t, round, watch);
        // The atomic increment returns the new total, so each number reaches onProgress exactly
        // once.
        const int done = ++tally.roundsDone;
        if (onProgress) onProgress(done);
      }
      watch.enter(kFinished);
      {
        std::lock_guard<std::mutex> hold(mutex);
        // The increment happens under the mutex, so the waiting loop cannot check the count
        // between the increment and the notify and miss it.
        ++finished;
      }
      changed.notify_all();
    });
  }

  std::unique_lock<std::mutex> hold(mutex);
  while (finished < plan.threads) {
    // Woken when all threads are done; the timeout paces the hang check.
    changed.wait_for(hold, std::chrono::seconds(1));
    const std::int64_t now = NowMs();
    for (const auto& watch : watches) {
      const int step = watch->step.load();
      if (step != kIdle && step != kFinished &&
          now - watch->since.load() > std::chrono::milliseconds(plan.stepDeadline).count()) {
        ReportHang(watches, plan.stepDeadline);
      }
    }
  }
  hold.unlock();
  // Every thread has already counted itself finished, so each join waits only for that thread's
  // last notify.
  for (std::thread& thread : threads) thread.join();
}

}  // namespace host_load
