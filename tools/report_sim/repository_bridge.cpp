/*
 * Turns each save the simulated server reports into a repository object. RepositoryStore returns a
 * hook that finds the saving user from the session's logon token; Store then picks the target
 * folder by save kind, and either inserts a new document record carrying the content as an
 * attached file or updates an earlier object in place. Folder and inbox lookups are repository
 * queries run as the administrator user. A missing user, folder or recipient throws a Failure
 * whose status the server reports for the save.
 */
#include "report_sim/repository_bridge.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report_sim/status.h"
#include "sdk/repository/clock.h"
#include "sdk/repository/well_known.h"
#include "sdk/repository/working_object.h"

namespace report_sim {

namespace {

constexpr char kReportServerDocument[] = "LumoraEnterprise.Orvik";

// A query text literal: quotes doubled.
std::string Quoted(const std::string& text) {
  // Example: O'Neil becomes 'O''Neil', so a domain name cannot end the literal early.
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// The id of the first object the query finds, or nothing.
std::optional<std::int32_t> FirstId(sdk::Repository& repository, const std::string& where) {
  const sdk::Caller administrator{sdk::ids::kAdministratorUser, 0};
  const sdk::CollectionPtr found =
      repository.query("select SI_ID from ci_infoobjects where " + where, administrator);
  // A null result and an empty one both mean not found; when several objects match, only the first
  // id is used.
  if (!found || found->items.empty()) return std::nullopt;
  return found->items.front()->id();
}

// Only called for corporate and personal saves: corporate looks for the folder under the corporate
// root named by the domain, personal for the favorites-root folder owned by the saving user.
std::int32_t FolderOf(sdk::Repository& repository, const RepositoryEntry& entry, std::int32_t owner) {
  std::optional<std::int32_t> folder;
  if (entry.kind == SaveRecord::Kind::kCorporate) {
    folder = FirstId(repository, "SI_PARENTID = " + std::to_string(sdk::ids::kCorporateRoot) +
                                     " AND SI_NAME = " + Quoted(entry.domain));
    if (!folder) throw Failure(Status::kNotFound, "No corporate folder " + entry.domain);
  } else {
    folder = FirstId(repository, "SI_PARENTID = " + std::to_string(sdk::ids::kFavoritesRoot) +
                                     " AND SI_OWNERID = " + std::to_string(owner));
    if (!folder) throw Failure(Status::kNotFound, "The user has no favorites folder");
  }
  return *folder;
}

std::int32_t AddDocument(sdk::Repository& repository, const RepositoryEntry& entry, std::int32_t folder,
                         std::int32_t owner) {
  sdk::ObjectRecord record;
  // Store checks this prog id before reusing an existing object, so only records made here (or
  // alike) are updated in place.
  record.properties.set(sdk::props::kProgId, sdk::Value(std::string(kReportServerDocument)));
  record.properties.set(sdk::props::kName, sdk::Value(entry.name));
  record.properties.set(sdk::props::kParentId, sdk::Value(folder));
  if (!entry.description.empty()) record.properties.set(sdk::props::kDescription, sdk::Value(entry.description));
  record.properties.set(sdk::props::kOwnerId, sdk::Value(owner));
  // The owner's title is added only when the owner id resolves to a record.
  if (sdk::RecordPtr user = repository.find(owner)) record.properties.set(sdk::props::kOwner, sdk::Value(user->title));
  sdk::AttachedFile file;
  // The attached file is named after the document plus ".ovd" and holds the saved content bytes.
  file.name = entry.name + ".ovd";
  file.bytes.assign(entry.content.begin(), entry.content.end());
  record.files.push_back(std::move(file));
  return repository.insert(std::move(record));
}

// The logon token of a session text: a session may carry a server-affinity
// text after its last line break.
std::string LogonTokenOf(const std::string& session) {
  // Example: "tok\naff" gives "tok"; a session without a line break is the token as a whole.
  const std::size_t lineBreak = session.rfind('\n');
  return lineBreak == std::string::npos ? session : session.substr(0, lineBreak);
}

std::int32_t Store(sdk::Repository& repository, const RepositoryEntry& entry) {
  // Resolved before any kind is handled, so a session not logged on fails with kNoInstance and
  // writes nothing.
  const std::optional<std::int32_t> owner = repository.directory().userOfToken(LogonTokenOf(entry.session));
  if (!owner) throw Failure(Status::kNoInstance, "The saving session is not logged on to the repository");

  if (entry.kind == SaveRecord::Kind::kSend) {
    // Every recipient is checked before any copy is made: a refused send
    // leaves no inbox changed.
    std::vector<std::int32_t> inboxes;
    for (const std::string& recipient : entry.recipients) {
      const std::optional<std::int32_t> user = repository.findUserByName(recipient);
      if (!user) throw Failure(Status::kNotFound, "Unknown recipient " + recipient);
      const std::optional<std::int32_t> inbox =
          FirstId(repository, "SI_PARENTID = " + std::to_string(sdk::ids::kInboxRoot) +
                                  " AND SI_OWNERID = " + std::to_string(*user));
      if (!inbox) throw Failure(Status::kNotFound, "Recipient " + recipient + " has no inbox");
      inboxes.push_back(*inbox);
    }
    // A send returns the id of the last inbox copy; with no recipients no copy is made and 0 is
    // returned.
    std::int32_t last = 0;
    for (const std::int32_t inbox : inboxes) last = AddDocument(repository, entry, inbox, *owner);
    return last;
  }
  // Any other save kind is not mirrored in the repository and yields 0.
  if (entry.kind != SaveRecord::Kind::kCorporate && entry.kind != SaveRecord::Kind::kPersonal) return 0;

  const std::int32_t folder = FolderOf(repository, entry, *owner);
  // A document saved before is the same object, moved and renamed.
  if (entry.document_id != 0) {
    const sdk::RecordPtr existing = repository.find(entry.document_id);
    // An id that is not found, or names an object of another prog id, falls through to inserting a
    // new document; the given id is then not returned.
    if (existing && existing->progId == kReportServerDocument) {
      repository.update(entry.document_id, [&](sdk::ObjectRecord& record) {
        record.properties.set(sdk::props::kName, sdk::Value(entry.name));
        record.properties.set(sdk::props::kParentId, sdk::Value(folder));
        record.properties.set(sdk::props::kUpdateTs, sdk::Value(sdk::Now()));
        // Only the first attached file's bytes are replaced; refreshCachedFields runs after the
        // property changes.
        if (!record.files.empty()) record.files.front().bytes.assign(entry.content.begin(), entry.content.end());
        record.refreshCachedFields();
      });
      return entry.document_id;
    }
  }
  return AddDocument(repository, entry, folder, *owner);
}

}  // namespace

RepositoryHook RepositoryStore(sdk::RepositoryPtr repository) {
  // The lambda owns the repository pointer; a null pointer turns every save into a no-op returning
  // 0.
  return [repository = std::move(repository)](const RepositoryEntry& entry) -> std::int32_t {
    if (!repository) return 0;
    return Store(*repository, entry);
  };
}

void StoreSavesIn(Server& server, sdk::RepositoryPtr repository) {
  // Each call builds a new hook over the given repository and hands it to the server.
  server.set_repository_hook(RepositoryStore(std::move(repository)));
}

}  // namespace report_sim
