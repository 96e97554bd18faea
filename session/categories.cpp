// Placeholder: the members of this file are being written.
#include "tessaran/nxsession.h"

bool NXSession::GetCategories(RepoType /*area*/, std::vector<CategoryS>& /*list*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetCorporateCategories(std::vector<CategoryS>& /*list*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::GetPersonalCategories(std::vector<CategoryS>& /*list*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getCategoryByIDList(zq_utf8string /*idList*/, ISInfoObjects** /*collection*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getCategorySeq(RepoType /*area*/, ISInfoObjects* /*objects*/, std::vector<CategoryS>& /*list*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getCategoryPath(RepoType /*area*/, zq_utf8string /*name*/, ISInfoObject* /*object*/, zq_utf8string& /*path*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getCategoryByPath(RepoType /*area*/, zq_utf8string /*path*/, ISInfoObject** /*found*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getTopLevelCategoryByName(RepoType /*area*/, int32_t /*rootId*/, zq_utf8string /*name*/, ISInfoObject** /*found*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getNestedLevelCategoryByName(RepoType /*area*/, ISInfoObject* /*parent*/, zq_utf8string& /*name*/, ISInfoObject** /*found*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getCategoriesByIDs(RepoType /*area*/, ISObjectRelativeIDs* /*ids*/, ISInfoObjects** /*collection*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getCategoriesByCUIDs(RepoType /*area*/, ISObjectRelativeStringIDs* /*cuids*/, ISInfoObjects** /*collection*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getCategoriesByCategorySeq(std::vector<CategoryS>& /*list*/, ISInfoObjects** /*collection*/, zq_utf8string& /*err*/) { return false; }
bool NXSession::_getInfoObjectByCUID(RepoType /*area*/, OLECHAR* /*cuid*/, ISInfoObject** /*found*/, zq_utf8string& /*err*/) { return false; }
