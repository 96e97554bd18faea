/*
 * Runs an external peer program as a child process for tests and cleans up after it. Starting
 * creates a fresh temporary directory that holds the script, the two IOR files, the call log and
 * the captured output. It then forks and execs the peer with those paths and blocks on a pipe
 * until the peer writes one byte. After that it reads the first line of each IOR file. Later calls
 * read the log and output files by path, while stop, running and the destructor share pid_ so the
 * child is killed and reaped once; a failed start also removes the directory before rethrowing.
 */
#include "support/report_peer_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#ifndef TESSARAN_REPORT_PEER_PATH
// With no path defined by the build, program_path is empty and available answers false.
#define TESSARAN_REPORT_PEER_PATH ""
#endif

namespace tessaran_test {

namespace {

// Owns one file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  void reset() {
    // Only non-negative descriptors are closed, so a failed open (-1) can be wrapped and dropped
    // without a close call.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

[[noreturn]] void fail_with_errno(const std::string& what) {
  // errno is read while the message is built, so callers must call this right after the failing
  // call, before anything else can change errno.
  throw std::runtime_error("report peer: " + what + ": " + std::strerror(errno));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Flushing before the stream closes is what surfaces a write failure; read_file, by contrast,
  // reports nothing and returns whatever it could read.
  if (!out.flush()) throw std::runtime_error("report peer: cannot write " + path);
}

// Text with no newline comes back whole, since find gives npos and substr then takes the rest.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string make_temporary_directory() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; mkdtemp replaces the six X's in place, so the pattern itself
  // becomes the directory's path.
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/report-peer-XXXXXX";
  if (::mkdtemp(&pattern[0]) == nullptr) fail_with_errno("cannot create a directory from " + pattern);
  return pattern;
}

std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  // A status that is neither an exit nor a signal falls back to the raw wait value.
  return "status " + std::to_string(status);
}

}  // namespace

std::string ReportPeer::program_path() { return TESSARAN_REPORT_PEER_PATH; }

bool ReportPeer::available() {
  const std::string path = program_path();
  // X_OK requires the file to be executable by this process, not merely present.
  return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

ReportPeer::ReportPeer(const ReportPeerOptions& options) {
  try {
    // A constructor that throws gets no destructor call, yet start may fail after the directory
    // exists or the child runs, so the same cleanup is repeated here.
    start(options);
  } catch (...) {
    stop();
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
    throw;
  }
}

ReportPeer::~ReportPeer() {
  stop();
  std::error_code ignored;
  if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
}

void ReportPeer::start(const ReportPeerOptions& options) {
  if (!available()) throw std::runtime_error("report peer: not built (omniORB was not found)");
  directory_ = make_temporary_directory();
  ior_path_ = directory_ + "/report_server.ior";
  home_ior_path_ = directory_ + "/entity_home.ior";
  log_path_ = directory_ + "/calls.log";
  output_path_ = directory_ + "/output.txt";
  const std::string script_path = directory_ + "/script.txt";
  // The script is written before the fork so the peer can read it when it parses --script.
  write_file(script_path, options.script);

  int pipe_fds[2];
  // O_CLOEXEC on each descriptor here keeps them from leaking into the peer or other children; the
  // child clears it only on the pipe's write end.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) fail_with_errno("pipe");
  Descriptor ready_read(pipe_fds[0]);
  Descriptor ready_write(pipe_fds[1]);
  Descriptor output_file(::open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (output_file.get() < 0) fail_with_errno("cannot create " + output_path_);
  Descriptor no_input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (no_input.get() < 0) fail_with_errno("cannot open /dev/null");

  std::vector<std::string> arguments = {program_path(),
                                        "--ior",
                                        ior_path_,
                                        "--home-ior",
                                        home_ior_path_,
                                        "--log",
                                        log_path_,
                                        "--script",
                                        script_path,
                                        "--ready-fd",
                                        std::to_string(ready_write.get()),
                                        "--lifetime",
                                        std::to_string(options.lifetime.count())};
  if (!options.documents.empty()) arguments.insert(arguments.end(), {"--documents", options.documents});
  if (!options.document_token_prefix.empty()) {
    arguments.insert(arguments.end(), {"--token-prefix", options.document_token_prefix});
  }
  if (options.close_idle_connections) arguments.push_back("--close-idle");
  arguments.insert(arguments.end(), options.orb_options.begin(), options.orb_options.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  argv.push_back(nullptr);

  // The parent's pid is taken before fork so the child can tell whether it has already been
  // reparented.
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) fail_with_errno("fork");
  // In the child, standard input comes from /dev/null and standard output and error go to
  // output.txt; dup2 copies drop O_CLOEXEC, so these survive exec, and status 127 means exec did
  // not happen.
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If this process died before prctl took effect, no death signal would follow, so the child
    // exits rather than run orphaned.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(no_input.get(), STDIN_FILENO);
    ::dup2(output_file.get(), STDOUT_FILENO);
    ::dup2(output_file.get(), STDERR_FILENO);
    ::fcntl(ready_write.get(), F_SETFD, 0);  // the one descriptor the peer keeps
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // pid_ is set before waiting so that stop, called on timeout or in cleanup, can kill this child.
  pid_ = child;
  ready_write.reset();  // so the pipe reads end-of-file once the peer is gone

  wait_until_ready(ready_read.get(), options.start_timeout);
  ior_ = first_line(read_file(ior_path_));
  home_ior_ = first_line(read_file(home_ior_path_));
  // An empty or short string also fails this compare, so a missing or unwritten IOR file is caught
  // here.
  if (ior_.compare(0, 4, "IOR:") != 0 || home_ior_.compare(0, 4, "IOR:") != 0) {
    throw std::runtime_error("report peer: ready without its IORs; its output:\n" + output());
  }
}

void ReportPeer::wait_until_ready(int ready_fd, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The time left is recomputed on each pass, so EINTR retries do not extend the total; a
    // deadline already past gives poll 0, which checks without blocking.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{ready_fd, POLLIN, 0};
    const int polled =
        ::poll(&ready, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) fail_with_errno("poll");
    // The peer is killed and reaped before its output is read into the message.
    if (polled == 0) {
      stop();
      throw std::runtime_error("report peer: not ready within " + std::to_string(timeout.count()) +
                               " ms; its output:\n" + output());
    }
    char byte = 0;
    const ssize_t got = ::read(ready_fd, &byte, 1);
    // A single byte is the whole signal; its value is not checked.
    if (got == 1) return;
    if (got < 0 && errno == EINTR) continue;
    // End of file: the peer is gone (a bad script, a failed exec or ORB).
    int status = 0;
    // pid_ is cleared first so a later stop does not kill or wait for this child again once it is
    // reaped here.
    const pid_t pid = pid_;
    pid_ = -1;
    ::kill(pid, SIGKILL);  // in case it only closed the pipe
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    throw std::runtime_error("report peer: ended before it was ready (" + describe_status(status) +
                             "); its output:\n" + output());
  }
}

std::vector<std::string> ReportPeer::calls() const {
  const std::string text = read_file(log_path_);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\nb\nc" gives {"a","b"}; an empty or missing log gives no lines.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;  // a line still being written has no newline yet and is left out
}

std::vector<std::string> ReportPeer::wait_for_calls(std::size_t count,
                                                    std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::vector<std::string> lines = calls();
    // The deadline is checked only after a read, so a zero timeout still returns one reading.
    if (lines.size() >= count || std::chrono::steady_clock::now() >= deadline) return lines;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool ReportPeer::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // A non-blocking wait that returns the pid means the child exited and is now reaped; 0 (still
  // running) or an error leaves pid_ as it is.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
  return pid_ > 0;
}

void ReportPeer::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  // Retrying on EINTR makes sure the child is reaped before pid_ is cleared.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

std::string ReportPeer::output() const { return read_file(output_path_); }

std::string ReportPeer::generated_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // Byte i is i modulo 251, so the pattern restarts at 0 at index 251, and the same size always
  // yields the same bytes.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

std::string ReportPeer::hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // The high nibble comes first: byte 0x3c gives "3c".
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0f]);
  }
  return text;
}

}  // namespace tessaran_test
