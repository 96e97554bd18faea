/*
 * Lets a test rerun itself alone in a fresh copy of this test program and report how that run
 * ended. The first process names the current test, finds this executable through /proc/self/exe,
 * and spawns it with a filter that selects only that test. The new process gets an environment
 * whose marker variable carries the test's name. The first process then polls for the child's exit
 * under a deadline. In the child, the marker equals the running test's name, so the call answers
 * true and the test body runs there; in the first process it answers false on every path.
 */
#include "support/process_of_its_own.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Read directly so the new process inherits this process's variables, apart from those filtered
// out below.
extern char** environ;

namespace tessaran_test {
namespace {

// Set in the new process to the name of the test it runs: that test, and no
// other, answers true there.
constexpr char kVariable[] = "TESSARAN_TEST_PROCESS_OF_ITS_OWN";

std::string CurrentTestName() {
  const testing::TestInfo* const test = testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no TestInfo, so the name is empty, and InAProcessOfItsOwn then
  // reports that it cannot restart.
  return test == nullptr ? std::string() : std::string(test->test_suite_name()) + "." + test->name();
}

std::string ThisProgram() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  // readlink does not add a terminator, so a result that fills the whole 4096-byte buffer may have
  // been cut short; it is treated like a failure and gives an empty path.
  return n <= 0 || static_cast<std::size_t>(n) >= path.size() ? std::string()
                                                                 : std::string(path.data(), static_cast<std::size_t>(n));
}

// This process's environment without GoogleTest's own variables, which would
// repeat, shuffle or redirect the new run's report, and with kVariable naming
// the test.
std::vector<std::string> EnvironmentFor(const std::string& test) {
  const std::string assignment = std::string(kVariable) + "=";
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Matching the marker by its "NAME=" prefix drops any inherited value, so the child sees only
    // the name appended below.
    if (std::strncmp(*entry, "GTEST_", 6) == 0 || std::strncmp(*entry, assignment.c_str(), assignment.size()) == 0) {
      continue;
    }
    variables.emplace_back(*entry);
  }
  variables.push_back(assignment + test);
  return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  // The pointers point into texts, so texts must outlive the returned vector and must not be
  // resized while it is used; the trailing null ends the list as exec expects.
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

bool InAProcessOfItsOwn(std::chrono::seconds deadline) {
  const std::string test = CurrentTestName();
  const char* const running = std::getenv(kVariable);
  // Only the test named in the variable answers true; any other test that calls this in that
  // process starts a run of its own.
  if (running != nullptr && test == running) return true;

  const std::string program = ThisProgram();
  if (test.empty() || program.empty()) {
    ADD_FAILURE() << "cannot start this program again for " << test;
    return false;
  }
  std::vector<std::string> arguments{program, "--gtest_filter=" + test, "--gtest_repeat=1", "--gtest_shuffle=0",
                                     "--gtest_brief=1"};
  std::vector<std::string> environment = EnvironmentFor(test);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  // Whatever this process has buffered is written before the new run's output.
  std::fflush(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
    return false;
  }
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    const pid_t waited = waitpid(child, &status, WNOHANG);
    if (waited == child) break;
    // EINTR is retried on the next pass; any other wait error fails the test at once.
    if (waited < 0 && errno != EINTR) {
      ADD_FAILURE() << "lost the process running " << test << ": " << std::strerror(errno);
      return false;
    }
    if (std::chrono::steady_clock::now() >= end) {
      // After SIGKILL, a blocking wait reaps the child so it does not linger as a zombie.
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << test << " did not end within " << deadline.count() << " s in a process of its own";
      return false;
    }
    // Polling every 5 ms limits how late the deadline is noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A child killed by a signal fails here too, because WIFEXITED is false.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << test << " failed in a process of its own (wait status " << status << "); its output is above";
  return false;
}

}  // namespace tessaran_test
