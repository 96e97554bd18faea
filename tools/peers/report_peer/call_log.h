// The peer's call log: one line per received call, written and flushed as the
// call arrives, so a test reading the file sees every call already dispatched.
#ifndef REPORT_PEER_CALL_LOG_H
#define REPORT_PEER_CALL_LOG_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace report_peer {

// One log line under construction: "<operation>[ <name>=<value>]...".
// Bytes are lowercase hex (nothing after "=" when empty), numbers and enums
// decimal, booleans "true"/"false", a text sequence "[<count>]<hex>,<hex>...".
class CallLine {
 public:
  explicit CallLine(std::string operation);

  CallLine& bytes(const char* name, const unsigned char* data, std::size_t length);
  CallLine& number(const char* name, std::uint64_t value);
  CallLine& flag(const char* name, bool value);
  // A sequence of byte strings: call begin_list, then list_item for each element.
  CallLine& begin_list(const char* name, std::size_t count);
  CallLine& list_item(const unsigned char* data, std::size_t length);

  const std::string& operation() const { return operation_; }
  const std::string& text() const { return text_; }

 private:
  void append_hex(const unsigned char* data, std::size_t length);

  std::string operation_;
  std::string text_;
  std::size_t list_items_ = 0;
};

// Appends lines to a file (mode 0600); safe to call from the ORB's dispatch threads.
class CallLog {
 public:
  // Creates or truncates the file, which must be a regular file of the
  // process's own user with a single link (a symbolic link, device, FIFO,
  // another user's file or a second hard link of a file is refused and left
  // as it was); throws std::runtime_error, saying why, when it cannot.
  explicit CallLog(const std::string& path);

  void write(const CallLine& line);

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  std::mutex mutex_;
  std::unique_ptr<std::FILE, FileCloser> file_;
};

}  // namespace report_peer

#endif  // REPORT_PEER_CALL_LOG_H
