// Placeholder: the members of this file are being written.
#include "tessaran/nxsession.h"

bool NXSession::GetDocuments(RepoType /*area*/, const zq_utf8string& /*folder*/, std::vector<Document>& /*docs*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetCorporateDocuments(std::vector<Document>& /*docs*/, zq_utf8string& /*folder*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetPersonalDocuments(std::vector<Document>& /*docs*/, zq_utf8string& /*folder*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetInboxDocuments(std::vector<Document>& /*docs*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetDocumentInfo(RepoType /*area*/, int32_t /*id*/, Document& /*doc*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetDocumentIDFromCUID(zq_utf8string& /*cuid*/, int32_t& /*id*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetDocumentCUIDFromID(int32_t /*id*/, zq_utf8string& /*cuid*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetDocumentInfoAppIDFromCUID(zq_utf8string& /*cuid*/, int32_t& /*id*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getDocuments(RepoType /*area*/, std::vector<Document>& /*docs*/, zq_utf8string& /*err*/, int32_t /*folderId*/) { return false; }
bool NXSession::_getDocumentsByIDs(RepoType /*area*/, ISObjectRelativeIDs* /*ids*/, std::vector<Document>& /*docs*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getDocumentsByCUIDs(RepoType /*area*/, ISObjectRelativeStringIDs* /*cuids*/, std::vector<Document>& /*docs*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getDocumentInfosFromInfoObjects(RepoType /*area*/, ISInfoObjects* /*objects*/, std::vector<Document>& /*docs*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getDocumentInfoFromInfoObject(RepoType /*area*/, ISInfoObject* /*object*/, Document& /*doc*/, std::map<zq_utf8string, zq_utf8string>& /*parents*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getParentMapFromInfoObjects(ISInfoObjects* /*objects*/, std::map<zq_utf8string, zq_utf8string>& /*parents*/, zq_utf8string& /*err*/) { return false; }
