/*
 * Resolves a server name to its ordered list of stringified object references by trying three
 * sources in turn: the process's own entries, the list setting, and the file named by the file
 * setting. The first source that knows the name wins. parseList and parseFile check each reference
 * through the ORB and record the numbers of rejected entries or lines; ReportRejected logs those
 * once per distinct configuration text. The in-process map and the set of logged-text hashes share
 * one mutex. lookup and setServer check the ORB settings first, so a malformed ORB setting
 * surfaces as CORBA_INITIALIZE instead of rejecting every reference.
 */
#include "rendohelper/server_registry.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "lqtools/log.h"
#include "norvex/except/corba_exception.h"
#include "norvex/except/system_exceptions.h"
#include "norvex/object/corba_orb.h"
#include "settings/settings.h"

namespace RENDO_NS {
namespace {

// '\r' is among the blanks, so a file with CRLF line ends parses like one with LF line ends.
constexpr const char* kBlanks = " \t\r\n";
constexpr std::size_t kMaxRemembered = 64;  // configuration texts whose rejections were logged

// An all-blank text gives an empty string; otherwise the span from the first to the last non-blank
// is kept, e.g. " ab\r" gives first 1, last 2, length 2, "ab".
std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Whether the ORB accepts `text` as a reference to an object (not nil). A
// malformed ORB setting (CORBA_INITIALIZE) is no fault of the entry: it
// passes to the caller, which names the setting.
bool IsReference(const std::string& text) {
  try {
    CORBA_Object* obj = CORBA_ORB::string_to_object(text.c_str());
    const bool ok = obj != nullptr;
    // The object is released at once, because only whether the text parses matters here.
    OBRelease(obj);
    return ok;
  } catch (const CORBA_INITIALIZE&) {
    throw;
  } catch (const CORBA_Exception&) {
    return false;
  }
}

// Reads the ORB's settings before any reference is: a malformed one is
// logged (its message names the variable, the value and what was expected)
// and thrown as CORBA_INITIALIZE, instead of every entry looking malformed.
void CheckOrbSettings() {
  try {
    CORBA_ORB::settings();
  } catch (const CORBA_INITIALIZE& e) {
    PXLogError(lqtools::kLogLevelStandard, "ServerRegistry", "%s", e.reason());
    throw;
  }
}

// Splits "name=value"; false when there is no '=' or the name is empty.
bool SplitEntry(const std::string& entry, std::string& name, std::string& value) {
  // The split is at the first '=', so "a=b=c" gives name "a" and value "b=c"; the value keeps its
  // blanks for the caller to trim.
  const std::size_t equals = entry.find('=');
  if (equals == std::string::npos) return false;
  name = Trim(entry.substr(0, equals));
  value = entry.substr(equals + 1);
  return !name.empty();
}

// Empty pieces are kept, so entry numbering counts them: "a;;b" gives "a", "" and "b", and ""
// gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// The in-process entries and the hashes of already-reported texts, both guarded by the one mutex.
struct InProcessEntries {
  std::mutex mutex;
  std::map<std::string, ServerRegistry::References> servers;
  std::set<std::size_t> warned;  // hashes of configuration texts whose rejections were logged
};

InProcessEntries& inProcess() {
  static InProcessEntries entries;
  return entries;
}

// Logs the rejected lines of one configuration text, once per distinct text.
void ReportRejected(const char* origin, const std::string& text, const ServerRegistry::Parsed& parsed) {
  if (parsed.rejected.empty()) return;
  InProcessEntries& entries = inProcess();
  {
    std::lock_guard<std::mutex> lock(entries.mutex);
    // Once 64 hashes are held the set is emptied wholesale, which bounds memory; a text reported
    // before may then be reported again.
    if (entries.warned.size() >= kMaxRemembered) entries.warned.clear();
    // The origin is hashed with the text, so the same text in the setting and in the file is
    // reported once for each; a false insert means it was already logged.
    if (!entries.warned.insert(std::hash<std::string>()(std::string(origin) + '\n' + text)).second) return;
  }
  // Logging happens after the lock is released.
  for (int number : parsed.rejected) {
    PXLogError(lqtools::kLogLevelStandard, "ServerRegistry",
               "%s: entry %d ignored: not name=reference(s) with valid references", origin, number);
  }
}

ServerRegistry::References FromSetting(const std::string& serverName) {
  const std::optional<std::string> text = tessaran::settings::Text(ServerRegistry::kListSetting);
  if (!text) return {};
  const ServerRegistry::Parsed parsed = ServerRegistry::parseList(*text);
  ReportRejected(ServerRegistry::kListSetting, *text, parsed);
  const auto found = parsed.servers.find(serverName);
  return found == parsed.servers.end() ? ServerRegistry::References() : found->second;
}

ServerRegistry::References FromFile(const std::string& serverName) {
  namespace settings = tessaran::settings;
  const std::optional<std::string> path = settings::Text(ServerRegistry::kFileSetting);
  if (!path) return {};
  std::string text;
  try {
    // A read failure is logged with the setting's own message and counts as no references, so
    // lookup does not throw for it.
    settings::ReadFile(ServerRegistry::kFileSetting, *path, settings::kMaxServersFileBytes, text, /*secret=*/false);
  } catch (const settings::SettingError& e) {
    PXLogError(lqtools::kLogLevelStandard, "ServerRegistry", "%s", e.what());
    return {};
  }
  const ServerRegistry::Parsed parsed = ServerRegistry::parseFile(text);
  ReportRejected(ServerRegistry::kFileSetting, text, parsed);
  const auto found = parsed.servers.find(serverName);
  return found == parsed.servers.end() ? ServerRegistry::References() : found->second;
}

}  // namespace

ServerRegistry::Parsed ServerRegistry::parseFile(const std::string& text) {
  Parsed parsed;
  const std::vector<std::string> lines = Split(text, '\n');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i]);
    // The line is already trimmed, so a '#' after leading blanks still marks a comment.
    if (line.empty() || line[0] == '#') continue;
    std::string name;
    std::string value;
    // The number counts every line, blank and comment lines included: a bad third line is reported
    // as 3.
    if (!SplitEntry(line, name, value) || !IsReference(Trim(value))) {
      parsed.rejected.push_back(static_cast<int>(i + 1));
      continue;
    }
    // A name repeated on several lines collects each line's reference in file order, which is the
    // order they are tried.
    parsed.servers[name].push_back(Trim(value));
  }
  return parsed;
}

ServerRegistry::Parsed ServerRegistry::parseList(const std::string& text) {
  Parsed parsed;
  const std::vector<std::string> entries = Split(text, ';');
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A blank entry is skipped but still counted, so later entries keep their positions.
    if (Trim(entries[i]).empty()) continue;
    std::string name;
    std::string value;
    References references;
    bool ok = SplitEntry(entries[i], name, value);
    if (ok) {
      // Empty pieces between commas are skipped, but one bad reference rejects the whole entry:
      // "a=R1,,R2" gives R1 and R2, while "a=R1,x" gives nothing for a if x does not parse.
      for (const std::string& part : Split(value, ',')) {
        const std::string reference = Trim(part);
        if (reference.empty()) continue;
        if (!IsReference(reference)) {
          ok = false;
          break;
        }
        references.push_back(reference);
      }
    }
    // An entry whose references are all blank, such as "a= , ", is rejected as well.
    if (!ok || references.empty()) {
      parsed.rejected.push_back(static_cast<int>(i + 1));
      continue;
    }
    // A name repeated in later entries appends their references after the earlier ones.
    References& known = parsed.servers[name];
    known.insert(known.end(), references.begin(), references.end());
  }
  return parsed;
}

ServerRegistry::References ServerRegistry::lookup(const std::string& serverName) {
  // This check comes before the in-process map, so while an ORB setting is malformed even names
  // set in the process cannot be looked up.
  CheckOrbSettings();
  {
    InProcessEntries& entries = inProcess();
    std::lock_guard<std::mutex> lock(entries.mutex);
    const auto found = entries.servers.find(serverName);
    if (found != entries.servers.end()) return found->second;
  }
  // Both sources are reparsed on every call. The file is read only when the list setting gives
  // nothing for this name.
  References references = FromSetting(serverName);
  if (references.empty()) references = FromFile(serverName);
  if (references.empty()) {
    // The name itself is not logged: when a logon token has no '@', the
    // name looked up is the whole token.
    PXLogError(lqtools::kLogLevelStandard, "ServerRegistry",
               "no server is registered under the name looked up (%zu characters): register it in %s "
               "or in the file named by %s",
               serverName.size(), kListSetting, kFileSetting);
  }
  return references;
}

bool ServerRegistry::setServer(const std::string& serverName, const References& references) {
  if (serverName.empty() || references.empty()) return false;
  try {
    // CheckOrbSettings has already logged the failure, so the caught exception is only turned into
    // false.
    CheckOrbSettings();
  } catch (const CORBA_INITIALIZE&) {
    return false;  // logged
  }
  // Every reference is checked before the map is touched, so a failure leaves any earlier entry
  // for the name unchanged.
  for (const std::string& reference : references) {
    if (!IsReference(reference)) return false;
  }
  InProcessEntries& entries = inProcess();
  std::lock_guard<std::mutex> lock(entries.mutex);
  // Replaces the name's whole list rather than appending to it.
  entries.servers[serverName] = references;
  return true;
}

void ServerRegistry::removeServer(const std::string& serverName) {
  InProcessEntries& entries = inProcess();
  std::lock_guard<std::mutex> lock(entries.mutex);
  entries.servers.erase(serverName);
}

void ServerRegistry::clearServers() {
  InProcessEntries& entries = inProcess();
  std::lock_guard<std::mutex> lock(entries.mutex);
  // Only in-process entries are dropped; the set of reported texts is kept.
  entries.servers.clear();
}

}  // namespace RENDO_NS
