// The report peer as tests start it: it comes up and publishes its IORs, it is
// killed and reaped on request, and a start that goes wrong fails at once and
// says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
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

// A folder of its own for one test, removed after it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "report-peer-log-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the peer with `log` as its call log, its standard error to `errors`,
// and a lifetime of a few seconds; the wait status.
int RunPeerWithLog(const std::string& log, const std::string& ior, const std::string& errors) {
  std::vector<std::string> arguments = {ReportPeer::program_path(), "--ior", ior, "--log", log,
                                        "--script", "/dev/null", "--lifetime", "5"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The log is only ever a regular file of the peer's own user with no other
// name: given a link, a device or a FIFO (as `--log /dev/null` run as root
// once made /dev/null private), a file another user made first in a shared
// folder (who would keep reading the tokens logged), or a second hard link of
// a file, the peer refuses to start, says why, and leaves what the path named
// as it was. Its own regular file is taken
// (TheCallLogIsPrivateAndTheUsageNamesTheProgram).
TEST_F(ReportPeerFixtureTest, ACallLogThatIsNotTheProcesssOwnRegularFileIsRefusedAndLeftAsItWas) {
  struct Case {
    const char* what;
    // Makes the log's path in the folder; the file whose mode must stay, or
    // "" when the log's path must stay absent behind a dangling link.
    std::function<std::string(const std::string& folder, const std::string& log)> make;
    const char* reason;
  };
  const auto regularTarget = [](const std::string& folder, const std::string& log) {
    const std::string target = folder + "/target";
    std::ofstream(target) << "kept\n";
    ::chmod(target.c_str(), 0644);
    std::filesystem::create_symlink(target, log);
    return target;
  };
  const auto danglingLink = [](const std::string& folder, const std::string& log) {
    std::filesystem::create_symlink(folder + "/target", log);
    return std::string();
  };
  const auto fifo = [](const std::string&, const std::string& log) {
    if (::mkfifo(log.c_str(), 0644) != 0) return std::string("<not made>");
    ::chmod(log.c_str(), 0644);
    return log;
  };
  // A node of the null device of its own, never the system's /dev/null.
  const auto device = [](const std::string&, const std::string& log) {
    if (::mknod(log.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) return std::string("<not made>");
    ::chmod(log.c_str(), 0666);
    return log;
  };
  const auto linkToDevice = [](const std::string& folder, const std::string& log) {
    const std::string node = folder + "/null";
    if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) return std::string("<not made>");
    ::chmod(node.c_str(), 0666);
    std::filesystem::create_symlink(node, log);
    return node;
  };
  // A second name of a file the peer may own (root's own file, say): taking
  // it would empty and narrow that file under its other name.
  const auto secondHardLink = [](const std::string& folder, const std::string& log) {
    const std::string target = folder + "/target";
    std::ofstream(target) << "kept\n";
    ::chmod(target.c_str(), 0644);
    std::filesystem::create_hard_link(target, log);
    return target;
  };
  // Owned by the unprivileged "nobody" ids; giving a file away needs root.
  const auto anotherUsersFile = [](const std::string&, const std::string& log) {
    std::ofstream(log) << "kept\n";
    ::chmod(log.c_str(), 0644);
    if (::chown(log.c_str(), 65534, 65534) != 0) return std::string("<not made>");
    return log;
  };
  const Case cases[] = {
      {"a symbolic link to a file", regularTarget, "a symbolic link"},
      {"a dangling symbolic link", danglingLink, "a symbolic link"},
      {"a FIFO", fifo, "a FIFO"},
      {"a device", device, "a device"},
      {"a symbolic link to a device", linkToDevice, "a symbolic link"},
      {"another user's regular file", anotherUsersFile, "owned by another user (uid 65534)"},
      {"a second hard link of a file", secondHardLink, "a file with 2 links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string log = folder.path() + "/calls.log";
    const std::string kept = c.make(folder.path(), log);
    if (kept == "<not made>") {
      const int error = errno;
      std::printf("skipped \"%s\": cannot make it here (%s)\n", c.what, std::strerror(error));
      continue;
    }
    struct stat before {};
    if (!kept.empty()) {
      ASSERT_EQ(::stat(kept.c_str(), &before), 0);
    }

    const std::string errors = folder.path() + "/errors";
    const int status = RunPeerWithLog(log, folder.path() + "/peer.ior", errors);

    // Refused at once, not run until its lifetime ended.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status;
    const std::string said = ReadAll(errors);
    EXPECT_NE(said.find("refused the call log " + log + ": it is " + c.reason), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/peer.ior"));
    if (kept.empty()) {
      EXPECT_FALSE(std::filesystem::exists(folder.path() + "/target"));
      continue;
    }
    struct stat after {};
    ASSERT_EQ(::stat(kept.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    if (S_ISREG(after.st_mode)) {
      EXPECT_EQ(ReadAll(kept), "kept\n");
    }
  }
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
