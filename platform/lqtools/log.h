// The tool library's log.
//
// Every call writes at most one record: a level, a kind (error or
// information), a caption and a text made from a printf-style format. A null
// or empty format gives a record with the caption alone. A record is written
// only when its level is enabled (PXLogIsEnable).
//
// Levels are bits of a mask. Level 16 carries the library's ordinary records
// and is enabled by default; level 4 carries per-user events and is disabled
// by default. The setting TESSARAN_LOG_LEVELS (a number, decimal or 0x hex)
// replaces the default mask; it is read once, at the first log call.
//
// Records go to standard error, or, when the setting TESSARAN_LOG_FILE names a
// file, are appended to that file (created with owner-only access). Each
// record is one line written with one system call; control characters in the
// caption and text are written escaped (\n, \r, \xHH) so that a text can never
// start a second, forged line. All functions are safe to call from any thread.
//
// The sink writes what it is given: callers never pass a logon token, a
// password or a request body.
#ifndef LQTOOLS_LOG_H
#define LQTOOLS_LOG_H

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

// Callers pass an empty format on purpose; platform_lqtools turns off the
// compiler's zero-length-format warning for its users so that the format check
// below stays on for every other call.
#define LQTOOLS_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))

// Ordinary records: PXLogError(16, "Class::member", "failed: %s", text).
void PXLogError(int level, const char* caption, const char* format, ...) LQTOOLS_PRINTF_FORMAT(3, 4);
void PXLogInformation(int level, const char* caption, const char* format, ...) LQTOOLS_PRINTF_FORMAT(3, 4);

// Per-user records: the same, tagged with a session id and a user name (either
// may be null or empty). The arguments of `format` come as a va_list, so that a
// caller's own variadic member can forward its arguments.
void PXLogError(const char* sessionId, const char* userName, int level, const char* caption,
                const char* format, va_list args) LQTOOLS_PRINTF_FORMAT(5, 0);
void PXLogInformation(const char* sessionId, const char* userName, int level, const char* caption,
                      const char* format, va_list args) LQTOOLS_PRINTF_FORMAT(5, 0);

// True when records of `level` are written: `level` is not 0 and every bit of
// it is in the enabled mask.
bool PXLogIsEnable(int level);

namespace lqtools {

constexpr int kLogLevelUser = 4;       // per-user events
constexpr int kLogLevelStandard = 16;  // the library's ordinary records
constexpr int kDefaultLogLevels = kLogLevelStandard;

enum class LogKind { Error, Information };

// One record as the sink receives it.
struct LogRecord {
  int level = 0;
  LogKind kind = LogKind::Information;
  std::string sessionId;
  std::string userName;
  std::string caption;
  std::string text;  // the formatted text; empty when the format was empty
};

namespace detail {
class LogSink;
}

namespace test {

// While a LogCapture lives, records are kept in it instead of being written
// out (the newest capture wins when several live). Records of disabled levels
// are not captured, so a capture also shows the level gating.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> records() const;  // a copy, in the order written
  void clear();

 private:
  friend class detail::LogSink;
  void add(LogRecord record);

  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
};

// Replaces the enabled-level mask; returns the previous one.
int SetEnabledLevels(int mask);

}  // namespace test
}  // namespace lqtools

#endif  // LQTOOLS_LOG_H
