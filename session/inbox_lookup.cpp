// Placeholder: the members of this file are being written.
#include "tessaran/nxsession.h"

bool NXSession::FindInboxDocument(int32_t /*targetId*/, const zq_utf8string& /*name*/, const zq_utf8string& /*ext*/, Document& /*doc*/, zq_utf8string& /*err*/) { return false; }
