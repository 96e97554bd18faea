// The library's settings: the TESSARAN_* environment variables, each named
// once here with its default, read and checked by the functions below.
//
// A setting that is unset (or set to the empty text) takes its default. A
// setting that is set but malformed is an error, never ignored: the readers
// throw SettingError, whose one-line message names the variable, shows the
// value (except for secrets) and says what was expected. Each library that
// reads a setting decides how that error reaches its caller.
#ifndef TESSARAN_SETTINGS_SETTINGS_H
#define TESSARAN_SETTINGS_SETTINGS_H

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>

namespace tessaran::settings {

// The names. Keep the README's settings table in step with this list.
inline constexpr const char kSecretKey[] = "TESSARAN_SECRET_KEY";
inline constexpr const char kSecretKeyFile[] = "TESSARAN_SECRET_KEY_FILE";
inline constexpr const char kLogFile[] = "TESSARAN_LOG_FILE";
inline constexpr const char kLogLevels[] = "TESSARAN_LOG_LEVELS";
inline constexpr const char kServerDir[] = "TESSARAN_SERVER_DIR";
inline constexpr const char kReportServers[] = "TESSARAN_REPORT_SERVERS";
inline constexpr const char kReportServersFile[] = "TESSARAN_REPORT_SERVERS_FILE";
inline constexpr const char kOrbConnectTimeoutMs[] = "TESSARAN_ORB_CONNECT_TIMEOUT_MS";
inline constexpr const char kOrbCallTimeoutMs[] = "TESSARAN_ORB_CALL_TIMEOUT_MS";
inline constexpr const char kOrbGiopVersion[] = "TESSARAN_ORB_GIOP_VERSION";
inline constexpr const char kOrbMaxMessage[] = "TESSARAN_ORB_MAX_MESSAGE";
inline constexpr const char kServerTempDir[] = "TESSARAN_SERVER_TEMP_DIR";

// Largest files the settings may name: a key file holds 64 hex digits and
// some white space; a servers file a few lines per server.
inline constexpr std::size_t kMaxKeyFileBytes = 4096;
inline constexpr std::size_t kMaxServersFileBytes = 1024 * 1024;

class SettingError : public std::runtime_error {
 public:
  SettingError(const char* name, const std::string& message)
      : std::runtime_error(message), name_(name) {}
  // The variable at fault.
  const char* name() const noexcept { return name_; }

 private:
  const char* name_;
};

// The value of `name`; nothing when it is unset or empty.
std::optional<std::string> Text(const char* name);

// A whole number from `min` to `max`, decimal or hexadecimal after "0x" (every
// numeric setting reads the same way); nothing when unset or empty. `unit`
// names what it counts ("milliseconds", "bytes").
std::optional<std::uint64_t> Number(const char* name, std::uint64_t min, std::uint64_t max, const char* unit);

// One of `allowed`, exactly; nothing when unset or empty.
std::optional<std::string> Choice(const char* name, std::initializer_list<const char*> allowed);

// An absolute path; nothing when unset or empty.
std::optional<std::string> AbsolutePath(const char* name);

// The one-line message for a malformed value of `name`. A secret's value is
// never shown.
std::string MalformedMessage(const char* name, const std::string& value, const std::string& expected,
                             bool secret = false);

// Reads the whole file `path` that the setting `name` names, into `content`.
// Only a regular file is read (a FIFO, a device or a directory is refused
// without waiting on it), and only up to `maxBytes`: a larger file is refused.
// With `secret`, every buffer that held the bytes is wiped on every way out
// but success (the caller wipes `content` when done). Throws SettingError.
void ReadFile(const char* name, const std::string& path, std::size_t maxBytes, std::string& content,
              bool secret);

// Overwrites `bytes` with zeros in a way the compiler keeps.
void Wipe(std::string& bytes) noexcept;

// Writes "tessaran: <message>" to standard error, once per distinct message
// in the process: for libraries that have no log of their own to report a
// setting's error to.
void ReportOnce(const std::string& message);

}  // namespace tessaran::settings

#endif  // TESSARAN_SETTINGS_SETTINGS_H
