#include "call_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace report_peer {

CallLine::CallLine(std::string operation) : operation_(std::move(operation)), text_(operation_) {}

void CallLine::append_hex(const unsigned char* data, std::size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  text_.reserve(text_.size() + 2 * length);
  for (std::size_t i = 0; i < length; ++i) {
    text_.push_back(kDigits[data[i] >> 4]);
    text_.push_back(kDigits[data[i] & 0x0f]);
  }
}

CallLine& CallLine::bytes(const char* name, const unsigned char* data, std::size_t length) {
  text_ += ' ';
  text_ += name;
  text_ += '=';
  append_hex(data, length);
  return *this;
}

CallLine& CallLine::number(const char* name, std::uint64_t value) {
  text_ += ' ';
  text_ += name;
  text_ += '=';
  text_ += std::to_string(value);
  return *this;
}

CallLine& CallLine::flag(const char* name, bool value) {
  text_ += ' ';
  text_ += name;
  text_ += value ? "=true" : "=false";
  return *this;
}

CallLine& CallLine::begin_list(const char* name, std::size_t count) {
  text_ += ' ';
  text_ += name;
  text_ += "=[" + std::to_string(count) + "]";
  list_items_ = 0;
  return *this;
}

CallLine& CallLine::list_item(const unsigned char* data, std::size_t length) {
  if (list_items_++ > 0) text_ += ',';
  append_hex(data, length);
  return *this;
}

namespace {

// Opens the log for writing, readable by its owner only: it holds every
// call's bytes, logon tokens and passwords included. A file that was there is
// truncated and narrowed to that mode too.
std::FILE* OpenPrivate(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  if (::fchmod(fd, 0600) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) ::close(fd);
  return file;
}

}  // namespace

CallLog::CallLog(const std::string& path) : file_(OpenPrivate(path)) {
  if (!file_) throw std::runtime_error("cannot create the call log " + path);
}

void CallLog::write(const CallLine& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::fwrite(line.text().data(), 1, line.text().size(), file_.get());
  std::fputc('\n', file_.get());
  std::fflush(file_.get());
}

}  // namespace report_peer
