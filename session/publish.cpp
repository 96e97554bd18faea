// Placeholder: the members of this file are being written.
#include "tessaran/nxsession.h"

bool NXSession::PublishAsCorporateDocument(zq_utf8string /*content*/, Document& /*doc*/, zq_utf8string /*categories*/, bool /*overwrite*/, const AnalyticExportInfo& /*info*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::PublishAsPersonalDocument(zq_utf8string /*content*/, Document& /*doc*/, zq_utf8string /*categories*/, bool /*overwrite*/, const AnalyticExportInfo& /*info*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_addDocumentToCategories(RepoType /*repoType*/, ISInfoObjects* /*categories*/, ISInfoObject* /*document*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_checkOverwrite(OLECHAR* /*progId*/, Document& /*doc*/, int32_t /*parentId*/, int32_t /*overwrite*/, ISInfoObject** /*existing*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_createNewInfoObject(OLECHAR* /*progId*/, int32_t /*parentId*/, Document& /*doc*/, ISInfoObject** /*object*/, ISInfoObjects** /*collection*/, zq_utf8string& /*err*/, bool /*inboxTitle*/) { return false; }
void NXSession::setOLAPProperties(ISInfoObject* /*object*/, OLECHAR* /*content*/, zq_utf8string& /*err*/) {  }
bool NXSession::publishAttachedFiles(ISInfoObject* /*object*/, bool /*modify*/, const std::vector<zq_utf8string>& /*paths*/, zq_utf8string& /*err*/) { return false; }
