// The simulated report server: answers the report-server operations the
// library's report client sends, from a document store, with XML built in
// exactly the forms the client reads.
//
// One member function per operation, named as the operation and taking its
// in-arguments in order as plain values: texts as byte strings (UTF-8, no
// NUL), enumerations and unsigned longs as integers, booleans as bool. Each
// gives the operation's status and out answer; on failure the answer is an
// error text. Nothing a client sends makes it throw or crash. Whatever
// carries the calls (the omniORB peer over IIOP, or an in-process stand-in of
// the generated client class) only converts arguments and answers.
//
// The session key and the flags the client passes are accepted as they come
// and not used. Safe for concurrent calls.
#ifndef REPORT_SIM_SERVER_H
#define REPORT_SIM_SERVER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "report_sim/document_store.h"
#include "report_sim/model.h"
#include "report_sim/sessions.h"
#include "report_sim/status.h"

namespace report_sim {

struct ServerOptions {
  // Refuse every operation but initInstance while no server instance is open.
  bool require_instance = true;
  // How many opened documents the server keeps (see Sessions).
  std::size_t max_open_documents = 1000;
  // The repository id the first document saved to the repository gets.
  std::int32_t first_saved_document_id = 90001;
  // What every document token starts with. Servers that stand for one
  // another need prefixes of their own: a token one of them issued must never
  // name a document on another.
  std::string document_token_prefix = "T-";
};

// A save or send as the server received it, for tests to look at.
struct SaveRecord {
  enum class Kind { kTemporary, kPersonal, kCorporate, kSend };
  Kind kind = Kind::kTemporary;
  std::int32_t document_id = 0;  // the id the document has after the save (0 for temporary saves)
  std::string document_name;
  std::vector<Property> properties;  // as sent
  std::string domain;
  std::vector<Group> groups;
  std::vector<std::string> categories;
  std::vector<std::string> recipients;
  bool flag = false;  // the operation's last boolean
};

// What a save to the repository, or a send to users' inboxes, hands to the
// repository the server stores documents in beside its own store (the
// simulated platform's, in process): enough to make the document an object
// there.
struct RepositoryEntry {
  SaveRecord::Kind kind = SaveRecord::Kind::kCorporate;
  std::int32_t document_id = 0;  // the server's id of the document; 0 for one never saved
  std::string name;
  std::string description;
  std::string domain;                   // corporate saves: the folder
  std::vector<std::string> recipients;  // sends: the users
  // Who saves: the session key sent with the save, else the session id of
  // the most recent server instance.
  std::string session;
  std::string content;  // the document's layout as an answer gives it
};

// Stores the entry; gives the repository id of the object it made or
// updated (for a send, of the last inbox copy), or 0 when it stored nothing.
// May throw: the save then fails with the error's text.
using RepositoryHook = std::function<std::int32_t(const RepositoryEntry&)>;

class Server {
 public:
  explicit Server(std::shared_ptr<const DocumentStore> store, ServerOptions options = ServerOptions());

  // Operations. Token modes must be 0 to 2 (TM_MEMORY, TM_PERSISTENT,
  // TM_FORCE_PERSISTENT); all three behave alike here. Save types must be 0
  // (SDT_VSKDocument).

  // Answers the prompts of the document: PROMPT PID -> CURRENTCHOICE VALUEs.
  Reply answerPrompts(const std::string& sessionKey, const std::string& docToken, std::uint32_t tokenMode,
                      const std::string& promptAnswers, bool flag);
  Reply closeDocument(const std::string& sessionKey, const std::string& docToken);
  // Closes the instance of this session key; an empty key closes the most recent one.
  Reply closeInstance(const std::string& sessionKey);
  // A new document on the universe the description names (by CUID, else by
  // name): its dictionary, and one data provider with an empty query.
  Reply createDocument(const std::string& sessionKey, std::uint32_t tokenMode, const std::string& universe,
                       const std::string& unused);
  Reply getDocumentInfosMDP(const std::string& sessionKey, const std::string& docToken,
                            const std::string& outputMode);
  // The rows of a data provider: `dataProvider` is its DPID or its position
  // ("0" for the first); `unused` is ignored; the format must be 0 (XML).
  Reply getDPResults(const std::string& sessionKey, const std::string& docToken,
                     const std::string& dataProvider, const std::string& unused, std::uint32_t format);
  Reply getGroupsAndDomains(const std::string& sessionKey);
  Reply initInstance(const std::string& userInfo);
  // Opens a stored (or saved) document named by DOCID, else by DOCNAME.
  Reply openDocumentMDP(const std::string& sessionKey, std::uint32_t tokenMode, const std::string& docSpec,
                        const std::string& outputMode);
  // Runs queries: sets each named data provider's query; the answer holds
  // the prompts of those data providers.
  Reply processDPCommands(const std::string& sessionKey, const std::string& docToken, std::uint32_t tokenMode,
                          const std::string& commands, bool flag);
  Reply saveDocumentToCorporateMDP(const std::string& sessionKey, const std::string& docToken,
                                   std::uint32_t tokenMode, std::uint32_t saveType,
                                   const std::string& properties, const std::string& categories,
                                   const std::string& groups, const std::string& domain,
                                   const std::string& unused, bool flag);
  Reply saveDocumentToPersonalMDP(const std::string& sessionKey, const std::string& docToken,
                                  std::uint32_t tokenMode, std::uint32_t saveType,
                                  const std::string& properties, const std::string& unused, bool flag);
  Reply saveDocumentToTemporaryMDP(const std::string& sessionKey, const std::string& docToken,
                                   const std::string& outputMode, std::uint32_t tokenMode,
                                   std::uint32_t saveType, const std::string& properties);
  Reply sendDocumentMDP(const std::string& sessionKey, const std::string& docToken, std::uint32_t tokenMode,
                        std::uint32_t saveType, const std::string& properties, const std::string& recipients,
                        const std::string& domain, bool flag);
  // Sets the report the selector names ("{RID}:{page}") from the
  // specification and renders it: a report of exactly one vertical table
  // gives its rows (with a header row when the table has a header zone).
  Reply submitReport(const std::string& sessionKey, const std::string& docToken, std::uint32_t tokenMode,
                     const std::string& reportSelector, const std::string& media,
                     const std::string& reportSpecification, bool flag1, bool flag2, std::uint32_t pagesMode);
  // Every other operation of the interface: not simulated.
  Reply unsupported(const std::string& operation);

  // Saves to the repository and sends also go to `hook`, which may give a
  // new document its id. Set before the server is used.
  void set_repository_hook(RepositoryHook hook);

  // What tests look at.
  std::vector<SaveRecord> saves() const;
  std::size_t open_instance_count() const { return sessions_.instance_count(); }
  std::size_t open_document_count() const { return sessions_.open_document_count(); }
  // A document as last saved to the repository, or null.
  std::shared_ptr<const Document> saved_document(std::int32_t id) const;

 private:
  void require_instance() const;
  std::shared_ptr<const Document> find_document(std::int32_t id, const std::string& name) const;
  // A repository save: the document gets an id when it has none, and once
  // its token is replaced it is kept so that later opens find it.
  void give_id(Document& document);
  void keep_saved(const Document& document);
  void record(SaveRecord save);
  // The common end of the personal and corporate saves: the document takes
  // the sent properties, an id and its saved name, replaces its token and is
  // kept; the save is recorded. Gives the answer.
  std::string save_to_repository(const std::string& sessionKey, const std::string& docToken, OpenDocument& opened,
                                 SaveRecord save);
  // Hands a save or send to the repository hook, if any; its id, or 0.
  std::int32_t to_repository(const std::string& sessionKey, const SaveRecord& save, const Document& document);

  std::shared_ptr<const DocumentStore> store_;
  const ServerOptions options_;
  Sessions sessions_;

  mutable std::mutex saved_mutex_;
  std::map<std::int32_t, std::shared_ptr<const Document>> saved_;
  std::vector<SaveRecord> saves_;
  std::int32_t next_document_id_;
  RepositoryHook repository_hook_;
};

}  // namespace report_sim

#endif  // REPORT_SIM_SERVER_H
