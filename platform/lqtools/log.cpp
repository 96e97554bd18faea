/*
 * Turns each log call into at most one record and hands it to one process-wide sink. The PXLog
 * functions go through writeRecord, which asks the sink whether the level is enabled, formats the
 * text and passes the record to LogSink::write. Under its mutex, the sink either gives the record
 * to the newest attached LogCapture or renders it as one escaped line for the log file or standard
 * error. The sink is built on first use, and only then does it read the level mask and the file
 * path from the settings.
 */
#include "lqtools/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "lqtools/process_lifetime.h"
#include "lqtools/unique_fd.h"
#include "settings/settings.h"

namespace lqtools {
namespace {

// The text of a record: printf-style formatting, nothing at all for an empty
// format.
std::string formatText(const char* format, va_list args) {
  // A null or empty format gives empty text, so the record carries its caption alone.
  if (format == nullptr || *format == '\0') return {};
  va_list measured;
  // vsnprintf uses up a va_list, so the first pass measures with a copy and keeps `args` for the
  // second pass.
  va_copy(measured, args);
  char small[512];
  const int needed = std::vsnprintf(small, sizeof small, format, measured);
  va_end(measured);
  if (needed < 0) return "(the log format could not be applied)";
  // `needed` leaves out the terminating zero: 511 characters fit in `small`, while 512 take the
  // second pass.
  if (static_cast<std::size_t>(needed) < sizeof small)
    return std::string(small, static_cast<std::size_t>(needed));
  std::string text(static_cast<std::size_t>(needed), '\0');
  // The size of size()+1 lets vsnprintf put its terminating zero on the string's own terminator.
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

// Appends `text` with every control character written as an escape, so a
// record always stays on its one line.
void appendEscaped(std::string& line, const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      // For example, byte 0x1B is written as "\x1B": the high nibble gives '1' and the low nibble
      // gives 'B'.
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 0xF];
    } else {
      line += c;
    }
  }
}

std::string utcTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// "2024-05-01T09:05:07Z ERROR 16 [4711] session/user Caption: text"
std::string renderLine(const LogRecord& record) {
  std::string line = utcTimestamp();
  line += record.kind == LogKind::Error ? " ERROR " : " INFO ";
  line += std::to_string(record.level);
  line += " [";
  // gettid gives the kernel's thread id, which matches the id that system tools show.
  line += std::to_string(static_cast<long>(gettid()));
  line += "] ";
  // The session/user part appears when either one is set: session "s1" with no user gives "s1/ ".
  if (!record.sessionId.empty() || !record.userName.empty()) {
    appendEscaped(line, record.sessionId);
    line += '/';
    appendEscaped(line, record.userName);
    line += ' ';
  }
  appendEscaped(line, record.caption);
  if (!record.text.empty()) {
    line += ": ";
    appendEscaped(line, record.text);
  }
  line += '\n';
  return line;
}

// Writes all of `bytes`, going on after a partial write or a signal.
void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried; a zero or failing write ends the attempt silently.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to report a failing log
    done += static_cast<std::size_t>(n);
  }
}

int levelsFromSetting() {
  namespace settings = tessaran::settings;
  try {
    // When the setting is unset, the default mask 16 is used. A value of 0 turns every level off,
    // because isEnabled needs all the level's bits.
    const auto value = settings::Number(settings::kLogLevels, 0, INT_MAX, "level bits (a mask)");
    return value ? static_cast<int>(*value) : kDefaultLogLevels;
  } catch (const settings::SettingError& e) {
    // The log cannot refuse to start; it says why it keeps its default.
    writeAll(STDERR_FILENO, std::string("tessaran log: ") + e.what() + "; using the default levels\n");
    return kDefaultLogLevels;
  }
}

int openLogFile() {
  const auto path = tessaran::settings::Text(tessaran::settings::kLogFile);
  if (!path) return -1;
  // O_APPEND puts each write at the current end of the file. O_CLOEXEC keeps the descriptor out of
  // child programs.
  const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    writeAll(STDERR_FILENO, "tessaran log: " +
                                tessaran::settings::MalformedMessage(tessaran::settings::kLogFile, *path,
                                                                     "a file the log can append to") +
                                "; writing to standard error\n");
  }
  // On failure -1 is returned, and write() then falls back to standard error.
  return fd;
}

}  // namespace

namespace detail {

class LogSink {
 public:
  LogSink() : levels_(levelsFromSetting()), file_(openLogFile()) {}

  bool isEnabled(int level) const noexcept {
    // With mask 16, level 16 is on, level 4 is off, and level 20 (16|4) is off because 20&16 is 16
    // and not 20.
    return level != 0 && (levels_.load(std::memory_order_relaxed) & level) == level;
  }
  int setLevels(int mask) noexcept { return levels_.exchange(mask); }

  void write(LogRecord record) {
    // attach and detach take this same mutex, so a capture cannot be detached while a record is
    // being added to it.
    std::lock_guard<std::mutex> hold(mutex_);
    if (!captures_.empty()) {
      captures_.back()->add(std::move(record));
      return;
    }
    // Rendering and writing under the mutex keeps lines from different threads from interleaving.
    writeAll(file_.get() >= 0 ? file_.get() : STDERR_FILENO, renderLine(record));
  }

  void attach(test::LogCapture* capture) {
    std::lock_guard<std::mutex> hold(mutex_);
    captures_.push_back(capture);
  }
  void detach(test::LogCapture* capture) {
    std::lock_guard<std::mutex> hold(mutex_);
    captures_.erase(std::remove(captures_.begin(), captures_.end(), capture), captures_.end());
  }

 private:
  std::atomic<int> levels_;
  detail::UniqueFd file_;
  std::mutex mutex_;
  std::vector<test::LogCapture*> captures_;  // not owned; each removes itself
};

}  // namespace detail

namespace {

detail::LogSink& sink() {
  static detail::ProcessLifetime<detail::LogSink> instance;
  return instance.get();
}

void writeRecord(LogKind kind, const char* sessionId, const char* userName, int level, const char* caption,
                 const char* format, va_list args) {
  detail::LogSink& target = sink();
  // Disabled levels return before any formatting is done.
  if (!target.isEnabled(level)) return;
  LogRecord record;
  record.level = level;
  record.kind = kind;
  // Null session, user or caption become empty strings.
  record.sessionId = sessionId ? sessionId : "";
  record.userName = userName ? userName : "";
  record.caption = caption ? caption : "";
  record.text = formatText(format, args);
  target.write(std::move(record));
}

}  // namespace

namespace test {

// A capture registers itself for its whole lifetime and removes itself on destruction.
LogCapture::LogCapture() { sink().attach(this); }
LogCapture::~LogCapture() { sink().detach(this); }

std::vector<LogRecord> LogCapture::records() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return records_;
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> hold(mutex_);
  records_.clear();
}

void LogCapture::add(LogRecord record) {
  std::lock_guard<std::mutex> hold(mutex_);
  records_.push_back(std::move(record));
}

int SetEnabledLevels(int mask) { return sink().setLevels(mask); }

}  // namespace test
}  // namespace lqtools

void PXLogError(int level, const char* caption, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Ordinary records carry no session or user.
  lqtools::writeRecord(lqtools::LogKind::Error, nullptr, nullptr, level, caption, format, args);
  va_end(args);
}

void PXLogInformation(int level, const char* caption, const char* format, ...) {
  va_list args;
  va_start(args, format);
  lqtools::writeRecord(lqtools::LogKind::Information, nullptr, nullptr, level, caption, format, args);
  va_end(args);
}

void PXLogError(const char* sessionId, const char* userName, int level, const char* caption,
                const char* format, va_list args) {
  // `args` belongs to the caller, who starts and ends it; formatText may read it, so it must not
  // be reused after this call.
  lqtools::writeRecord(lqtools::LogKind::Error, sessionId, userName, level, caption, format, args);
}

void PXLogInformation(const char* sessionId, const char* userName, int level, const char* caption,
                      const char* format, va_list args) {
  lqtools::writeRecord(lqtools::LogKind::Information, sessionId, userName, level, caption, format, args);
}

bool PXLogIsEnable(int level) { return lqtools::sink().isEnabled(level); }
