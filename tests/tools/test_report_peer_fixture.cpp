// The report peer as tests start it: it comes up and publishes its IORs, it is
// killed and reaped on request, and a start that goes wrong fails at once and
// says why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/report_peer_fixture.h"

namespace tessaran_test {
namespace {

class ReportPeerFixtureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ReportPeer::available()) GTEST_SKIP() << "the report peer was not built (omniORB not found)";
  }
};

TEST_F(ReportPeerFixtureTest, StartsAndPublishesBothIors) {
  ReportPeer peer;
  EXPECT_TRUE(peer.running());
  EXPECT_EQ(peer.ior().compare(0, 4, "IOR:"), 0) << peer.ior();
  EXPECT_EQ(peer.home_ior().compare(0, 4, "IOR:"), 0) << peer.home_ior();
  EXPECT_NE(peer.ior(), peer.home_ior());

  std::ifstream file(peer.ior_path());
  std::string written;
  std::getline(file, written);
  EXPECT_EQ(written, peer.ior());
  EXPECT_TRUE(peer.calls().empty());
}

TEST_F(ReportPeerFixtureTest, TakesTheOptionsTestsUse) {
  ReportPeerOptions options;
  options.close_idle_connections = true;
  options.orb_options = {"-ORBmaxGIOPVersion", "1.0"};
  options.script = "getPages delay 5 1\ngetPages reply 1 gen:16M\nping raise TRANSIENT 2 COMPLETED_MAYBE 7\n";

  ReportPeer peer(options);

  EXPECT_TRUE(peer.running()) << peer.output();
}

TEST_F(ReportPeerFixtureTest, StopKillsAndReapsThePeer) {
  ReportPeer peer;
  const pid_t pid = peer.pid();
  ASSERT_GT(pid, 0);

  peer.stop();

  EXPECT_FALSE(peer.running());
  // Reaped: the process is no longer a child of this one, not even a zombie.
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  peer.stop();  // stopping again does nothing
}

// The log holds every call's bytes, logon tokens included: only its owner may
// read it, even when a file with wider rights was there before.
TEST_F(ReportPeerFixtureTest, TheCallLogIsPrivateAndTheUsageNamesTheProgram) {
  ReportPeer peer;
  struct stat status {};
  ASSERT_EQ(::stat(peer.log_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  peer.stop();

  const std::string widened = peer.log_path() + ".old";
  {
    std::ofstream(widened) << "left over\n";
  }
  ASSERT_EQ(::chmod(widened.c_str(), 0644), 0);
  // Run to the end of a one-second lifetime: the log is made at start-up.
  const std::string command = ReportPeer::program_path() + " --ior " + widened + ".ior --log " + widened +
                              " --script /dev/null --lifetime 1 >/dev/null 2>&1";
  std::system(command.c_str());  // ends by its alarm, whatever the status says
  ASSERT_EQ(::stat(widened.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  std::remove(widened.c_str());
  std::remove((widened + ".ior").c_str());

  // The usage answers --help on standard output, under the name the program
  // was started as, and says what --lifetime does and what the log holds.
  const std::string help = peer.log_path() + ".help";
  ASSERT_EQ(std::system((ReportPeer::program_path() + " --help > " + help).c_str()), 0);
  std::ifstream in(help);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("usage: report_peer --ior FILE --log FILE", 0), 0u) << text;
  EXPECT_NE(text.find("--lifetime S      exit by itself after S seconds"), std::string::npos) << text;
  EXPECT_NE(text.find("logon tokens and passwords included"), std::string::npos) << text;
  std::remove(help.c_str());
}

struct FailedStart {
  const char* what;
  ReportPeerOptions options;
  std::vector<std::string> reasons;  // each must be in the error text
};

TEST_F(ReportPeerFixtureTest, FailedStartThrowsWithThePeersReason) {
  ReportPeerOptions bad_script;
  bad_script.script = "# answers\ninitInstance reply 0 text:ok\nnoSuchOperation reply 0 empty\n";
  ReportPeerOptions bad_fault;
  bad_fault.script = "ping raise NO_SUCH_EXCEPTION 1 NO\n";
  ReportPeerOptions bad_orb_option;
  bad_orb_option.orb_options = {"-ORBnoSuchOption", "1"};
  ReportPeerOptions no_time;
  no_time.start_timeout = std::chrono::milliseconds(0);

  const FailedStart cases[] = {
      {"unknown operation", bad_script, {"exit status 2", "line 3", "noSuchOperation"}},
      {"unknown exception", bad_fault, {"exit status 2", "line 1", "NO_SUCH_EXCEPTION"}},
      {"ORB refuses an option", bad_orb_option, {"exit status 1", "-ORBnoSuchOption"}},
      {"start deadline missed", no_time, {"not ready within 0 ms"}},
  };
  for (const FailedStart& failed : cases) {
    std::string error;
    try {
      ReportPeer peer(failed.options);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    for (const std::string& reason : failed.reasons) {
      EXPECT_NE(error.find(reason), std::string::npos) << failed.what << ": " << error;
    }
  }
}

}  // namespace
}  // namespace tessaran_test
