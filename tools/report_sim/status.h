// What every operation of the simulated report server gives back: the status
// (0 for success) and the answer, which on failure is the server's error text.
#ifndef REPORT_SIM_STATUS_H
#define REPORT_SIM_STATUS_H

#include <cstdint>
#include <stdexcept>
#include <string>

namespace report_sim {

// The statuses this server answers with. The client only tells 0 from the
// rest; the numbers let tests and logs say which failure it was.
enum class Status : std::uint32_t {
  kOk = 0,
  kBadRequest = 1,    // a request text that does not parse or lacks what it must hold
  kNotFound = 2,      // an unknown document, universe, report, data provider, prompt or object
  kInvalidToken = 3,  // a document token that is unknown or no longer current
  kNoInstance = 4,    // no server instance is open
  kNotSupported = 5,  // a valid request this server does not simulate
  kInternal = 6,      // anything unexpected; the request is refused, the server keeps running
};

struct Reply {
  std::uint32_t status = 0;
  std::string answer;  // UTF-8 bytes: the answer, or the error text
};

// Thrown inside the server to end a request with a failure; each operation
// turns it into its Reply. The text goes to the client, so it never holds a
// logon token, a session key or a document token.
class Failure : public std::runtime_error {
 public:
  Failure(Status status, const std::string& text) : std::runtime_error(text), status_(status) {}
  Status status() const { return status_; }

 private:
  Status status_;
};

}  // namespace report_sim

#endif  // REPORT_SIM_STATUS_H
