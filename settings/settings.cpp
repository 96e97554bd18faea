/*
 * Reads TESTSARAN-style settings from the environment and checks their form. Text is the base: it
 * returns a variable's value, or nothing when it is unset or empty. Number, Choice and
 * AbsolutePath build on Text and throw SettingError with a message from MalformedMessage whenever
 * a value is set but wrong. Wipe zeroes a string's bytes. ReportOnce writes a message to standard
 * error unless its hash has already been seen.
 */
#include "settings/settings.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>

namespace tessaran::settings {

namespace {

// True for a non-empty run of decimal digits, or hex digits when `hex` is set. Number uses it to
// refuse signs, spaces and other text that strtoull would accept or skip.
bool AllDigits(const std::string& text, bool hex) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool digit = (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!digit) return false;
  }
  return true;
}

}  // namespace

std::string MalformedMessage(const char* name, const std::string& value, const std::string& expected,
                             bool secret) {
  std::string message(name);
  if (secret) {
    message += " (value not shown)";
  } else {
    message += "=\"";
    // One line: control characters of the value are shown as '?'.
    for (char c : value) message += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    message += "\"";
  }
  message += ": expected ";
  message += expected;
  return message;
}

std::optional<std::string> Text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::uint64_t> Number(const char* name, std::uint64_t min, std::uint64_t max, const char* unit) {
  const std::optional<std::string> text = Text(name);
  if (!text) return std::nullopt;
  const std::string expected = "a whole number of " + std::string(unit) + " from " + std::to_string(min) + " to " +
                               std::to_string(max) + " (decimal, or hexadecimal after 0x)";
  // Hex needs something after the prefix: "0x1F" gives the digits "1F", read in base 16 as 31.
  // "0x" alone stays decimal and fails the digit check.
  const bool hex = text->size() > 2 && (*text)[0] == '0' && ((*text)[1] == 'x' || (*text)[1] == 'X');
  const std::string digits = hex ? text->substr(2) : *text;
  if (!AllDigits(digits, hex)) throw SettingError(name, MalformedMessage(name, *text, expected));
  // errno is cleared so that an ERANGE from an overflowing value can be told apart. Once the
  // digits are checked, *end is '\0' for any accepted text.
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(digits.c_str(), &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || parsed < min || parsed > max) {
    throw SettingError(name, MalformedMessage(name, *text, expected));
  }
  return static_cast<std::uint64_t>(parsed);
}

std::optional<std::string> Choice(const char* name, std::initializer_list<const char*> allowed) {
  const std::optional<std::string> text = Text(name);
  if (!text) return std::nullopt;
  // Built while scanning, so the message lists every choice: {"a", "b"} gives "a" or "b". The
  // first exact match returns at once, and an empty list makes any set value an error.
  std::string expected;
  for (const char* choice : allowed) {
    if (*text == choice) return text;
    expected += expected.empty() ? "\"" : " or \"";
    expected += choice;
    expected += "\"";
  }
  throw SettingError(name, MalformedMessage(name, *text, expected));
}

std::optional<std::string> AbsolutePath(const char* name) {
  std::optional<std::string> text = Text(name);
  if (!text) return std::nullopt;
  // Text never returns an empty string, so the first character exists.
  if ((*text)[0] != '/') throw SettingError(name, MalformedMessage(name, *text, "an absolute path"));
  return text;
}

void Wipe(std::string& bytes) noexcept {
  if (!bytes.empty()) explicit_bzero(&bytes[0], bytes.size());
}

void ReportOnce(const std::string& message) {
  static std::mutex mutex;
  static std::set<std::size_t> reported;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The set is cleared once it holds more than 256 hashes, which keeps memory bounded; after
    // that, a message may be written again.
    if (reported.size() > 256) reported.clear();
    // Messages are kept by hash only and checked under the mutex. The write itself happens after
    // the lock is released.
    if (!reported.insert(std::hash<std::string>()(message)).second) return;
  }
  const std::string line = "tessaran: " + message + "\n";
  std::size_t done = 0;
  // Loops over partial writes and retries on EINTR. Any other error, or a write of zero bytes,
  // gives up without a report.
  while (done < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace tessaran::settings
