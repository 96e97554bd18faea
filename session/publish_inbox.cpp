// Placeholder: the members of this file are being written.
#include "tessaran/nxsession.h"

bool NXSession::PublishToUsersInbox(zq_utf8string /*content*/, Document& /*doc*/, std::vector<UserI>& /*users*/, bool /*overwrite*/, const AnalyticExportInfo& /*info*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_copyDocumentToUserInbox(ISInfoObject* /*source*/, bool /*overwrite*/, zq_utf8string& /*userName*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_performOverwrite(ISInfoObject* /*object*/, int32_t /*parentId*/, bool /*overwrite*/, zq_utf8string& /*err*/) { return false; }
