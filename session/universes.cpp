// Placeholder: the members of this file are being written.
#include "tessaran/nxsession.h"

bool NXSession::GetUniverseList(std::vector<Universe>& /*universes*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::IsAuthtoDelUnv(int32_t& /*universeId*/) { return false; }
