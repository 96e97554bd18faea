// Placeholder: the members of this file are being written.
#include "tessaran/nxsession.h"

bool NXSession::RetrieveDocumentContent(int32_t /*id*/, zq_utf8string& /*content*/, AnalyticImportInfo& /*info*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::RetrieveDocumentContent(int32_t /*id*/, zq_utf8string& /*content*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::RetrieveDocumentContent(zq_utf8string& /*cuid*/, zq_utf8string& /*content*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::RefreshDocument(int32_t /*id*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetLastUpdateDate(const zq_utf8string& /*cuid*/, double& /*date*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::ImportAttachedFile(const zq_utf8string& /*cuid*/, const zq_utf8string& /*localPath*/, double& /*date*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_retrieveDocumentContent(OLECHAR* /*query*/, zq_utf8string& /*content*/, AnalyticImportInfo& /*info*/, zq_utf8string& /*err*/) { return false; }
