// Starts the test-only report peer (tools/peers/report_peer) as a child
// process and gives a test what it needs of it: its IORs, its call log, and a
// way to stop it. The script and log formats are described in the peer's
// main.cpp.
//
// Standard library and POSIX only: the fixture never links the ORB the peer is
// built with, so it can sit in any test, next to the project's own ORB.
//
// Every wait is bounded: a peer that does not come up in time is killed and
// the constructor throws; the peer is killed and reaped by the destructor; it
// dies with the thread that started it (so start it from the test's thread, or
// from one that outlives it), and it exits by itself after options.lifetime.
#ifndef TESSARAN_TESTS_SUPPORT_REPORT_PEER_FIXTURE_H
#define TESSARAN_TESTS_SUPPORT_REPORT_PEER_FIXTURE_H

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace tessaran_test {

struct ReportPeerOptions {
  // The script's text; empty: every call gets the default answers.
  std::string script;
  // A document store directory: the peer then answers as the simulated report
  // server wherever the script gives no reply (see the peer's --documents).
  std::string documents;
  // With `documents`: what the simulated server's document tokens start with
  // (empty: its default). Peers registered as servers of one service need
  // prefixes of their own, as distinct servers never share a token.
  std::string document_token_prefix;
  // The peer closes connections that stay idle for about a second.
  bool close_idle_connections = false;
  // Further ORB options for the peer, in pairs: {"-ORBmaxGIOPVersion", "1.0"}.
  std::vector<std::string> orb_options;
  // How long the peer may take to publish its IORs.
  std::chrono::milliseconds start_timeout{20000};
  // After this the peer exits by itself, whatever happens to the test.
  std::chrono::seconds lifetime{600};
};

class ReportPeer {
 public:
  // Where the build put the peer; empty where it was not built (no omniORB).
  static std::string program_path();
  // Whether the peer was built; tests that need it skip when it was not.
  static bool available();

  // Starts the peer and waits until it takes calls. Throws std::runtime_error
  // (with the peer's own output) when it cannot start, fails or times out.
  explicit ReportPeer(const ReportPeerOptions& options = ReportPeerOptions());
  ~ReportPeer();
  ReportPeer(const ReportPeer&) = delete;
  ReportPeer& operator=(const ReportPeer&) = delete;

  // "IOR:..." of the report-server object, and the file holding it (for
  // another peer's "forward" line).
  const std::string& ior() const { return ior_; }
  const std::string& ior_path() const { return ior_path_; }
  // "IOR:..." of the EntityHome object (its operations raise user exceptions).
  const std::string& home_ior() const { return home_ior_; }

  // The call log's file.
  const std::string& log_path() const { return log_path_; }
  // The complete lines of the call log so far.
  std::vector<std::string> calls() const;
  // Waits until the log has at least `count` lines (oneway calls arrive after
  // the caller has moved on) or the timeout passes; returns the lines it has.
  std::vector<std::string> wait_for_calls(std::size_t count,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  pid_t pid() const { return pid_; }
  // Whether the peer process still runs (reaps it once it has exited).
  bool running();
  // Kills the peer and reaps it; does nothing once it is stopped.
  void stop();
  // What the peer wrote to its standard output and error.
  std::string output() const;

  // The bytes of the script answer "gen:<size>".
  static std::string generated_bytes(std::size_t size);
  // Bytes as the call log writes them: lowercase hex.
  static std::string hex(const std::string& bytes);

 private:
  void start(const ReportPeerOptions& options);
  void wait_until_ready(int ready_fd, std::chrono::milliseconds timeout);

  std::string directory_;
  std::string ior_path_;
  std::string home_ior_path_;
  std::string log_path_;
  std::string output_path_;
  std::string ior_;
  std::string home_ior_;
  pid_t pid_ = -1;
};

}  // namespace tessaran_test

#endif  // TESSARAN_TESTS_SUPPORT_REPORT_PEER_FIXTURE_H
