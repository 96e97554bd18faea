// A minimal IIOP client for the tests that call the report peer without an
// ORB: GIOP 1.0 (so replies are never fragmented), one request at a time on
// one connection, for operations of the report server's shape: texts,
// unsigned longs and booleans in, an unsigned long status and an out text back.
// Every wait is bounded; anything unexpected throws std::runtime_error.
#ifndef TESSARAN_TESTS_TOOLS_REPORT_SIM_GIOP_CLIENT_H
#define TESSARAN_TESTS_TOOLS_REPORT_SIM_GIOP_CLIENT_H

#include <cstdint>
#include <string>
#include <vector>

namespace report_sim_test {

struct Argument {
  enum class Kind { kText, kULong, kBoolean };
  Kind kind;
  std::string text;
  std::uint32_t number = 0;

  static Argument Text(std::string bytes) { return Argument{Kind::kText, std::move(bytes), 0}; }
  static Argument ULong(std::uint32_t value) { return Argument{Kind::kULong, std::string(), value}; }
  static Argument Boolean(bool value) { return Argument{Kind::kBoolean, std::string(), value ? 1u : 0u}; }
};

struct TextReply {
  std::uint32_t status = 0;
  std::string answer;
};

class GiopClient {
 public:
  // Connects to the IIOP profile of a stringified IOR ("IOR:..." on 127.0.0.1).
  explicit GiopClient(const std::string& ior);
  ~GiopClient();
  GiopClient(const GiopClient&) = delete;
  GiopClient& operator=(const GiopClient&) = delete;

  TextReply call(const std::string& operation, const std::vector<Argument>& arguments);

 private:
  void send_all(const std::vector<std::uint8_t>& bytes);
  void receive_exactly(std::uint8_t* data, std::size_t size);

  int socket_ = -1;
  std::vector<std::uint8_t> object_key_;
  std::uint32_t next_request_id_ = 1;
};

}  // namespace report_sim_test

#endif  // TESSARAN_TESTS_TOOLS_REPORT_SIM_GIOP_CLIENT_H
