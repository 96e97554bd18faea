// Placeholder: the members of this file are being written.
#include "tessaran/nxsession.h"

bool NXSession::GetDomains(RepoType /*area*/, std::vector<Folder>& /*folders*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetFolders(RepoType /*area*/, std::vector<Folder>& /*folders*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetCorporateDomains(std::vector<Folder>& /*folders*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetPersonalDomains(std::vector<Folder>& /*folders*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetInboxDomains(std::vector<Folder>& /*folders*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetCorporateFolders(std::vector<Folder>& /*folders*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetPersonalFolders(std::vector<Folder>& /*folders*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetInboxFolder(std::vector<Folder>& /*folders*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getUserPersonalFolder(RepoType /*area*/, bool /*category*/, ISInfoObject** /*root*/, const zq_utf8string& /*userName*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getFolders(RepoType /*area*/, std::vector<Folder>& /*folders*/, bool /*domainsOnly*/, zq_utf8string& /*err*/) { return false; }
