// ServerRegistry: where the servers are. It maps a server name to one or
// more stringified object references ("IOR:..." or "corbaloc:..."), in the
// order in which they are tried.
//
// Sources, per server name, the first that knows the name wins:
//  1. entries set in the process (setServer: the host's or a test's);
//  2. the setting TESSARAN_REPORT_SERVERS: "name=REF[,REF...];name2=REF..."
//     (entries separated by ';', references by ','; empty entries and empty
//     references are skipped; a multi-address corbaloc cannot be written
//     here, as it contains ',': use the file);
//  3. the file named by the setting TESSARAN_REPORT_SERVERS_FILE: one
//     "name=REF" per line; a name given on several lines gets each line's
//     reference in turn; blank lines and lines starting with '#' are skipped.
// Blanks around names and references are ignored. Names match exactly.
//
// A line (file) or entry (setting) that is not "name=references", or whose
// references do not all parse as object references, is rejected as a whole:
// it is skipped, and its number (1-based, counting every line or entry) is
// logged once per content, without its text. The settings and the file are
// read afresh on every lookup, so a changed configuration applies to the next
// lookup or revalidation. Only a regular file of at most 1 MiB is read as the
// file (a FIFO or a device is refused without waiting on it); a file that
// cannot be read, and a name no source knows, are logged naming the settings.
// The parse functions throw CORBA_INITIALIZE when an ORB setting is
// malformed, rather than reject every entry for it.
#ifndef RENDOHELPER_SERVER_REGISTRY_H
#define RENDOHELPER_SERVER_REGISTRY_H

#include <map>
#include <string>
#include <vector>

#include "rendohelper/namespace.h"

namespace RENDO_NS {

class ServerRegistry {
 public:
  using References = std::vector<std::string>;

  static constexpr const char* kListSetting = "TESSARAN_REPORT_SERVERS";
  static constexpr const char* kFileSetting = "TESSARAN_REPORT_SERVERS_FILE";

  struct Parsed {
    std::map<std::string, References> servers;
    std::vector<int> rejected;  // 1-based numbers of the rejected lines or entries
  };

  // Parse the two text forms.
  static Parsed parseFile(const std::string& text);
  static Parsed parseList(const std::string& text);

  // The references of `serverName` from the first source that knows it;
  // empty when none does. A malformed ORB setting (TESSARAN_ORB_*) is logged
  // first, naming the setting, and thrown as CORBA_INITIALIZE: no reference
  // can be read until it is mended.
  static References lookup(const std::string& serverName);

  // In-process entries. setServer returns false, changing nothing, when the
  // name or `references` is empty, a reference does not parse, or an ORB
  // setting is malformed (logged).
  static bool setServer(const std::string& serverName, const References& references);
  static void removeServer(const std::string& serverName);
  static void clearServers();
};

}  // namespace RENDO_NS

#endif  // RENDOHELPER_SERVER_REGISTRY_H
