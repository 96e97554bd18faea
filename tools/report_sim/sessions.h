// The server's side of its clients: the open server instances, and the
// documents opened or created, each reached through its current document
// token. Every change to a document retires its token and issues a new one,
// so a client that sends a stale token is told so. Safe for several threads.
#ifndef REPORT_SIM_SESSIONS_H
#define REPORT_SIM_SESSIONS_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "report_sim/model.h"
#include "report_sim/table.h"

namespace report_sim {

// A document as one client works on it: its own copy of the model (queries,
// reports and properties change; rows are shared) and its prompt answers.
struct OpenDocument {
  Document document;
  PromptAnswers prompt_answers;
};

class Sessions {
 public:
  // At most `max_open_documents` documents stay open: the client never closes
  // what its reads open, so those opened or changed longest ago are dropped.
  // Document tokens are `token_prefix` and a number.
  explicit Sessions(std::size_t max_open_documents, std::string token_prefix = "T-");

  void open_instance(const std::string& session_id);
  // Closes the instance of this session id, or with an empty key the most
  // recently opened one; false when there is no such instance.
  bool close_instance(const std::string& session_key);
  bool has_instance() const;
  std::size_t instance_count() const;
  // The session id of the most recently opened instance; "" when none is open.
  std::string latest_instance() const;

  // Opens a document; gives its first token.
  std::string open(OpenDocument document);
  // A copy of the document the token names; throws Failure(kInvalidToken).
  OpenDocument get(const std::string& token) const;
  // Replaces the document `token` names, under a new token which it gives;
  // throws Failure(kInvalidToken) when `token` is no longer current (another
  // request changed the document meanwhile).
  std::string replace(const std::string& token, OpenDocument document);
  // Closes the document; false when the token is not current.
  bool close(const std::string& token);
  std::size_t open_document_count() const;

 private:
  std::string issue_token();
  void drop_oldest();

  struct Entry {
    std::string token;
    OpenDocument document;
  };

  const std::size_t max_open_documents_;
  const std::string token_prefix_;
  mutable std::mutex mutex_;
  std::vector<std::string> instances_;
  std::map<std::uint64_t, Entry> documents_;               // by last change, oldest first
  std::unordered_map<std::string, std::uint64_t> tokens_;  // current token -> its entry
  std::uint64_t next_use_ = 1;
  std::uint64_t next_token_ = 1;
};

}  // namespace report_sim

#endif  // REPORT_SIM_SESSIONS_H
